#include "app/scenes.h"

#include "platform/engine.h"
#include "shell/UB_MainMenuScene.h"

namespace app {

void RegisterScenes(platform::Engine& engine) {
    engine.RegisterScene(kMainMenuSceneName, BuildMainMenuScene);
}

}  // namespace app
