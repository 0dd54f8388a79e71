#include "app/scenes.h"

#include "platform/engine.h"

namespace app {

void RegisterScenes(platform::Engine&) {
    // No screen is built yet: the engine reports the missing start scene by name.
}

}  // namespace app
