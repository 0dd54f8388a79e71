// The main menu screen driven headless: panels and their stack, the options
// panel against the settings file, the sensitivity slider per detector type,
// the two layouts, the rate prompt, the home page and quitting, a short
// detector list in a locale file, and the media folders made from its frames.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "detection/FaceScan.h"
#include "platform/camera/camera_devices.h"
#include "platform/camera/capture_device.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/gui/imgui_pass.h"
#include "platform/gui/texture.h"
#include "platform/headless/headless_backend.h"
#include "platform/native/open_url.h"
#include "platform/services/language.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "platform/services/whole_file.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/UB_Options.h"
#include "shell/UB_DirectinalLight.h"
#include "shell/UB_MainMenuScene.h"
#include "shell/UB_MainMenuUI.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

using namespace platform;
using testing_support::LogCapture;
using testing_support::TestData;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Fixture for the menu tests. Panel state, option values, the URL opener, the language and the
// asset folder are all global and outlive an engine, so SetUp and TearDown put them back around a
// test and a test that opens the menu repeatedly has to reset them itself.
class MainMenuTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        SetSystemLanguage(kLanguageEnglish);
        // Kept so that TearDown can restore it after a test that points the asset folder at a
        // temporary one.
        assets_ = AssetDir();
        // The panel stack and the current panel are static; without this a test could start on the
        // panel a previous one left open.
        UB_MainMenuUI::ResetPanels();
        // Stands in for the real opener: it records the address and reports success, so no browser
        // starts. The lambda holds `this`, which is why TearDown has to remove it before the
        // fixture goes away.
        SetUrlOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Tests that open the menu in a loop destroy the engine themselves and arrive here without
        // one.
        if (Engine::HasBackend())
            Engine::Destroy();
        // An empty opener drops the lambda that captured this fixture.
        SetUrlOpener({});
        SetSystemLanguage(std::nullopt);
        SetAssetDir(assets_);
        UB_MainMenuUI::ResetPanels();
        AppStateTest::TearDown();
    }

    // Opens the headless engine at the main menu and runs its first frame.
    void OpenMenu(int width = 540, int height = 960) {
        WindowConfig config;
        config.width = width;
        config.height = height;
        std::string error;
        // A failed ASSERT leaves only OpenMenu, not the calling test, so the checks after the call
        // still run in that case.
        ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
        Engine::Get().RegisterScene(kMainMenuSceneName, BuildMainMenuScene);
        // Empty scenes are enough for the buttons that lead away from the menu: the tests check
        // which scene became active, not what is in it.
        Engine::Get().RegisterScene("UB_WebCam", [](Scene&) {});
        Engine::Get().RegisterScene("UB_FileBrowser", [](Scene&) {});
        Engine::Get().LoadScene(kMainMenuSceneName);
        Engine::Get().RunFrame();
    }

    // Runs a script to its end; returns the failure message ("" when it passed).
    std::string Run(const std::string& text) { return testing_support::RunScript(text, runner_); }

    // Moves the menu's clock on by `seconds` and runs one frame.
    void SpendSeconds(double seconds) {
        // The whole span passes between two frames, so code that counts down by frame time sees
        // one large step. The reference cast throws if the engine runs on a backend other than the
        // headless one.
        dynamic_cast<HeadlessBackend&>(Engine::Get().backend()).AdvanceClock(seconds);
        Engine::Get().RunFrame();
    }

    template <typename T>
    T& Find(const std::string& name) {
        // A widget of the right name but the wrong type also gives null here and fails the
        // expectation. The reference belongs to the active scene, so it has to be fetched again
        // after the menu is reopened.
        auto* widget = dynamic_cast<T*>(Engine::Get().ActiveScene()->FindWidget(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    // Asks for the state including the parents: a panel that is active itself but sits under a
    // switched-off layout does not count as shown.
    bool Shown(const std::string& name) { return Find<ui::Widget>(name).activeInHierarchy(); }

    // The panels on the stack, bottom first.
    static std::vector<ShowPanelTypeInMain> Stack() {
        // A stack can be read only by popping it, so a copy is taken apart. The top comes off
        // first and goes to the front of the vector, which leaves the bottom panel at index 0.
        auto copy = UB_MainMenuUI::retPanels;
        std::vector<ShowPanelTypeInMain> panels;
        for (; !copy.empty(); copy.pop()) panels.insert(panels.begin(), copy.top());
        return panels;
    }

    // The settings file as a fresh store reads it.
    Prefs Stored() { return Prefs(ConfigDir() / "settings.json"); }
    // Tests use this path to prepare the file, or something unreadable in its place, before the
    // menu opens.
    fs::path SettingsFile() { return ConfigDir() / "settings.json"; }

    // Addresses passed to the stub opener, in the order of the calls.
    std::vector<std::string> opened_;
    // Holds the script runner beyond the end of Run. Loops that destroy the engine reset it first.
    std::unique_ptr<ScriptRunner> runner_;
    fs::path assets_;
};

using Panel = ShowPanelTypeInMain;

}  // namespace

// Opening the menu also initialises the options, hence the check of isInit before the controls are
// compared with their defaults.
TEST_F(MainMenuTest, StartsOnTheMainPanelWithTheTextsOfTheStringTable) {
    OpenMenu();
    EXPECT_TRUE(UB_Options::isInit);
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
    EXPECT_FALSE(Shown("Pnl_Option"));
    EXPECT_FALSE(Shown("Pnl_AskRate"));
    EXPECT_EQ(Find<ui::Text>("TitleText").text, "Umbrascan");
    EXPECT_EQ(Find<ui::Text>("CameraRecorderBtnText").text, "Detect Umbrascan (Camera)");
    EXPECT_EQ(Find<ui::Text>("PhotoFilesBtnText").text, "Photo Gallery");
    EXPECT_EQ(Find<ui::Text>("TXT_isShowAskNextLabel").text, "Don't ask again.");
    EXPECT_EQ(Find<ui::Dropdown>("DD_DetectorType").options(),
              (std::vector<std::string>{"Face base", "Face Dlib", "Cat"}));
    // Defaults of an empty store in the controls.
    EXPECT_EQ(Find<ui::Dropdown>("DD_CameraFPS").value(), 1);
    EXPECT_EQ(Find<ui::Dropdown>("DD_FaceColor").value(), 1);
    EXPECT_TRUE(Find<ui::Toggle>("TG_isShowNextPrevButtonInImageViewer").isOn());
}

TEST_F(MainMenuTest, OptionsButtonPushesTheMainPanelAndCancelComesBack) {
    OpenMenu();
    EXPECT_EQ(Run("click Btn_Options\nwait 2\n"), "");
    EXPECT_TRUE(Shown("Pnl_Option"));
    EXPECT_FALSE(Shown("Pnl_MainMenu"));
    EXPECT_EQ(UB_MainMenuUI::curShowPanel, Panel::Options);
    // The stack holds the panels to go back to, not the one on screen: with Options open it
    // contains just MainMenu, and it is empty once the main panel is back.
    EXPECT_EQ(Stack(), std::vector<Panel>{Panel::MainMenu});
    // Started after the panel was opened, so the message checked below can only come from the
    // Cancel press.
    LogCapture log;
    EXPECT_EQ(Run("click Btn_OptionCancel\nwait 2\n"), "");
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(log.Contains("onBtnOptionOKCancel: False"));
}

TEST_F(MainMenuTest, OkTakesEveryControlIntoTheRecordAndTheSettingsFile) {
    OpenMenu();
    LogCapture log;
    // The detector is selected before the slider is set, because choosing a type gives the slider
    // that type's range and recorded value. In the other order the -0.7 would be replaced by -0.4,
    // the recorded value of type 1.
    EXPECT_EQ(Run("click Btn_Options\n"
                  "select DD_CameraResolution 1\n"
                  "select DD_CameraFPS 2\n"
                  "select DD_FaceColor 6\n"
                  "select DD_DetectorType 1\n"
                  "set SLD_DetectorSensitivity -0.7\n"
                  "set TG_isShowNextPrevButtonInImageViewer 0\n"
                  "set TG_isDrawOnlyCountor 1\n"
                  "set TG_isUseExternalFileManager 1\n"
                  "click Btn_OptionOK\nwait 2\n"),
              "");
    EXPECT_TRUE(log.Contains("onBtnOptionOKCancel: True"));
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
    EXPECT_EQ(UB_Options::CameraResolution, 1);
    EXPECT_EQ(UB_Options::CameraFPS, 2);
    EXPECT_EQ(UB_Options::FaceTracerColor, 6);
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Base_Dlib);
    EXPECT_FLOAT_EQ(static_cast<float>(UB_Options::adjust_threshold_Base_Dlib), -0.7f);
    // The general threshold follows the one of the chosen type, so both carry -0.7 after OK.
    EXPECT_FLOAT_EQ(static_cast<float>(UB_Options::adjust_threshold), -0.7f);
    EXPECT_FLOAT_EQ(static_cast<float>(UB_Options::adjust_threshold_Cat), -0.35f);  // untouched

    // A new store reads the file from disk, so these checks do not depend on values held in
    // memory. The fallbacks (-1, or 0 for the threshold) differ from the expected values, so a
    // missing key fails.
    Prefs stored = Stored();
    EXPECT_EQ(stored.GetInt("CameraResolution", -1), 1);
    EXPECT_EQ(stored.GetInt("CameraFPS", -1), 2);
    EXPECT_EQ(stored.GetInt("FaceTracerColor", -1), 6);
    EXPECT_EQ(stored.GetInt("detectorType", -1), 1);
    EXPECT_FLOAT_EQ(stored.GetFloat("adjust_threshold_Base_Dlib", 0), -0.7f);
    EXPECT_EQ(stored.GetInt("isShowNextPrevButtonInImageViewer", -1), 0);
    EXPECT_EQ(stored.GetInt("isDrawOnlyCountor", -1), 1);
    EXPECT_EQ(stored.GetInt("isUseExternalFileManager", -1), 1);
}

// Selecting a type starts a background load of its models. The test waits for that load and then
// builds a detector, which should find the models ready instead of reading them again.
TEST_F(MainMenuTest, ChoosingAnotherDetectorStartsLoadingItsModels) {
    // An empty cache folder together with the cleared predictor cache makes sure the models have
    // not been loaded by an earlier test, so the preload has real work to do.
    testing_support::TempDir cache;
    SetCacheDir(cache.path());
    FaceLandmarkDetector::ClearPredictorCache();
    OpenMenu();
    // The dropdown's choice is in the record at once, before OK.
    EXPECT_EQ(Run("click Btn_Options\nselect DD_DetectorType 2\n"), "");
    // Without the wait the detector below could be built while the load is still running, and its
    // outcome would depend on timing.
    UB_FaceDetector::WaitForPreload();
    {
        // Capturing starts after the preload has finished, so a copy message logged by the preload
        // itself does not count against the detector made here.
        LogCapture log;
        auto detector = MakeFaceDetector(240, 320, DetectorSettingsFromOptions(false));
        EXPECT_EQ(detector->settings().type, DetectorType::Cat);
        EXPECT_TRUE(detector->hasFaceFinder());
        EXPECT_FALSE(log.Contains("copied for fast loading")) << "the cat model was read again";
    }
    // Ends the use of the temporary folder before `cache` removes it at the end of the test.
    SetCacheDir({});
}

// The camera choices with fake devices (the build machine has no camera).
class MainMenuCameraTest : public MainMenuTest {
  protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        // The node numbers have a gap on purpose of the indexes: dropdown entry 1 is /fake/video2,
        // so a mix-up of index and node number would show.
        UseDevices({"/fake/video0", "/fake/video2"});
        // Supplies name and sizes per node. Sizes partly overlap the fixed choices: 640 x 480 of
        // the first camera is already offered, so that camera adds just 1280 x 720 to the list.
        platform::SetCaptureDeviceDescriberForTests([](const fs::path& node) {
            if (node == "/fake/video0")
                return platform::CameraChoice{node, "Desk Cam", {{640, 480}, {1280, 720}}};
            return platform::CameraChoice{node, "HD Pro Webcam", {{1280, 720}, {1920, 1080}}};
        });
    }
    // The base TearDown destroys the engine first, so the fake devices are still in place while
    // the menu is being taken down.
    void TearDown() override {
        MainMenuTest::TearDown();
        platform::ClearCaptureDevicesForTests();
        platform::SetCameraFile({});
    }
    // Replaces the device list and the function that opens a device.
    static void UseDevices(std::vector<fs::path> devices) {
        platform::SetCaptureDevicesForTests(
            std::move(devices), [](const platform::CaptureRequest&, platform::CameraErrorCode&) {
                // No device is ever opened successfully: these tests need the cameras to be
                // listed, not to deliver pictures.
                return std::unique_ptr<platform::CaptureDevice>();
            });
    }
    std::vector<std::string> Options(const std::string& dropdown) {
        return Find<ui::Dropdown>(dropdown).options();
    }
};

TEST_F(MainMenuCameraTest, TheOptionsOfferTheCamerasByNameAndTheSizesOfTheChosenOne) {
    // The fixed sizes come first in the resolution list whatever the camera. Sizes found on the
    // chosen camera are appended, without those already there.
    const std::vector<std::string> fixed = {"320 x 240", "640 x 480"};
    // With no device the list still has one entry, "Demo clip", and no extra size. In the last row
    // a camera file is set while a device exists: the file replaces the device in the list, and
    // its picture size becomes the extra choice.
    const struct {
        const char* name;
        std::vector<fs::path> devices;
        fs::path file;
        std::vector<std::string> cameras;
        std::vector<std::string> extraSizes;
    } cases[] = {
        {"devices",
         {"/fake/video0", "/fake/video2"},
         {},
         {"Desk Cam", "HD Pro Webcam"},
         {"1280 x 720"}},
        {"no device", {}, {}, {"Demo clip"}, {}},
        {"a file camera",
         {"/fake/video0"},
         TestData("astronaut.png"),
         {"astronaut.png"},
         {"512 x 512"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Devices and file are set before the menu opens, so its controls are filled from this
        // row's cameras.
        UseDevices(c.devices);
        platform::SetCameraFile(c.file);
        OpenMenu();
        ASSERT_EQ(Run("click Btn_Options\nwait 1\n"), "");
        EXPECT_EQ(Options("DD_CameraDevice"), c.cameras);
        std::vector<std::string> sizes = fixed;
        sizes.insert(sizes.end(), c.extraSizes.begin(), c.extraSizes.end());
        EXPECT_EQ(Options("DD_CameraResolution"), sizes);
        Engine::Destroy();
        // The pass ends with the options panel open. The static panel state would carry that into
        // the next menu, where the script expects to start on the main panel.
        UB_MainMenuUI::ResetPanels();
    }
}

TEST_F(MainMenuCameraTest, AChosenCameraAndItsSizeAreStoredApartFromTheResolution) {
    OpenMenu();
    ASSERT_EQ(Run("click Btn_Options\nselect DD_CameraDevice 1\nwait 1\n"), "");
    EXPECT_EQ(Options("DD_CameraResolution"),
              (std::vector<std::string>{"320 x 240", "640 x 480", "1280 x 720", "1920 x 1080"}));
    ASSERT_EQ(Run("select DD_CameraResolution 3\nclick Btn_OptionOK\nwait 2\n"), "");
    // Entry 3 is not one of the two fixed sizes, so it is stored as text in cameraSize and the
    // fixed index stays 0. The size getters then answer from that text: "1920x1080" gives 1920 and
    // 1080.
    EXPECT_EQ(UB_Options::CameraResolution, 0);  // the fixed choice keeps its value
    EXPECT_EQ(UB_Options::getCameraResulutionWidth(), 1920);
    EXPECT_EQ(UB_Options::getCameraResulutionHeight(), 1080);
    Prefs stored = Stored();
    EXPECT_EQ(stored.GetString("cameraSize", ""), "1920x1080");
    EXPECT_EQ(stored.GetString("cameraDevice", ""), "/fake/video2");
    EXPECT_EQ(stored.GetInt("CameraResolution", -1), 0);

    // Shown again as stored; a camera without the size drops it, a fixed size
    // clears the stored one.
    ASSERT_EQ(Run("click Btn_Options\nwait 1\n"), "");
    // Both controls find their entries again from the stored texts: the device path leads to entry
    // 1 and "1920x1080" to entry 3.
    EXPECT_EQ(Find<ui::Dropdown>("DD_CameraDevice").value(), 1);
    EXPECT_EQ(Find<ui::Dropdown>("DD_CameraResolution").value(), 3);
    ASSERT_EQ(Run("select DD_CameraDevice 0\nwait 1\n"), "");
    EXPECT_EQ(Options("DD_CameraResolution"),
              (std::vector<std::string>{"320 x 240", "640 x 480", "1280 x 720"}));
    // The first camera offers three sizes, so the former entry 3 no longer exists. The control
    // falls back to the fixed index still in the record, which is 0.
    EXPECT_EQ(Find<ui::Dropdown>("DD_CameraResolution").value(), 0);
    ASSERT_EQ(Run("select DD_CameraResolution 1\nclick Btn_OptionOK\nwait 2\n"), "");
    EXPECT_EQ(UB_Options::CameraResolution, 1);
    // Entry 1 is the fixed 640 x 480. The stored camera size has to be emptied, since it would
    // otherwise take precedence over the fixed index and the width would stay 1920.
    EXPECT_EQ(UB_Options::CameraSize, "");
    EXPECT_EQ(UB_Options::CameraDevice, "/fake/video0");
    EXPECT_EQ(UB_Options::getCameraResulutionWidth(), 640);
}

TEST_F(MainMenuTest, FailedSaveKeepsTheOptionsPanelOpenAndShowsTheReason) {
    fs::create_directories(SettingsFile().parent_path());
    // Colour 2 differs both from the colour chosen below and from the default 1, so the last check
    // can tell an untouched file from one that was rewritten.
    WriteFile(SettingsFile(), R"({"FaceTracerColor": 2})");
    OpenMenu();
    // The disk is full.
    platform::whole_file_testing::SetWriteCall([](int, const void*, size_t) -> ssize_t {
        // The message is built from errno, so the replacement has to set it as a real failing
        // write would.
        errno = ENOSPC;
        return -1;
    });
    const std::string ran =
        Run("click Btn_Options\nselect DD_FaceColor 6\nclick Btn_OptionOK\nwait 2\n");
    // Taken out before the checks: the ASSERT below can leave the test early, and the failing
    // write would then hit later tests too.
    platform::whole_file_testing::SetWriteCall(nullptr);
    // The script passes although the save failed: the clicks were carried out, and the failure is
    // reported in the message box.
    EXPECT_EQ(ran, "");
    EXPECT_TRUE(Shown("Pnl_Option"));
    EXPECT_EQ(UB_MainMenuUI::curShowPanel, Panel::Options);
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
    EXPECT_EQ(box->ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Error);
    EXPECT_NE(box->msgText.find("The settings were not saved: cannot write"), std::string::npos)
        << box->msgText;
    // The system's own text is looked up instead of being spelled out, because its wording depends
    // on the platform.
    EXPECT_NE(box->msgText.find(std::strerror(ENOSPC)), std::string::npos) << box->msgText;
    EXPECT_EQ(Stored().GetInt("FaceTracerColor", -1), 2);
}

TEST_F(MainMenuTest, UnreadableSettingsAreReportedOnceAndKept) {
    // A folder sits where the settings file belongs, so reading it fails with EISDIR. The folder
    // inside it shows at the end whether anything was removed or replaced.
    fs::create_directories(SettingsFile() / "inside");
    OpenMenu();
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
    EXPECT_NE(box->msgText.find("cannot be read (" + std::string(std::strerror(EISDIR)) + ")"),
              std::string::npos)
        << box->msgText;
    // The box has to be dismissed first; otherwise the later status check could not tell a second
    // report from the first one still on screen.
    box->onBtnOk();
    EXPECT_EQ(Run("click Btn_Options\nclick Btn_OptionCancel\nwait 2\n"), "");
    EXPECT_NE(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
    EXPECT_TRUE(fs::is_directory(SettingsFile() / "inside"));
}

// Cancel drops what was only in the controls. The detector type is the exception, as its dropdown
// writes to the record when the choice is made.
TEST_F(MainMenuTest, CancelKeepsTheRecordAndTheFileButNotTheDetectorChoice) {
    OpenMenu();
    EXPECT_EQ(Run("click Btn_Options\n"
                  "select DD_FaceColor 0\n"
                  "set TG_isDrawOnlyCountor 1\n"
                  "select DD_DetectorType 2\n"
                  "set SLD_DetectorSensitivity -0.55\n"
                  "click Btn_OptionCancel\nwait 2\n"),
              "");
    // No settings file existed at the start, so its absence shows that Cancel saved nothing, not
    // even the detector type.
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_EQ(UB_Options::FaceTracerColor, 1);
    EXPECT_FALSE(UB_Options::isDrawOnlyCountor);
    EXPECT_FLOAT_EQ(static_cast<float>(UB_Options::adjust_threshold_Cat), -0.35f);
    // The controls show the record again.
    EXPECT_EQ(Find<ui::Dropdown>("DD_FaceColor").value(), 1);
    EXPECT_FALSE(Find<ui::Toggle>("TG_isDrawOnlyCountor").isOn());
    // The type is still Cat after Cancel, so the slider goes back to that type's recorded -0.35
    // and not to the value of the type chosen before.
    EXPECT_FLOAT_EQ(Find<ui::Slider>("SLD_DetectorSensitivity").value(), -0.35f);
    // The detector dropdown wrote its choice into the record at once; it is
    // stored with the next save.
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Cat);
    EXPECT_EQ(Run("click Btn_Options\nclick Btn_OptionOK\nwait 2\n"), "");
    // Type 2 was chosen before the Cancel, and the second visit changed nothing. It reaches the
    // file because a save writes the whole record; colour 1 shows that the cancelled 0 did not
    // come along.
    EXPECT_EQ(Stored().GetInt("detectorType", -1), 2);
    EXPECT_EQ(Stored().GetInt("FaceTracerColor", -1), 1);
}

TEST_F(MainMenuTest, SensitivitySliderShowsTheRangeAndValueOfEachDetectorType) {
    // Set before the menu opens, and different from the middle of the range, so a slider that
    // merely resets itself would not pass the third row.
    UB_Options::adjust_threshold_Base_haara = 0.25;  // as if stored
    OpenMenu();
    struct Case {
        int type;
        float min, max, value;
    };
    const std::vector<Case> cases = {
        {2, -0.6f, -0.3f, -0.35f}, {1, -0.8f, -0.3f, -0.4f}, {0, -0.5f, 0.5f, 0.25f}};
    // The same widget serves the three types; a type change replaces its range and value, so the
    // reference stays good for the whole loop.
    auto& slider = Find<ui::Slider>("SLD_DetectorSensitivity");
    EXPECT_EQ(Run("click Btn_Options\n"), "");
    // Neighbouring rows have different types and ranges. The value must fit the new range: going
    // from type 1 to type 0, for example, moves the slider from -0.4 within -0.8 to -0.3 to 0.25
    // within -0.5 to 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Run("select DD_DetectorType " + std::to_string(c.type) + "\n"), "");
        EXPECT_EQ(static_cast<int>(UB_Options::detectorType), c.type);
        EXPECT_FLOAT_EQ(slider.minValue(), c.min);
        EXPECT_FLOAT_EQ(slider.maxValue(), c.max);
        EXPECT_FLOAT_EQ(slider.value(), c.value);
    }
    // A slider value not confirmed is not kept when the type changes.
    EXPECT_EQ(Run("select DD_DetectorType 2\nset SLD_DetectorSensitivity -0.5\n"
                  "expect-value TXT_DetectorSensitivityValue -0.50\n"
                  "select DD_DetectorType 1\nselect DD_DetectorType 2\n"),
              "");
    // The -0.5 was within range and visible in the value text, but it had not been confirmed.
    // Switching from 2 to 1 and back reads the record again, which still says -0.35.
    EXPECT_FLOAT_EQ(slider.value(), -0.35f);
    // OK stores the slider value for the type chosen, as the threshold itself.
    EXPECT_EQ(Run("set SLD_DetectorSensitivity -0.45\nclick Btn_OptionOK\nwait 2\n"), "");
    EXPECT_FLOAT_EQ(static_cast<float>(UB_Options::adjust_threshold_Cat), -0.45f);
    EXPECT_FLOAT_EQ(Stored().GetFloat("adjust_threshold_Cat", 0), -0.45f);
    // This threshold was only set in the record, never through the slider. Finding 0.25 in the
    // file shows that OK also writes the thresholds of types that are not selected.
    EXPECT_FLOAT_EQ(Stored().GetFloat("adjust_threshold_Base_haara", 0), 0.25f);
}

TEST_F(MainMenuTest, AStoredDetectorTypeOutOfRangeShowsAsTheFirstType) {
    // Placed in the store before the menu opens, because the options are read from it at that
    // point.
    Prefs::Instance().SetInt("detectorType", 7);
    OpenMenu();
    EXPECT_EQ(Find<ui::Dropdown>("DD_DetectorType").value(), 0);
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Base_haara);
    // An upper end of 0.5 is the range of type 0, so the slider follows the corrected type and not
    // the stored 7.
    EXPECT_FLOAT_EQ(Find<ui::Slider>("SLD_DetectorSensitivity").maxValue(), 0.5f);
}

TEST_F(MainMenuTest, TurningTheWindowSwitchesLayoutAndKeepsThePanel) {
    OpenMenu();
    Scene& scene = *Engine::Get().ActiveScene();
    // Both canvases exist from the start and one of them is active. The pointers therefore stay
    // valid when the window turns.
    ui::Widget* portrait = scene.FindWidget("CanvasPortrait");
    ui::Widget* landscape = scene.FindWidget("CanvasLandscape");
    EXPECT_TRUE(portrait->active());
    EXPECT_FALSE(landscape->active());
    // The camera's size goes with the layout: 240 in portrait, 160 in landscape.
    EXPECT_FLOAT_EQ(scene.camera().orthographicSize, 240);

    EXPECT_EQ(Run("click Btn_Options\nselect DD_FaceColor 3\nselect DD_DetectorType 1\n"
                  "resize 960 540\nwait 2\n"),
              "");
    EXPECT_FALSE(portrait->active());
    EXPECT_TRUE(landscape->active());
    EXPECT_FLOAT_EQ(scene.camera().orthographicSize, 160);
    auto& optionPanel = Find<ui::Panel>("Pnl_Option");
    EXPECT_TRUE(optionPanel.activeInHierarchy());
    // There is a single options panel, which is moved to the canvas of the new layout instead of
    // existing once in each.
    EXPECT_EQ(optionPanel.parent(), landscape);
    // Refilled from the record: the unconfirmed colour is gone, the detector
    // type (already in the record) stays.
    EXPECT_EQ(Find<ui::Dropdown>("DD_FaceColor").value(), 1);
    EXPECT_EQ(Find<ui::Dropdown>("DD_DetectorType").value(), 1);
    EXPECT_FLOAT_EQ(Find<ui::Slider>("SLD_DetectorSensitivity").value(), -0.4f);
    // The landscape sets the main buttons side by side.
    EXPECT_EQ(Run("click Btn_OptionOK\nwait 2\n"), "");
    // Equal y means the buttons share a row. In portrait, checked further down, the camera button
    // has the smaller y and so sits above the video button.
    EXPECT_FLOAT_EQ(Find<ui::Widget>("Btn_Camera").screenRect().y,
                    Find<ui::Widget>("Btn_VideoFiles").screenRect().y);

    EXPECT_EQ(Run("resize 540 960\nwait 2\n"), "");
    EXPECT_TRUE(portrait->active());
    EXPECT_FALSE(landscape->active());
    EXPECT_FLOAT_EQ(scene.camera().orthographicSize, 240);
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
    EXPECT_LT(Find<ui::Widget>("Btn_Camera").screenRect().y,
              Find<ui::Widget>("Btn_VideoFiles").screenRect().y);
}

TEST_F(MainMenuTest, ALandscapeStartShowsOnlyTheLandscapeLayout) {
    OpenMenu(960, 540);
    Scene& scene = *Engine::Get().ActiveScene();
    // The first frame already has to choose the layout from the window size; no resize happens in
    // this test.
    EXPECT_FALSE(scene.FindWidget("CanvasPortrait")->active());
    EXPECT_TRUE(scene.FindWidget("CanvasLandscape")->active());
    EXPECT_FLOAT_EQ(scene.camera().orthographicSize, 160);
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
}

TEST_F(MainMenuTest, RatePromptComesAfter200SecondsThenEvery600) {
    OpenMenu();
    // The clock stands at about 190 seconds here and 205 after the next step, so the 200 second
    // mark is crossed between the two checks.
    SpendSeconds(190);
    EXPECT_FALSE(Shown("Pnl_AskRate"));
    SpendSeconds(15);
    EXPECT_TRUE(Shown("Pnl_AskRate"));
    EXPECT_EQ(Find<ui::Text>("TXT_AskRateText").text, "If you liked the app. Please rate it.");
    EXPECT_EQ(Stack(), std::vector<Panel>{Panel::MainMenu});
    // The countdown restarts at the full 600. The roughly 5 seconds by which the first one was
    // overrun are not taken off.
    EXPECT_FLOAT_EQ(UB_Options::AskRateTime, 600);

    EXPECT_EQ(Run("click Btn_AskRateCancel\nwait 2\n"), "");
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
    EXPECT_TRUE(opened_.empty());
    // Cancelling without the tick is stored as 0, which keeps later prompts coming.
    EXPECT_EQ(Stored().GetInt("isShowAskNext", -1), 0);
    // The same two-sided check for the longer interval: 590 seconds are too few, 605 are enough.
    // The margin also covers the frames run by the script.
    SpendSeconds(590);
    EXPECT_FALSE(Shown("Pnl_AskRate"));
    SpendSeconds(15);
    EXPECT_TRUE(Shown("Pnl_AskRate"));
}

TEST_F(MainMenuTest, AnUnansweredPromptStacksOnItselfOverTheOptions) {
    OpenMenu();
    EXPECT_EQ(Run("click Btn_Options\n"), "");
    SpendSeconds(201);
    EXPECT_TRUE(Shown("Pnl_AskRate"));
    SpendSeconds(601);
    // The first prompt pushed Options, and the second pushed the prompt that was already showing.
    // Each entry needs its own way back, so it takes two Cancel presses to reach the options
    // again.
    EXPECT_EQ(Stack(), (std::vector<Panel>{Panel::MainMenu, Panel::Options, Panel::AskRate}));
    EXPECT_EQ(Run("click Btn_AskRateCancel\nwait 2\n"), "");
    EXPECT_TRUE(Shown("Pnl_AskRate"));
    EXPECT_EQ(Run("click Btn_AskRateCancel\nwait 2\n"), "");
    EXPECT_TRUE(Shown("Pnl_Option"));
    EXPECT_EQ(Run("click Btn_OptionCancel\nwait 2\n"), "");
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
    EXPECT_TRUE(Stack().empty());
}

TEST_F(MainMenuTest, RatingWithDontAskAgainOpensTheStorePageAndEndsThePrompts) {
    OpenMenu();
    SpendSeconds(201);
    EXPECT_EQ(Run("set TG_isShowAskNextLabel 1\nclick Btn_AskRateOK\nwait 2\n"), "");
    EXPECT_EQ(opened_, std::vector<std::string>{UB_Options::UrlShopGooglPlay});
    EXPECT_EQ(UB_Options::UrlShopGooglPlay, UMBRASCAN_URL_STORE);
    // The flag reads the other way round from its name: true means the user does not want to be
    // asked again.
    EXPECT_TRUE(UB_Options::isShowAskNext);
    EXPECT_EQ(Stored().GetInt("isShowAskNext", -1), 1);
    // Long enough for several rounds of the 600 second interval, so a countdown that was still
    // running would have brought the prompt back.
    SpendSeconds(5000);
    EXPECT_FALSE(Shown("Pnl_AskRate"));
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
}

TEST_F(MainMenuTest, OnlyMenuTimeCountsAndComingBackShowsThePanelLeft) {
    OpenMenu();
    SpendSeconds(100);
    EXPECT_EQ(Run("click Btn_Camera\nwait 2\nexpect-scene UB_WebCam\n"), "");
    // More than the whole countdown, so the prompt would be due on return if time on other screens
    // counted.
    SpendSeconds(1000);  // on the camera screen
    Engine::Get().LoadScene(kMainMenuSceneName);
    Engine::Get().RunFrame();
    EXPECT_TRUE(Shown("Pnl_MainMenu"));
    EXPECT_FALSE(Shown("Pnl_AskRate"));
    // 200 seconds less the 100 spent in the menu. The tolerance of 1 allows for the frames that
    // the script and the reload run.
    EXPECT_NEAR(UB_Options::AskRateTime, 100, 1);
    SpendSeconds(101);
    EXPECT_TRUE(Shown("Pnl_AskRate"));
}

TEST_F(MainMenuTest, HomeOpensTheMakersPageAndQuitEndsTheApp) {
    OpenMenu();
    EXPECT_EQ(Run("click Btn_Home\nwait 2\n"), "");
    EXPECT_EQ(opened_, std::vector<std::string>{UMBRASCAN_URL_HOME});
    // Checked before Quit is pressed, so the quitting flag below can only come from that button.
    EXPECT_FALSE(Engine::Get().quitting());
    EXPECT_EQ(Run("click Btn_Quit\nwait 2\n"), "");
    EXPECT_TRUE(Engine::Get().quitting());
}

TEST_F(MainMenuTest, GalleryButtonsOpenTheBrowserInTheSaveFolderOfTheirKind) {
    using tlx::FileBrowser::TLX_FileBrowseOption;
    using tlx::FileBrowser::TLX_FileStandartType;
    const std::pair<const char*, TLX_FileStandartType> cases[] = {
        {"Btn_VideoFiles", TLX_FileStandartType::Video},
        {"Btn_PhotoFiles", TLX_FileStandartType::Photo},
    };
    // A press leaves the menu scene, so each button gets an engine of its own.
    for (const auto& [button, kind] : cases) {
        OpenMenu();
        EXPECT_EQ(Run(std::string("click ") + button + "\nwait 2\nexpect-scene UB_FileBrowser\n"),
                  "");
        EXPECT_EQ(TLX_FileBrowseOption::standartType, kind);
        EXPECT_EQ(TLX_FileBrowseOption::openCatName, "Save");
        EXPECT_EQ(TLX_FileBrowseOption::returnSceene, "UB_MainMenu");
        // Dropped before its engine is destroyed, so the next pass does not continue with a runner
        // from the last one.
        runner_.reset();
        Engine::Destroy();
    }
}

TEST_F(MainMenuTest, ALocaleWithAShortOrLongDetectorListIsCutOrCompleted) {
    // The list must end up with exactly one name per detector type. Missing places are filled by
    // position: ["Gesicht"] replaces the first name and leaves "Face Dlib" and "Cat" in place,
    // while a fourth entry is cut off.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"(["Gesicht"])", {"Gesicht", "Face Dlib", "Cat"}},
        {R"([])", {"Face base", "Face Dlib", "Cat"}},
        {R"(["A", "B", "C", "D"])", {"A", "B", "C"}},
    };
    for (const auto& [list, expected] : cases) {
        SCOPED_TRACE(list);
        testing_support::TempDir assets;
        WriteFile(assets / "Dadid_English.json",
                  R"({"App_Name": "Geisterjagd", "ListDetectorType": )" + list + "}");
        SetAssetDir(assets.path());
        // The option values and texts are static and already loaded. They are reset after the
        // asset folder changes, so that opening the menu reads this pass's locale file.
        UB_Options::ResetToInitialValues();
        LogCapture log;  // the icons are missing from this asset folder
        OpenMenu();
        EXPECT_EQ(Find<ui::Text>("TitleText").text, "Geisterjagd");
        EXPECT_EQ(Find<ui::Text>("CameraRecorderBtnText").text, "");  // absent: empty
        EXPECT_EQ(Find<ui::Dropdown>("DD_DetectorType").options(), expected);
        // The third entry has to select Cat even when the locale names fewer than three types,
        // because the index decides the type, not the text.
        EXPECT_EQ(Run("click Btn_Options\nselect DD_DetectorType 2\n"), "");
        EXPECT_EQ(UB_Options::detectorType, DetectorType::Cat);
        Engine::Destroy();
        UB_MainMenuUI::ResetPanels();
    }
}

TEST_F(MainMenuTest, RussianDetectorAndColourNamesFitTheirDropdowns) {
    SetSystemLanguage(kLanguageRussian);
    // The dropdowns are laid out anew in portrait and landscape, so their caption width is checked
    // in both.
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{960, 540}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // Makes the next menu load its texts again, now in the language set above.
        UB_Options::ResetToInitialValues();
        OpenMenu(width, height);
        EXPECT_EQ(Run("click Btn_Options\nwait 1\n"), "");
        for (const char* name : {"DD_DetectorType", "DD_FaceColor"}) {
            const auto& dropdown = Find<ui::Dropdown>(name);
            for (const std::string& option : dropdown.options()) {
                // The font size depends on the text, so each option is asked for its own and then
                // measured at that size. Two limits work against each other: the text must not be
                // wider than the caption area, and it must not be shrunk below 14 to get there.
                const float size = dropdown.CaptionFontSize(option);
                EXPECT_LE(ui::MeasureText(option, size).x, dropdown.CaptionRect().width) << option;
                EXPECT_GE(size, 14) << option;  // never below body text
            }
        }
        // Guards the loop above: had the English names been loaded instead, they could fit and the
        // test would say nothing about the Russian ones.
        EXPECT_EQ(Find<ui::Dropdown>("DD_FaceColor").options().front(), "Красный");
        EXPECT_EQ(Find<ui::Dropdown>("DD_DetectorType").options().front(), "Лицо (каскад)");
        Engine::Destroy();
        UB_MainMenuUI::ResetPanels();
    }
}

TEST_F(MainMenuTest, PictureButtonsShowTheirTooltipInTheUsersLanguage) {
    SetSystemLanguage(kLanguageRussian);
    UB_Options::ResetToInitialValues();
    OpenMenu();
    // Every button with a picture and no caption has a tip.
    std::vector<const ui::Widget*> pending;
    // Walks the widget trees with an explicit list, starting from all canvases. Buttons on hidden
    // panels and in the inactive layout are therefore included.
    for (const auto& canvas : Engine::Get().ActiveScene()->canvases())
        pending.push_back(canvas.get());
    int pictureButtons = 0;
    while (!pending.empty()) {
        const ui::Widget* w = pending.back();
        pending.pop_back();
        for (const auto& child : w->children()) pending.push_back(child.get());
        const auto* button = dynamic_cast<const ui::Button*>(w);
        // A button with a caption explains itself; one that shows just an icon depends on its tip.
        if (button && button->caption.empty() && !button->icon.empty()) {
            ++pictureButtons;
            EXPECT_FALSE(button->tooltipText().empty()) << button->name();
        }
    }
    // Keeps the walk from passing without having checked anything, for instance if no icons were
    // set.
    EXPECT_GE(pictureButtons, 3);

    // Resting on Quit shows its Russian tip after half a second.
    const ui::ScreenRect r = Find<ui::Button>("Btn_Quit").screenRect();
    // Holds the mouse still on the button in each frame. The widget's rectangle counts y from the
    // top and the mouse from the bottom, so the position is flipped in the 960 high window. The
    // hook refers to the local `r` and is removed before the test ends.
    Engine::Get().AddInputHook([&](InputState& s) {
        s.mouseInside = true;
        s.mousePosition = {r.centerX(), 960 - r.centerY()};
    });
    const double start = Time::time();
    while (!GUI::FindControl("tooltip") && Time::time() - start < 2) Engine::Get().RunFrame();
    // The loop also ends after 2 seconds without a tip, and then this stops the test before the
    // pointer is used.
    ASSERT_NE(GUI::FindControl("tooltip"), nullptr);
    EXPECT_EQ(GUI::FindControl("tooltip")->value, "Выход");
    // The tip must not come early either. The slack of 0.02 is a little more than one frame at 60
    // frames a second (about 0.017).
    EXPECT_GE(Time::time() - start, GUI::kTooltipDelay - 0.02);
    Engine::Get().ClearInputHooks();
}

TEST_F(MainMenuTest, MediaFolderFailureIsLoggedOnceAndRetriedEachFrame) {
    // A file where the data folder's parent should be: no folder can be made.
    const fs::path blocker = temp_ / "blocker";
    WriteFile(blocker, "not a folder");
    // Set before the menu opens, because the first frame already tries to make the folders.
    SetDataDir(blocker / "data");
    LogCapture log;
    OpenMenu();
    for (int i = 0; i < 10; ++i) Engine::Get().RunFrame();
    EXPECT_FALSE(UB_Options::isInitDir);
    int failures = 0;
    for (const auto& line : log.lines())
        failures += line.text.find("cannot make the media folders") != std::string::npos;
    // Eleven frames have run, each with another attempt, yet just the first failure is logged.
    EXPECT_EQ(failures, 1);
    // The rest of the frame went on: the countdown ran and the prompt came.
    SpendSeconds(201);
    EXPECT_TRUE(Shown("Pnl_AskRate"));

    // With the blocking file gone, a single frame must be enough: the attempt is repeated while
    // isInitDir is false, with no restart of the menu.
    fs::remove(blocker);
    Engine::Get().RunFrame();
    EXPECT_TRUE(UB_Options::isInitDir);
    // The blocker's path is now a folder itself, so the missing parents were created along with
    // the media folders.
    EXPECT_TRUE(fs::is_directory(blocker / "data" / "photo"));
    EXPECT_TRUE(fs::is_directory(blocker / "data" / "video"));
}

TEST_F(MainMenuTest, TheMenuAtRestIsDrawnOnlyWhenItsLightChangesThePicture) {
    OpenMenu();
    const auto* light = Engine::Get().ActiveScene()->FindComponent<UB_DirectinalLight>();
    ASSERT_NE(light, nullptr);
    // A copy, so that later pictures can be compared with the one last seen; the light's own
    // pixels change in place or are replaced.
    std::vector<uint8_t> shown = light->picture()->pixels();
    // Taken after the first frame, so the drawing done while opening the menu is left out of the
    // count.
    const long before = Engine::Get().drawnFrames();
    int changes = 0;
    for (int i = 0; i < 60; ++i) {  // one virtual second
        Engine::Get().RunFrame();
        // Compares the bytes and not the angle: the light may turn a little without any pixel
        // changing, and such a frame should not be drawn.
        if (light->picture()->pixels() != shown) {
            ++changes;
            shown = light->picture()->pixels();
        }
    }
    EXPECT_GE(changes, 4) << "the light moves several times a second";
    EXPECT_LE(changes, 15) << "but not at every frame";
    // Both counts cover the same 60 frames. A higher drawn count would mean frames drawn for
    // nothing, a lower one a change that never reached the screen.
    EXPECT_EQ(Engine::Get().drawnFrames() - before, changes)
        << "the menu is drawn when, and only when, its picture changed";
}

TEST_F(MainMenuTest, TheLightTurnsWithFrameTimeAndItsBandSweepsAcross) {
    OpenMenu();
    auto* light = Engine::Get().ActiveScene()->FindComponent<UB_DirectinalLight>();
    ASSERT_NE(light, nullptr);
    ASSERT_NE(Engine::Get().ActiveScene()->FindQuad("Quad_Background"), nullptr);
    const float start = light->startY;
    for (int i = 0; i < 60; ++i) Engine::Get().RunFrame();  // one virtual second
    // The speed is per second of frame time, so after 60 frames the angle has moved by the speed
    // itself, within 0.01 for rounding.
    EXPECT_NEAR(light->startY - start, light->rotateSpead * 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(light->eulerAngles.y, light->startY);
    EXPECT_FLOAT_EQ(light->eulerAngles.x, 50);

    // The lit band sweeps across: with the light meeting the left side of the
    // wall the left third is the brighter, later the right third.
    auto leftOverRight = [&] {
        const auto& pixels = light->picture()->pixels();
        const int w = light->picture()->width(), h = light->picture()->height();
        double left = 0, right = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w / 3; ++x) {
                // Sums the third of the four bytes of each pixel. The right side is read as a
                // mirror image of the left: with a width of 9, x runs over 0 to 2 on the left and
                // 8 to 6 on the right, so both sums cover equally many pixels.
                left += pixels[(static_cast<size_t>(y) * w + x) * 4 + 2];
                right += pixels[(static_cast<size_t>(y) * w + (w - 1 - x)) * 4 + 2];
            }
        }
        // Above 1 the left third is brighter, below 1 the right third.
        return left / right;
    };
    // The angle is forced and a frame run, because the picture is redrawn by the frame and not by
    // the assignment.
    light->startY = -40;
    Engine::Get().RunFrame();
    EXPECT_GT(leftOverRight(), 1.5);
    light->startY = 40;
    Engine::Get().RunFrame();
    // The mirrored limit of the check above: right over left must exceed 1.5 as well.
    EXPECT_LT(leftOverRight(), 1 / 1.5);
    EXPECT_GT(light->columnLight(0.5f), light->columnLight(0.0f));
}

TEST_F(MainMenuTest, HomeWithoutTheOpenerSaysWhatToInstall) {
    // Takes out the fixture's stub, which would report success and never look for the opening
    // program.
    SetUrlOpener({});
    // Gives the test a search path on which xdg-open is not found, whatever is installed on the
    // machine. It stays in force until the end of the test.
    testing_support::ShellOnlyPath path;
    OpenMenu();
    EXPECT_EQ(Run("click Btn_Home\nwait 2\n"), "");
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
    EXPECT_EQ(box->msgText, std::string("Opening the web page ") + UMBRASCAN_URL_HOME +
                                " needs the program 'xdg-open', which is not installed.\n"
                                "Install xdg-utils (for example: sudo apt install xdg-utils).");
}

TEST_F(MainMenuTest, TheExternalFileManagerOptionTurnsTheGalleriesIntoTheDesktopDialog) {
    using tlx::FileBrowser::TLX_FileBrowseOption;
    const std::string notice =
        "The external file manager is on, but no desktop file dialog (zenity or kdialog) is "
        "installed, so the built-in browser opens.\nInstall zenity or kdialog (for example: sudo "
        "apt install zenity).";
    // This file is never created. The viewer scene is empty here, so only the path handed over
    // matters.
    const fs::path chosen = DataDir() / "photo" / "chosen.png";
    // An empty folder means that no dialog is expected. The order of the last two rows matters:
    // the notice is given once per program run and that memory survives the engine, so the fourth
    // row receives it and the fifth does not.
    const struct {
        bool external;
        bool picker;
        const char* button;
        const char* scene;   // where the press leads
        std::string folder;  // the folder the dialog opened in
        std::string notice;
    } cases[] = {
        {false, true, "Btn_PhotoFiles", "UB_FileBrowser", "", ""},
        {true, true, "Btn_PhotoFiles", "UB_ImageViewer", (DataDir() / "photo/").string(), ""},
        {true, true, "Btn_VideoFiles", "UB_ImageViewer", (DataDir() / "video/").string(), ""},
        {true, false, "Btn_PhotoFiles", "UB_FileBrowser", "", notice},
        {true, false, "Btn_VideoFiles", "UB_FileBrowser", "", ""},  // told once only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.external ? " external" : " built-in") +
                     (c.picker ? "" : ", no picker"));
        testing_support::ShellOnlyPath path;
        const fs::path args = path.bin() / "zenity.args";
        // A small shell script plays zenity: it writes its arguments to a file, one per line, and
        // prints the chosen path on standard output, where the real program puts its answer.
        // Without it the search path has no dialog at all.
        if (c.picker) {
            std::ofstream(path.bin() / "zenity")
                << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string()
                << "'\nprintf '%s\\n' '" << chosen.string() << "'\n";
            // A file written by a stream is not executable, and it could not be started as a
            // program without this.
            fs::permissions(path.bin() / "zenity", fs::perms::owner_all);
        }
        UB_Options::isUseExternalFileManager = c.external;
        // The notice is static and the empty browser scene does not take it away, so it would
        // still be there in the next row.
        TLX_FileBrowseOption::noticeOnOpen.clear();
        OpenMenu();
        // Scenes are registered with an engine, so this has to be repeated for each new one,
        // before the press that may lead there.
        Engine::Get().RegisterScene("UB_ImageViewer", [](Scene&) {});
        EXPECT_EQ(Run(std::string("click ") + c.button + "\nwait 1\n"), "");
        // The dialog is a separate process that takes real time, while the headless clock is
        // virtual. The limit is therefore on the steady clock and keeps the loop from hanging if
        // the scene never changes.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SceneManager::ActiveSceneName() == kMainMenuSceneName &&
               std::chrono::steady_clock::now() < limit)
            Engine::Get().RunFrame();
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        EXPECT_EQ(TLX_FileBrowseOption::noticeOnOpen, c.notice);
        if (!c.folder.empty()) {
            // The line break in the searched text pins the end of the argument: the dialog must
            // get the folder with its closing slash and nothing after it.
            EXPECT_NE(testing_support::ReadFile(args).find("--filename=" + c.folder + "\n"),
                      std::string::npos);
            EXPECT_EQ(TLX_FileBrowseOption::playFileName, chosen.string());
            // The viewer has to lead back to the menu, since the built-in browser was skipped on
            // the way there.
            EXPECT_EQ(UB_Options::returnSceene, kMainMenuSceneName);
        }
        runner_.reset();
        Engine::Destroy();
    }
}
