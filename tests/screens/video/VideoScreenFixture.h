#pragma once
// The video screen "UB_VideoPlayer" run headless on a fresh app state, opened
// for one file through the hand-over record, with the screens it returns to
// registered as empty scenes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/gui/texture.h"
#include "platform/headless/headless_backend.h"
#include "platform/runner/app_runner.h"
#include "screens/video/VideoPlayerLayout.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"
#include "support/VideoTestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace video_testing {

class VideoScreenTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        platform::SetVideoScreenOption("");
        UB_Options::init();
        UB_Options::returnSceene = "UB_FileBrowser";
    }
    void TearDown() override {
        runner_.reset();
        if (platform::Engine::HasBackend())
            platform::Engine::Destroy();
        platform::SetVideoScreenOption("");
        tlx::FileBrowser::TLX_FileBrowseOption::ResetToInitialValues();
        // Input carries over from frame to frame, across engines too: no key
        // or button stays held for the next test.
        platform::Input::BeginFrame(platform::InputState{});
        platform::Input::BeginFrame(platform::InputState{});
        AppStateTest::TearDown();
    }
    // Starts the engine (frames of `frameSeconds`, longer than a 30 fps
    // frame by default, so the capture hands out a frame every engine frame)
    // and opens the screen for `file`.
    void Open(const std::filesystem::path& file, double frameSeconds = 1.0 / 16.0, int width = 540,
              int height = 960) {
        tlx::FileBrowser::TLX_FileBrowseOption::playFileName = file.string();
        StartEngine(frameSeconds, width, height);
        platform::Engine::Get().LoadScene(VideoPlayerLayout::kScene);
        Frames(3);
    }
    void StartEngine(double frameSeconds = 1.0 / 16.0, int width = 540, int height = 960) {
        platform::WindowConfig config;
        config.width = width;
        config.height = height;
        config.dpi = 160;
        std::string error;
        ASSERT_TRUE(platform::Engine::Create(
            std::make_unique<platform::HeadlessBackend>(frameSeconds), config, error))
            << error;
        VideoPlayerLayout::RegisterScene(platform::Engine::Get());
        platform::Engine::Get().RegisterScene("UB_FileBrowser", [](platform::Scene&) {});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) platform::Engine::Get().RunFrame();
    }
    // Runs frames until `position()` goes down (the video looped); false
    // when it does not within 300 engine frames.
    template <typename Position>
    bool RunUntilWrapped(Position position) {
        int64_t last = position();
        for (int i = 0; i < 300; ++i) {
            Frames(1);
            const int64_t now = position();
            if (now < last)
                return true;
            last = now;
        }
        return false;
    }
    // Presses `key` for one frame and lets it go the next.
    void Press(platform::Key key) {
        int frame = 0;
        platform::Engine::Get().AddInputHook([&frame, key](platform::InputState& state) {
            state.keys[static_cast<int>(key)] = frame++ == 0;
        });
        Frames(2);
        platform::Engine::Get().ClearInputHooks();
    }
    std::string Run(const std::string& text) { return testing_support::RunScript(text, runner_); }
    template <typename T>
    T* Find() const {
        return platform::Engine::Get().ActiveScene()->FindComponent<T>();
    }
    tlx::MsgBox::TLX_MsgBox& Box() const {
        auto* box = Find<tlx::MsgBox::TLX_MsgBox>();
        EXPECT_NE(box, nullptr);
        return *box;
    }
    std::string ActiveScene() const { return platform::Engine::Get().ActiveSceneName(); }
    // `rgb` as a detector that has seen no frame before marks it.
    static cv::Mat FreshScan(const cv::Mat& rgb) {
        auto detector = MakeFaceDetector(rgb.rows, rgb.cols, DetectorSettingsFromOptions(false));
        cv::Mat marked = rgb.clone();
        ScanFrame(*detector, marked);
        return marked;
    }
    // The picture on screen, 8-bit R, G, B, rows top-down.
    static cv::Mat Shown(const platform::Texture2D& texture) {
        cv::Mat picture;
        platform::TextureToMat(texture, picture);
        return picture;
    }

    std::unique_ptr<platform::ScriptRunner> runner_;
};

}  // namespace video_testing
