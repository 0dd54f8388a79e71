/*
 * Filters a reported frame rate: 29.97 and 1000 pass, 1 and NaN give the fallback.
 */
#include "platform/video/frame_rate.h"

#include <cmath>

namespace platform {

double BelievableFrameRate(double reported, double fallback) {
    return std::isfinite(reported) && reported > 1 && reported <= kMaxBelievableFrameRate
               ? reported
               : fallback;
}

}  // namespace platform
