#pragma once
// The scroll-list browser's scene: its canvas with the header, the category
// panel, the file list, the action menu and the message box panel, and its
// components (the message box, the list adapter, the input and the screen).
// Every control is named after the screen field that holds it; the file
// rows are "Row_<index>" (with "Row_<index>/main", "/action", "/select") and
// the category views "Cat_<key>".
namespace platform {
class Scene;
}

namespace tlx::FileBrowser::FileBrowserListLayout {

// Builds the screen into `scene`.
void BuildScene(platform::Scene& scene);

}  // namespace tlx::FileBrowser::FileBrowserListLayout
