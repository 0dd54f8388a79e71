// The app-link share: the screen capture's names, the request as data, and
// the share button on the camera screen and the main menu.
#include "shell/LnShare.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/camera/camera_devices.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/native/java_bridge.h"
#include "platform/native/share.h"
#include "platform/services/paths.h"
#include "screens/camera/WebCamLayout.h"
#include "settings/UB_Options.h"
#include "shell/UB_MainMenuScene.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace fs = std::filesystem;
using namespace platform;
using platform::native::ShareRequest;
using tlx::FileBrowser::TLX_FileBrowseOption;

namespace {

// Runs the share code with a recording executor in place of the real one: each request lands in
// sent_, and answer_ is what the share code gets back. An empty answer means success, any other
// text is the error message.
class LnShareTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        UB_Options::init();
        // The lambda holds this fixture's address, so TearDown has to take it out again before the
        // fixture is gone.
        native::SetShareExecutorForTests([this](const ShareRequest& r) {
            sent_.push_back(r);
            return answer_;
        });
    }
    void TearDown() override {
        // The engine goes first, while the hooks its scenes may use are still in place. The check
        // is needed because some tests never open an engine and others destroy it themselves.
        if (Engine::HasBackend())
            Engine::Destroy();
        SetCameraFile({});
        native::SetShareExecutorForTests({});
        native::SetApiLevelForTests(0);
        AppStateTest::TearDown();
    }
    // Starts a headless engine on the named scene. "Plain" holds nothing but an LnShare, which
    // keeps the menu and the camera out of a test. A failed assertion here leaves only this
    // helper, not the calling test.
    void Open(const std::string& scene) {
        WindowConfig config;
        config.dpi = 160;
        std::string error;
        ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
        WebCamLayout::RegisterScene(Engine::Get());
        Engine::Get().RegisterScene("UB_MainMenu", BuildMainMenuScene);
        Engine::Get().RegisterScene("Plain", [](Scene& s) { s.AddComponent<LnShare>(); });
        Engine::Get().LoadScene(scene);
        // LoadScene takes effect while frames run, so a few are needed before components can be
        // looked up.
        for (int i = 0; i < 3; ++i) Engine::Get().RunFrame();
    }
    std::vector<ShareRequest> sent_;
    std::string answer_;
};

}  // namespace

TEST_F(LnShareTest, EachPressCapturesANewPictureAndSharesIt) {
    Open("Plain");
    LnShare* share = Engine::Get().ActiveScene()->FindComponent<LnShare>();
    // The headless engine has no picture to capture (the real window's test
    // checks the file); the share goes ahead all the same.
    testing_support::LogCapture log;
    for (int i = 0; i < 3; ++i) share->onButtonShare();
    EXPECT_TRUE(log.Contains("the screen could not be captured"));
    ASSERT_EQ(sent_.size(), 3u);
    // File numbers count from 1 and sent_ from 0: the second press is sent_[1] and names
    // Umbrascan_screen_2.png.
    for (int i = 1; i <= 3; ++i) {
        const fs::path picture = DataDir() / ("Umbrascan_screen_" + std::to_string(i) + ".png");
        EXPECT_EQ(sent_[i - 1].streams.at(0).uri, "file://" + picture.string());
    }
    const ShareRequest& r = sent_[0];
    EXPECT_EQ(r.action, "android.intent.action.SEND");
    EXPECT_EQ(r.type, "image/png");
    EXPECT_EQ(r.subject, "The ghost I'm shooting.");
    EXPECT_EQ(r.chooserTitle, r.subject);
    EXPECT_EQ(r.text,
              "Find the ghost using app: 'Umbrascan'\n Get app from the website: " +
                  TLX_FileBrowseOption::UrlHomeApp + "\n Get app from the GooglePlay(Android): " +
                  TLX_FileBrowseOption::UrlAppGooglPlay +
                  "\n Get app from the AppStore(IOS):" + TLX_FileBrowseOption::UrlAppAppStore);
    // A new screen starts counting again.
    Engine::Get().LoadScene("Plain");
    // The frame completes the scene change. The earlier pointer belonged to the old scene, so the
    // component is looked up again; the new one has its own counter and begins at 1.
    Engine::Get().RunFrame();
    Engine::Get().ActiveScene()->FindComponent<LnShare>()->onButtonShare();
    EXPECT_EQ(sent_.back().streams.at(0).path, (DataDir() / "Umbrascan_screen_1.png").string());
}

TEST_F(LnShareTest, AFailedShareReturnsItsMessageAndShowsNothing) {
    answer_ = "'xdg-email' is not installed";
    LnShare share;
    EXPECT_EQ(share.Share("x.png"), "'xdg-email' is not installed");
    native::SetApiLevelForTests(24);
    answer_.clear();
    EXPECT_EQ(share.ShareAndroid("t", "/d/x.png", "s"), "");
    EXPECT_TRUE(sent_.back().streams.at(0).viaFileProvider);
    EXPECT_EQ(sent_.back().streams.at(0).authority, "com.tlxsoft.umbrascan.fileprovider");
}

TEST_F(LnShareTest, TheCameraScreenAndTheMenuCarryTheShareButton) {
    SetCameraFile(testing_support::TestData("astronaut.png"));
    for (const char* scene : {"UB_WebCam", "UB_MainMenu"}) {
        // Requests recorded for the first scene would otherwise add to the second one's count.
        sent_.clear();
        Open(scene);
        std::unique_ptr<ScriptRunner> runner;
        // RunScript returns an empty string when every step worked, so a missing Btn_Share fails
        // here with its message.
        EXPECT_EQ(testing_support::RunScript("click Btn_Share\nwait 2\n", runner), "") << scene;
        ASSERT_EQ(sent_.size(), 1u) << scene;
        EXPECT_EQ(sent_[0].streams.at(0).path, (DataDir() / "Umbrascan_screen_1.png").string());
        // The runner is released before the engine it was driving.
        runner.reset();
        Engine::Destroy();
    }
}

TEST_F(LnShareTest, AShareThatCannotGoOutSaysWhyInABoxAndLeavesNoPicture) {
    const std::string picture = "Umbrascan_screen_1.png";
    const struct {
        const char* scene;
        bool withTool;  // a mail tool that fails, else none installed
        std::string message;
    } cases[] = {
        {"UB_MainMenu", false,
         "Sharing needs the program 'xdg-email', which is not installed.\nInstall xdg-utils (for "
         "example: sudo apt install xdg-utils)."},
        {"UB_WebCam", false,
         "Sharing needs the program 'xdg-email', which is not installed.\nInstall xdg-utils (for "
         "example: sudo apt install xdg-utils)."},
        {"UB_MainMenu", true,
         "The picture could not be shared: 'xdg-email' failed with exit status 3"},
    };
    SetCameraFile(testing_support::TestData("astronaut.png"));
    // Removes the recorder that SetUp installed, so the press goes down the real route and looks
    // for xdg-email.
    native::SetShareExecutorForTests({});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.withTool ? " failing tool" : " no tool"));
        // Made afresh for each case, so a tool written for one case cannot be found by another.
        testing_support::ShellOnlyPath path;
        if (c.withTool) {
            // The temporary stream closes at the end of the statement. That matters because Linux
            // will not execute a file that is still open for writing. The script's status 3 is the
            // number expected in the message.
            std::ofstream(path.bin() / "xdg-email") << "#!/bin/sh\nexit 3\n";
            fs::permissions(path.bin() / "xdg-email", fs::perms::owner_all);
        }
        Open(c.scene);
        // The headless engine captures nothing: a picture taken for the
        // share stands in its place.
        if (c.withTool)
            testing_support::WriteFile(DataDir() / picture, "png");
        std::unique_ptr<ScriptRunner> runner;
        EXPECT_EQ(testing_support::RunScript("click Btn_Share\nwait 2\n", runner), "");
        auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
        EXPECT_EQ(box->ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Error);
        EXPECT_EQ(box->msgText, c.message);
        // Carries weight in the failing-tool case, where a file was put there beforehand and must
        // be gone after the failed share.
        EXPECT_FALSE(fs::exists(DataDir() / picture));
        runner.reset();
        Engine::Destroy();
    }
}
