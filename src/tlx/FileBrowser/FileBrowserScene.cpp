#include "tlx/FileBrowser/FileBrowserScene.h"

#include "platform/browser_choice.h"
#include "platform/engine.h"
#include "shell/UB_Activity.h"
#include "tlx/FileBrowser/FileBrowserListLayout.h"
#include "tlx/FileBrowser/TLX_FileBrowserControl.h"
#include "tlx/FileBrowser/TLX_FileBrowserUI.h"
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

void RegisterScene(platform::Engine& engine) {
    engine.RegisterScene(kScene, [](platform::Scene& scene) {
        // Chosen each time the screen opens, so a changed setting applies at once.
        if (platform::BrowserVariant() == platform::kBrowserImgui)
            BuildImmediateModeScene(scene);
        else
            FileBrowserListLayout::BuildScene(scene);
        // Files that other programs send open from here too.
        scene.AddComponent<UB_Activity>();
    });
}

}  // namespace tlx::FileBrowser::FileBrowserScene
