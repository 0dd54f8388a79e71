/*
 * Builds and takes down the world the browser screen tests run in: temporary desktop folders, a
 * headless engine, the real browser scene and empty scenes around it. SetUp prepares folders and
 * options but no engine; a test then calls Open and LaunchPhotos, or Start, which does both after
 * making pictures. From there control goes through small scripts that Run plays frame by frame,
 * with Click as the shortest form. Much of the state is static and shared by the whole process, so
 * TearDown has to put each piece back for the next test.
 */
#include "tlx/FileBrowser/screens/BrowserFixture.h"

#include <cstdlib>

#include <opencv2/imgcodecs.hpp>

#include "app/browser_choice.h"
#include "app/scenes.h"
#include "platform/engine/engine.h"
#include "platform/gui/imgui_pass.h"
#include "platform/headless/headless_backend.h"
#include "platform/native/file_picker.h"
#include "platform/native/java_bridge.h"
#include "platform/native/share.h"
#include "platform/services/paths.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/screens/FileBrowserScene.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace fs = std::filesystem;
using namespace platform;
using tlx::FileBrowser::TLX_FileBrowseOption;

namespace browser_test {

void BrowserTest::SetUp() {
    AppStateTest::SetUp();
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty string stands for "was not set", and TearDown then removes the variable instead of
    // setting it to empty.
    savedXdgConfig_ = xdg ? xdg : "";
    // The desktop's shared folders live in the temporary folder too.
    const fs::path config = temp_ / "xdg";
    fs::create_directories(config);
    fs::create_directories(PicturesDir());
    for (const char* folder : {"Documents", "Downloads", "Videos"})
        fs::create_directories(temp_ / "home" / folder);
    // The keys follow the xdg user-dirs format, where the download key is singular although the
    // folder is "Downloads". The file must be in place before the browser looks up a shared
    // folder.
    testing_support::WriteFile(
        config / "user-dirs.dirs",
        "XDG_PICTURES_DIR=\"" + PicturesDir().string() + "\"\n" + "XDG_DOCUMENTS_DIR=\"" +
            (temp_ / "home" / "Documents").string() + "\"\n" + "XDG_DOWNLOAD_DIR=\"" +
            (temp_ / "home" / "Downloads").string() + "\"\n" + "XDG_VIDEOS_DIR=\"" +
            (temp_ / "home" / "Videos").string() + "\"\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The locale tables are static, so one set by an earlier test would otherwise still supply the
    // texts here.
    tlx::FileBrowser::TLX_FileBrowserUI::curLocale.reset();
    tlx::FileBrowser::TLX_FileBrowserUI_List::curLocale.reset();
    // BrowserScreen() is virtual, and calling it from SetUp rather than a constructor lets the
    // derived fixture's "list" take effect. It is set before Open registers the browser scene.
    app::SetBrowserOption(BrowserScreen());
    UB_Options::init();
    UB_Options::initDir();
}

void BrowserTest::TearDown() {
    // The script runner goes before the engine whose frames it was attached to. A test may have
    // destroyed the engine itself or not opened one, hence the check.
    runner_.reset();
    if (Engine::HasBackend())
        Engine::Destroy();
    native::SetShareExecutorForTests({});
    native::SetFilePickerForTests({});
    native::SetApiLevelForTests(0);
    tlx::FileBrowser::TLX_FileBrowserUI::curLocale.reset();
    tlx::FileBrowser::TLX_FileBrowserUI_List::curLocale.reset();
    app::SetBrowserOption("");
    TLX_FileBrowseOption::ResetToInitialValues();
    if (savedXdgConfig_.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedXdgConfig_.c_str(), 1);
    AppStateTest::TearDown();
}

void BrowserTest::Open(int width, int height, float dpi, const std::string& startScene) {
    WindowConfig config;
    config.width = width;
    config.height = height;
    config.dpi = dpi;
    std::string error;
    // In a helper, ASSERT leaves Open alone; the test that called it carries on.
    ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
    app::RegisterFileBrowserScene(Engine::Get());
    // Empty scenes are enough here: tests look at the name of the active scene, not at its
    // content.
    for (const char* name : {"UB_MainMenu", "UB_WebCam", "UB_ImageViewer", "UB_VideoPlayer"})
        Engine::Get().RegisterScene(name, [](Scene&) {});
    Engine::Get().LoadScene(startScene);
    Frames(2);
}

void BrowserTest::LaunchPhotos() {
    TLX_FileBrowseOption::openCatName = "Save";
    TLX_FileBrowseOption::LoadBrowser(tlx::FileBrowser::TLX_FileStandartType::Photo);
    Frames(3);
}

void BrowserTest::Start(std::initializer_list<const char*> photos) {
    // The pictures are made before the browser lists the folder. Files added after Start show up
    // only once the test calls reloadCurDir().
    for (const char* name : photos) MakePicture(PhotoDir() / name);
    Open();
    LaunchPhotos();
}

void BrowserTest::Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame();
}

std::string BrowserTest::Run(const std::string& text) {
    std::string error;
    auto steps = ParseScript(text, error);
    EXPECT_TRUE(steps) << error;
    if (!steps)
        return error;
    runner_ = std::make_unique<ScriptRunner>(std::move(*steps));
    runner_->Attach();
    // The frame limit ends a script that neither finishes nor fails, so a stuck step cannot hang
    // the test run.
    for (int i = 0; i < 2000 && !runner_->finished() && !runner_->failed(); ++i)
        Engine::Get().RunFrame();
    Engine::Get().RunFrame();
    return runner_->failure();
}

void BrowserTest::Click(const std::string& name) {
    EXPECT_EQ(Run("click " + name + "\nwait 1\n"), "");
}

bool BrowserTest::Drawn(const std::string& name) {
    return GUI::FindControl(name) != nullptr;
}

tlx::FileBrowser::TLX_FileBrowserUI& BrowserTest::UI() {
    auto* ui = Engine::Get().ActiveScene()->FindComponent<tlx::FileBrowser::TLX_FileBrowserUI>();
    EXPECT_NE(ui, nullptr) << "the browser is not the active screen";
    return *ui;
}

tlx::MsgBox::TLX_MsgBox& BrowserTest::Box() {
    return *UI().ErrHelper;
}

std::string BrowserTest::ActiveName() {
    return Engine::Get().ActiveSceneName();
}

std::string BrowserTest::Row(const std::string& fileName) {
    return RowOf(*UI().curFiles, fileName);
}

std::string BrowserTest::RowOf(const tlx::FileBrowser::TLX_Files& files,
                               const std::string& fileName) {
    // The position doubles as the suffix of the row's control names, such as "FileIcon_0". It
    // shifts when the listing changes, so ask for it again after each change.
    for (int i = 0; i < files.Count(); ++i)
        if (files.getItem(i)->FileName == fileName)
            return std::to_string(i);
    ADD_FAILURE() << "'" << fileName << "' is not listed";
    return "-1";
}

void BrowserTest::MakePicture(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // cv::Mat takes rows first, so this is 32 pixels wide and 24 high. imwrite picks the format
    // from the extension, which lets the same helper make PNG and JPEG files.
    cv::Mat picture(24, 32, CV_8UC3, cv::Scalar(40, 90, 160));
    ASSERT_TRUE(cv::imwrite(path.string(), picture));
}

fs::path BrowserTest::PhotoDir() const {
    return DataDir() / "photo";
}

}  // namespace browser_test
