/*
 * Step() stamps written frames with the playing clock, and the true rate is derived from the first
 * and last stamp.
 */
#include "screens/camera/RecordingRate.h"

#include <cmath>

void RecordingRate::Start(double statedFps) {
    *this = RecordingRate();
    statedFps_ = statedFps;
}

void RecordingRate::Step(double seconds, bool playing, bool wrote) {
    if (playing)
        clock_ += seconds;
    if (!wrote)
        return;
    if (frames_ == 0)
        first_ = clock_;
    last_ = clock_;
    ++frames_;
}

double RecordingRate::Measured() const {
    const double span = last_ - first_;
    // 31 frames spanning 1 s have 30 gaps between them, so the rate is 30.
    return frames_ < 2 || span < kMinSeconds ? 0 : (frames_ - 1) / span;
}

double RecordingRate::Correction() const {
    const double measured = Measured();
    // Stated 30 against measured 20 is off by 10, more than the 1 allowed, so 20 is returned.
    if (measured <= 0 || std::abs(statedFps_ - measured) <= kTolerance * measured)
        return 0;
    return measured;
}
