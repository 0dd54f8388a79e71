#pragma once
// A test scene that hands one picture over to the photo viewer the way the
// file browser does when the user chooses it: its button "Btn_OpenViewer"
// lists the picture's folder, puts the listing, the picture's position and
// its path into TLX_FileBrowseOption, names this scene as the viewer's return
// screen and switches to "UB_ImageViewer". It is a test fixture, not a
// screen of the app.
#include <filesystem>
#include <memory>

namespace platform {
class Engine;
}
namespace tlx::FileBrowser {
class TLX_Files;
}

namespace demo {

constexpr const char* kPhotoHandOverScene = "PhotoHandOver";

// The listing of the folder that holds `fullFileName` with the photo filters
// ("*.bmp", "*.jpg", "*.jpeg", "*.png").
std::shared_ptr<tlx::FileBrowser::TLX_Files> PhotoListing(
    const std::filesystem::path& fullFileName);

// Registers "PhotoHandOver" (handing over `picture`) and the viewer's scene.
void RegisterPhotoHandOverScene(platform::Engine& engine, const std::filesystem::path& picture);

}  // namespace demo
