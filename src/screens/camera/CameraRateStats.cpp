/*
 * Adds up what happened in each screen frame and turns the totals into rates per second of playing
 * time.
 */
#include "screens/camera/CameraRateStats.h"

#include <algorithm>
#include <cstdio>

void CameraRateStats::Start() {
    *this = CameraRateStats();
}

void CameraRateStats::Step(double seconds, bool playing, bool captured, long scans, bool recorded) {
    longest_ = std::max(longest_, seconds);
    // Paused frames add no time, yet they can still set the longest frame.
    if (playing)
        seconds_ += seconds;
    captured_ += captured;
    scanned_ += scans;
    recorded_ += recorded;
}

std::string CameraRateStats::Summary() const {
    // With no playing time the rates are 0 instead of a division by zero.
    const double perSecond = seconds_ > 0 ? 1 / seconds_ : 0;
    char text[200];
    std::snprintf(text, sizeof text,
                  "camera frames over %.2f s: %ld captured (%.1f a second), %ld scanned (%.1f), "
                  "%ld recorded (%.1f); longest frame %.1f ms",
                  seconds_, captured_, captured_ * perSecond, scanned_, scanned_ * perSecond,
                  recorded_, recorded_ * perSecond, longest_ * 1000);
    return text;
}
