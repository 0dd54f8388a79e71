/*
 * Reads the back key and drag input once per frame and passes them to whichever browser screen the
 * scene holds. Awake finds the screen, Start notes a back key still held down, and Update handles
 * leaving before scrolling. Only the immediate-mode screen receives a scroll position.
 */
#include "tlx/FileBrowser/screens/TLX_FileBrowserControl.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"

namespace tlx::FileBrowser {

using platform::Input;

void TLX_FileBrowserControl::Awake() {
    if (!FileBrowserUI && scene())
        FileBrowserUI = scene()->FindComponent<TLX_FileBrowserUI>();
    if (!FileBrowserUIList && scene())
        FileBrowserUIList = scene()->FindComponent<TLX_FileBrowserUI_List>();
}

void TLX_FileBrowserControl::Start() {
    backHeldAtStart_ = Input::GetButton("Cancel");
}

void TLX_FileBrowserControl::Update() {
    if (!FileBrowserUI && !FileBrowserUIList)
        return;
    if (backHeldAtStart_ && !Input::GetButton("Cancel"))
        backHeldAtStart_ = false;
    if (!backHeldAtStart_ && Input::GetButtonDown("Cancel")) {
        if (FileBrowserUI)
            FileBrowserUI->OnQuitButtonClick();
        else
            FileBrowserUIList->OnQuitButtonClick();
        // Leaving ends the frame's work, so no scroll input reaches a screen that is being left.
        return;
    }
    if (!FileBrowserUI)
        return;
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
            // Converts the finger's movement to this frame's length: 5 units in 0.01 s during a
            // 0.02 s frame gives a scale of 2 and an input of -10. The test above rules out
            // division by zero.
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
    // While the button is held, the mouse replaces any touch value worked out above.
    if (isMouseLock)
        m_Input = {-10 * Input::GetAxis("Mouse X"), -10 * Input::GetAxis("Mouse Y")};
}

}  // namespace tlx::FileBrowser
