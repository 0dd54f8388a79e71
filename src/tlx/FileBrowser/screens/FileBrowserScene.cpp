#include "tlx/FileBrowser/screens/FileBrowserScene.h"

#include "platform/engine/scene.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserControl.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace tlx::FileBrowser::FileBrowserScene {

void BuildImmediateModeScene(platform::Scene& scene) {
    // The box first: the screen finds it as its ErrHelper when it is made.
    scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
    // The input before the screen, so a back press leaves before the
    // screen acts on anything else in that frame.
    scene.AddComponent<TLX_FileBrowserControl>();
    scene.AddComponent<TLX_FileBrowserUI>();
}

}  // namespace tlx::FileBrowser::FileBrowserScene
