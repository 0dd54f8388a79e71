/*
 * Turns keys, clicks and touches into calls on the running UB_VideoPlayer, looked up afresh
 * through its me1 in each Update. Back comes first, then the playback keys, then a click or touch;
 * a stage that acts ends the step, so one Update does not act twice.
 */
#include "screens/video/UB_VideoPlayerControl.h"

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "screens/video/UB_VideoPlayer.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

void UB_VideoPlayerControl::Awake() {
    me1 = this;
}

void UB_VideoPlayerControl::OnDestroy() {
    // Another instance may have taken me1 since, and its pointer must survive this one's end.
    if (me1 == this)
        me1 = nullptr;
}

// True tells Update that a key acted, so a click in the same step is ignored. The chain lets one
// key act per step, the first in this order.
bool UB_VideoPlayerControl::Keys(UB_VideoPlayer& screen) {
    using platform::Input;
    using platform::Key;
    // The keys belong to an open message box.
    if (screen.ErrHelper && screen.ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::Show)
        return false;
    if (Input::GetKeyDown(Key::Space)) {
        screen.OnBtnPlayPayse(screen.isPlaying);
    } else if (Input::GetKeyDown(Key::Left)) {
        screen.StepFrame(-1);
    } else if (Input::GetKeyDown(Key::Right)) {
        screen.StepFrame(1);
    } else if (Input::GetKeyDown(Key::LeftBracket)) {
        screen.OnBtnPlaySlow();
    } else if (Input::GetKeyDown(Key::RightBracket)) {
        screen.OnBtnPlayFaster();
    } else if (Input::GetKeyDown(Key::Comma)) {
        screen.JumpToMoment(false);
    } else if (Input::GetKeyDown(Key::Period)) {
        screen.JumpToMoment(true);
    } else {
        return false;
    }
    return true;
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
        // Cleared while the key is held even when no screen runs, so a long hold does not go back
        // again.
        backArmed_ = false;
        return;
    }
    backArmed_ = true;
    if (screen && Keys(*screen))
        return;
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
