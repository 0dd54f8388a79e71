/*
 * Turns the back button, a one-finger drag and a mouse drag with Fire2 held into calls on the
 * browser screen, one movement per frame.
 */
#include "tlx/FileBrowser/TLX_FileBrowserControl.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "tlx/FileBrowser/TLX_FileBrowserUI.h"

namespace tlx::FileBrowser {

using platform::Input;

void TLX_FileBrowserControl::Awake() {
    if (!FileBrowserUI && scene())
        FileBrowserUI = scene()->FindComponent<TLX_FileBrowserUI>();
}

// The button may still be down from the screen before, so Update ignores it until it has been
// released once.
void TLX_FileBrowserControl::Start() {
    backHeldAtStart_ = Input::GetButton("Cancel");
}

void TLX_FileBrowserControl::Update() {
    if (!FileBrowserUI)
        return;
    if (backHeldAtStart_ && !Input::GetButton("Cancel"))
        backHeldAtStart_ = false;
    if (!backHeldAtStart_ && Input::GetButtonDown("Cancel")) {
        FileBrowserUI->OnQuitButtonClick();
        return;
    }
    GetInput();
    FileBrowserUI->setPosition(m_Input.x, m_Input.y);
}

void TLX_FileBrowserControl::GetInput() {
    m_Input = {0, 0};
    if (Input::touchCount() == 1) {
        const platform::Touch& touch = Input::GetTouch(0);
        const bool moved = touch.phase == platform::TouchPhase::Moved &&
                           (touch.deltaPosition.x != 0 || touch.deltaPosition.y != 0);
        if (moved && touch.deltaTime > 0) {
            // Rescales the touch movement to the length of this frame: 10 units over 0.02 s in a
            // 0.01 s frame give 10 * 0.5 = 5, passed on as -5.
            const float scale = platform::Time::deltaTime() / touch.deltaTime;
            m_Input = {-touch.deltaPosition.x * scale, -touch.deltaPosition.y * scale};
        }
    }
    if (Input::GetButtonDown("Fire2"))
        isMouseLock = true;
    if (Input::GetButtonUp("Fire2")) {
        isMouseLock = false;
        return;
    }
    // While Fire2 is held the mouse replaces any touch movement, even when it rests.
    if (isMouseLock)
        m_Input = {-10 * Input::GetAxis("Mouse X"), -10 * Input::GetAxis("Mouse Y")};
}

}  // namespace tlx::FileBrowser
