#include "screens/video/UB_VideoPlayerControl.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "screens/video/UB_VideoPlayer.h"

void UB_VideoPlayerControl::Awake() {
    me1 = this;
}

void UB_VideoPlayerControl::OnDestroy() {
    if (me1 == this)
        me1 = nullptr;
}

void UB_VideoPlayerControl::Update() {
    using platform::Input;
    UB_VideoPlayer* screen = UB_VideoPlayer::me1;
    if (Input::GetButton("Cancel")) {
        // Once per press: the frame the key goes down.
        if ((backArmed_ || Input::GetButtonDown("Cancel")) && screen) {
            backArmed_ = false;
            screen->OnBackButtonClick();
        }
        backArmed_ = false;
        return;
    }
    backArmed_ = true;
    // On the desktop the primary button counts too: a click is the touch there.
    const bool pressed =
        (Input::mousePresent() && (Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(0))) ||
        Input::touchCount() > 0;
    if (!pressed || !screen)
        return;
    if (platform::Time::time() - timeLastHiden > 0.5) {
        screen->OnScreenClick();
        timeLastHiden = 0;
    }
}
