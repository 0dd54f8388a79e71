#include "app/scenes.h"

#include "platform/engine.h"
#include "screens/camera/WebCamLayout.h"

namespace app {

void RegisterScenes(platform::Engine& engine) {
    WebCamLayout::RegisterScene(engine);
}

}  // namespace app
