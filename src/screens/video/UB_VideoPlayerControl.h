#pragma once
// UB_VideoPlayerControl watches the video screen's input outside its
// controls: the back key ("Cancel": Escape, the phone's back key) leaves the
// screen once per press, and a press of a mouse button or a touch brings the
// hidden menu layer back once more than half a second has passed since it
// was hidden (so the press that hid it does not show it again at once).
// Keys, while no message box is open: Space plays or pauses, Left and Right
// step one frame back or on (and pause there), "[" and "]" step the speed
// down and up, "," and "." jump to the previous and the next moment with faces.
#include "platform/engine/component.h"

class UB_VideoPlayer;

class UB_VideoPlayerControl : public platform::Component {
  public:
    // Engine time (seconds) at which the menu layer was last hidden; 0 once shown again.
    float timeLastHiden = 0;
    // The running instance; null when none runs.
    static inline UB_VideoPlayerControl* me1 = nullptr;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The screen's keys; true when one acted.
    bool Keys(UB_VideoPlayer& screen);

    // The back key has been seen up on this screen: a key held since before
    // the screen started does not count as a press.
    bool backArmed_ = false;
};
