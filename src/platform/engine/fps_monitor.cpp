/*
 * Averages over gathered engine time: 61 frames in 1.02 s give an fps of about 59.8.
 */
#include "platform/engine/fps_monitor.h"

#include "platform/engine/engine.h"

namespace platform {

void FPSMonitor::Update() {
    ++frames_;
    gathered_ += Time::deltaTime();
    if (gathered_ >= 1.0) {
        fps = static_cast<float>(frames_ / gathered_);
        frames_ = 0;
        gathered_ = 0;
    }
}

}  // namespace platform
