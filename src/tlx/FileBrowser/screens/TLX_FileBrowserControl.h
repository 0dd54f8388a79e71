#pragma once
// TLX_FileBrowserControl is the browser screen's input: the back key leaves
// the browser (either screen), and on the immediate-mode screen a one-finger
// drag or a drag with the secondary mouse button held moves the file list's
// scroll target (the scroll-list screen's list scrolls by itself).
//
// The back key acts once per press, on the frame it goes down; a key that
// is already held when the screen starts (the press that left the screen
// before) is ignored until it is released.
#include "platform/engine/component.h"
#include "platform/engine/input.h"

namespace tlx::FileBrowser {

class TLX_FileBrowserUI;
class TLX_FileBrowserUI_List;

class TLX_FileBrowserControl : public platform::Component {
  public:
    // The screen it drives; the one in the same scene when left unset.
    TLX_FileBrowserUI* FileBrowserUI = nullptr;
    TLX_FileBrowserUI_List* FileBrowserUIList = nullptr;
    bool isMouseLock = false;
    // The scroll input of this frame.
    platform::Vec2 m_Input;

    // Works out m_Input from the touches and the mouse.
    void GetInput();

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    bool backHeldAtStart_ = false;
};

}  // namespace tlx::FileBrowser
