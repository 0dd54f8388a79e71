#include "app/scenes.h"

#include "app/browser_choice.h"
#include "platform/engine/engine.h"
#include "screens/camera/WebCamLayout.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/video/VideoPlayerLayout.h"
#include "shell/UB_Activity.h"
#include "shell/UB_MainMenuScene.h"
#include "tlx/FileBrowser/screens/FileBrowserListLayout.h"
#include "tlx/FileBrowser/screens/FileBrowserScene.h"

namespace app {

void RegisterFileBrowserScene(platform::Engine& engine) {
    namespace browser = tlx::FileBrowser;
    engine.RegisterScene(browser::FileBrowserScene::kScene, [](platform::Scene& scene) {
        // Chosen each time the screen opens, so a changed setting applies at once.
        if (BrowserVariant() == kBrowserImgui)
            browser::FileBrowserScene::BuildImmediateModeScene(scene);
        else
            browser::FileBrowserListLayout::BuildScene(scene);
        // Files that other programs send open from here too.
        scene.AddComponent<UB_Activity>();
    });
}

void RegisterScenes(platform::Engine& engine) {
    WebCamLayout::RegisterScene(engine);
    VideoPlayerLayout::RegisterScene(engine);
    engine.RegisterScene(kMainMenuSceneName, BuildMainMenuScene);
    PhotoViewerLayout::RegisterScene(engine);
    RegisterFileBrowserScene(engine);
}

}  // namespace app
