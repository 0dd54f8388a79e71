#pragma once
// The browser screen's scene "UB_FileBrowser": by default the scroll-list
// screen with previews (FileBrowserListLayout); with the setting or option
// "browser" at "imgui" (platform/browser_choice.h) the immediate-mode screen
// with its message box and input.
namespace platform {
class Engine;
class Scene;
}  // namespace platform

namespace tlx::FileBrowser::FileBrowserScene {

constexpr const char* kScene = "UB_FileBrowser";

// Registers the scene "UB_FileBrowser".
void RegisterScene(platform::Engine& engine);
// Builds the immediate-mode screen into `scene`.
void BuildImmediateModeScene(platform::Scene& scene);

}  // namespace tlx::FileBrowser::FileBrowserScene
