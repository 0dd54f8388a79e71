#pragma once
// A headless engine with the real browser screen, stand-in scenes for the
// screens around it, the app's folders and the desktop's shared folders in a
// temporary folder, and helpers to run scripts and make media files.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/engine/automation.h"
#include "support/TestSupport.h"

namespace tlx::FileBrowser {
class TLX_FileBrowserUI;
class TLX_Files;
}  // namespace tlx::FileBrowser
namespace tlx::MsgBox {
class TLX_MsgBox;
}

namespace browser_test {

class BrowserTest : public testing_support::AppStateTest {
  protected:
    // The browser screen the tests drive: "imgui" here, "list" for the
    // scroll-list screen's tests.
    virtual const char* BrowserScreen() const { return "imgui"; }
    void SetUp() override;
    void TearDown() override;

    // Opens the engine at `startScene` (a stand-in unless it is the browser).
    void Open(int width = 540, int height = 960, float dpi = 160,
              const std::string& startScene = "UB_WebCam");
    // Launches the photo browser in the "Save" category from the screen active now.
    void LaunchPhotos();
    // Makes these photos in the app's photo folder, opens the engine and launches.
    void Start(std::initializer_list<const char*> photos);
    void Frames(int n);
    // Runs a script; "" when every step passed, else the failure.
    std::string Run(const std::string& text);
    // Clicks the control and lets a frame pass.
    void Click(const std::string& name);
    // Whether the immediate-mode control was drawn in the last frame.
    static bool Drawn(const std::string& name);
    tlx::FileBrowser::TLX_FileBrowserUI& UI();
    tlx::MsgBox::TLX_MsgBox& Box();
    std::string ActiveName();
    // The row of the shown listing named `fileName`, as a control suffix.
    std::string Row(const std::string& fileName);
    // The position of `fileName` in `files`, as text ("-1", and a failure, when it is not listed).
    static std::string RowOf(const tlx::FileBrowser::TLX_Files& files, const std::string& fileName);
    // A small PNG at `path` (folders made as needed).
    static void MakePicture(const std::filesystem::path& path);
    std::filesystem::path PhotoDir() const;
    std::filesystem::path PicturesDir() const { return temp_ / "home" / "Pictures"; }

    std::unique_ptr<platform::ScriptRunner> runner_;
    std::string savedPath_;
    std::string savedXdgConfig_;
};

}  // namespace browser_test
