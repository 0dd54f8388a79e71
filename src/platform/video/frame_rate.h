#pragma once
// The frame rate a container or a device reports is believed when it is a
// finite number above 1 and at most 1,000 frames a second. Anything else (0
// or NaN from a stream that does not say; a raw Motion-JPEG stream claims
// 1 200 000) gives way to what the caller falls back on: 0 for
// "unknown", or the rate the caller plays or records at then (25, 30).
namespace platform {

inline constexpr double kMaxBelievableFrameRate = 1000;

// `reported` when believable, else `fallback`.
double BelievableFrameRate(double reported, double fallback);

}  // namespace platform
