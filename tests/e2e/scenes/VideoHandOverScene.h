#pragma once
// A test scene that opens the video screen the way the browser does: on its
// first start it puts a file into TLX_FileBrowseOption (the path, a listing
// of its folder and its position there), names itself as the place to return
// to and switches to "UB_VideoPlayer"; when the video screen returns to it,
// it shows "back" in its text "TXT_Returned" and stays. It is a test fixture,
// not a screen of the app.
#include <string>

namespace platform {
class Engine;
}

namespace demo {

constexpr const char* kVideoHandOverScene = "VideoHandOver";

// Registers the scene "VideoHandOver" (handing over `file`) and the video screen.
void RegisterVideoHandOverScene(platform::Engine& engine, const std::string& file);

}  // namespace demo
