#pragma once
// The browser screen's scene "UB_FileBrowser": the message box (ErrHelper),
// the screen and its input.
namespace platform {
class Engine;
}

namespace tlx::FileBrowser::FileBrowserScene {

constexpr const char* kScene = "UB_FileBrowser";

// Registers the scene "UB_FileBrowser".
void RegisterScene(platform::Engine& engine);

}  // namespace tlx::FileBrowser::FileBrowserScene
