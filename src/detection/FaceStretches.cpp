/*
 * Groups frames with faces into stretches and turns frame numbers into times. Add extends the one
 * open stretch or moves it to the closed list and opens another, and Stretches returns both
 * without ending the open one, so feeding can go on afterwards.
 */
#include "detection/FaceStretches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

FaceStretchBuilder::FaceStretchBuilder(double framesPerSecond)
    : fps_(std::isfinite(framesPerSecond) ? std::max(1.0, framesPerSecond) : 1.0) {}

void FaceStretchBuilder::Add(long frame, int faces) {
    // Frames without faces advance lastFed_ too. It starts at -1, so frame 0 is accepted first.
    if (frame <= lastFed_)
        throw std::invalid_argument("face counts must be fed in frame order");
    lastFed_ = frame;
    if (faces <= 0)
        return;
    // A gap of `frame - last - 1` faceless frames shorter than one second joins
    // this frame to the open stretch.
    if (open_ && static_cast<double>(frame - open_->lastFrame - 1) < fps_) {
        // At 25 frames per second with a last face in frame 10, frame 35 joins (gap 24) and frame
        // 36 starts a new stretch (gap 25).
        open_->lastFrame = frame;
        open_->mostFaces = std::max(open_->mostFaces, faces);
        return;
    }
    if (open_)
        closed_.push_back(*open_);
    open_ = FaceStretch{frame, frame, faces};
}

std::vector<FaceStretch> FaceStretchBuilder::Stretches() const {
    std::vector<FaceStretch> all = closed_;
    if (open_)
        all.push_back(*open_);
    return all;
}

double FrameSeconds(long frame, double framesPerSecond) {
    return framesPerSecond > 0 ? static_cast<double>(frame) / framesPerSecond : 0.0;
}

double StretchStartSeconds(const FaceStretch& stretch, double framesPerSecond) {
    return FrameSeconds(stretch.firstFrame, framesPerSecond);
}

double StretchEndSeconds(const FaceStretch& stretch, double framesPerSecond) {
    // The added frame counts the last frame's own duration: frames 0 to 24 at 25 per second end at
    // 1.0.
    return FrameSeconds(stretch.lastFrame + 1, framesPerSecond);
}

std::string FormatVideoTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // The small addend keeps a product rounded to just under a whole tenth from losing it. 723.4
    // seconds gives 7234 tenths: 0 hours, 12 minutes, 3 seconds, 4 tenths.
    long tenths = static_cast<long>(std::floor(seconds * 10.0 + 1e-6));
    long hours = tenths / 36000;
    long minutes = tenths / 600 % 60;
    long secs = tenths / 10 % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%ld", hours, minutes, secs, tenths % 10);
    return text;
}
