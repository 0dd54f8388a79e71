#pragma once
// UB_ButtonBihaviour is the video screen's progress bar: a slider over the
// frame indices that, after its own handling, pauses the running video
// screen (UB_VideoPlayer::me1) when the pointer goes down on it and seeks to
// its value when the pointer comes up, so that the chosen frame shows, paused.
// UB_Options::isDownSlider is set while it is held.
#include <string>

#include "platform/ui/slider.h"

class UB_ButtonBihaviour : public platform::ui::Slider {
  public:
    explicit UB_ButtonBihaviour(std::string name);

    bool OnPointerDown(float x, float y) override;
    void OnPointerUp(float x, float y, bool inside) override;
};
