#pragma once
// The browser screen's scene "UB_FileBrowser": by default the scroll-list
// screen with previews (FileBrowserListLayout::BuildScene); with the setting or
// option "browser" at "imgui" (app/browser_choice.h) the immediate-mode screen
// with its message box and input, built here. The app registers the scene
// (app/scenes.h), since the choice and the hand-over component live above.
namespace platform {
class Scene;
}  // namespace platform

namespace tlx::FileBrowser::FileBrowserScene {

constexpr const char* kScene = "UB_FileBrowser";

// Builds the immediate-mode screen into `scene`.
void BuildImmediateModeScene(platform::Scene& scene);

}  // namespace tlx::FileBrowser::FileBrowserScene
