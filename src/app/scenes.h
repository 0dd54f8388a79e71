#pragma once
// The app's screens by scene name, registered with the engine at start-up.
namespace platform {
class Engine;
}

namespace app {

// The scene the app starts at.
inline constexpr const char* kStartScene = "UB_MainMenu";

// Registers every screen the app has (each screen adds itself here as it is built).
void RegisterScenes(platform::Engine& engine);
// Registers the file browser's scene alone, with the screen the run chose.
void RegisterFileBrowserScene(platform::Engine& engine);

}  // namespace app
