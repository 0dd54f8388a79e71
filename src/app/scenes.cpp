#include "app/scenes.h"

#include "platform/engine.h"
#include "screens/camera/WebCamLayout.h"
#include "screens/photo/PhotoViewerLayout.h"

namespace app {

void RegisterScenes(platform::Engine& engine) {
    WebCamLayout::RegisterScene(engine);
    PhotoViewerLayout::RegisterScene(engine);
}

}  // namespace app
