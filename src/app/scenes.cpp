#include "app/scenes.h"

#include "platform/engine.h"
#include "screens/camera/WebCamLayout.h"
#include "screens/video/VideoPlayerLayout.h"
#include "shell/UB_MainMenuScene.h"

namespace app {

void RegisterScenes(platform::Engine& engine) {
    WebCamLayout::RegisterScene(engine);
    VideoPlayerLayout::RegisterScene(engine);
    engine.RegisterScene(kMainMenuSceneName, BuildMainMenuScene);
}

}  // namespace app
