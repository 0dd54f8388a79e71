#pragma once
// FPSMonitor measures the frames per second that a screen shows: it counts
// engine frames and, whenever at least one second has gathered, sets fps to
// the frames counted divided by the seconds gathered and counts afresh. fps
// is 0 until the first second has passed.
#include "platform/engine/component.h"

namespace platform {

class FPSMonitor : public Component {
  public:
    float fps = 0;

    void Update() override;

  private:
    int frames_ = 0;
    double gathered_ = 0;
};

}  // namespace platform
