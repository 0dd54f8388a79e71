#include "app/scenes.h"

#include "platform/engine.h"
#include "screens/camera/WebCamLayout.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/video/VideoPlayerLayout.h"
#include "shell/UB_MainMenuScene.h"
#include "tlx/FileBrowser/FileBrowserScene.h"

namespace app {

void RegisterScenes(platform::Engine& engine) {
    WebCamLayout::RegisterScene(engine);
    VideoPlayerLayout::RegisterScene(engine);
    engine.RegisterScene(kMainMenuSceneName, BuildMainMenuScene);
    PhotoViewerLayout::RegisterScene(engine);
    tlx::FileBrowser::FileBrowserScene::RegisterScene(engine);
}

}  // namespace app
