// How long opening the camera screen from the main menu holds the window up,
// against a frame of the menu itself, for each detector. The headless engine
// runs the real main menu (which loads the chosen detector's models on a
// worker) and the real camera screen with a 640 x 480 picture of a face as
// its camera. Per opening: the menu's median frame just before, then from the
// camera button's press every frame until the screen has set its detector up
// and scanned a camera frame; reported are the longest of those frames, its
// excess over the menu frame (the figure to keep at 0.1 s or below), and the
// time from the press to the first scanned frame, which also holds the wait
// for the camera's first picture.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_frames.h"
#include "build_info.h"
#include "detection/CaptureProvenance.h"
#include "detection/UB_FaceDetector.h"
#include "platform/camera/camera_devices.h"
#include "platform/camera/camera_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/headless/headless_backend.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "screens/camera/UB_WebCam.h"
#include "screens/camera/WebCamLayout.h"
#include "settings/UB_Options.h"
#include "shell/UB_MainMenuScene.h"
#include "shell/UB_MainMenuUI.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One RunFrame, timed.
double TimedFrame(platform::Engine& engine) {
    const Clock::time_point start = Clock::now();
    engine.RunFrame();
    return Seconds(Clock::now() - start);
}

template <typename T>
T* Find(platform::Engine& engine) {
    platform::Scene* scene = engine.ActiveScene();
    return scene ? scene->FindComponent<T>() : nullptr;
}

void BM_CameraOpening(benchmark::State& state, DetectorType type) {
    const fs::path folder =
        fs::temp_directory_path() / ("umbrascan-camera-open-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path camera = folder / "camera.png";
    cv::Mat bgr;
    cv::cvtColor(bench::FaceFrameRgba(cv::Size(640, 480)), bgr, cv::COLOR_RGBA2BGR);
    if (bgr.empty() || !cv::imwrite(camera.string(), bgr)) {
        state.SkipWithError("cannot make the camera picture");
        return;
    }
    platform::SetDataDir(folder / "data");
    platform::SetConfigDir(folder / "config");
    platform::SetCacheDir(folder / "cache");
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
    UB_Options::init();
    UB_Options::detectorType = type;
    platform::SetCameraFile(camera);
    platform::SetCameraAccessForTests(true);
    UB_WebCam::displayFacePoints = true;

    platform::WindowConfig config;
    config.width = 540;
    config.height = 960;
    std::string error;
    if (!platform::Engine::Create(std::make_unique<platform::HeadlessBackend>(), config, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::Engine& engine = platform::Engine::Get();
    engine.RegisterScene(kMainMenuSceneName, BuildMainMenuScene);
    WebCamLayout::RegisterScene(engine);
    engine.RegisterScene("UB_FileBrowser", [](platform::Scene&) {});

    // The flat copy of the landmark model is made once, before timing, as
    // it is on a user's first start.
    UB_FaceDetector::PreloadModels(type);
    UB_FaceDetector::WaitForPreload();

    double menuFrames = 0, longest = 0, excess = 0, toScan = 0;
    bool stuck = false;
    for (auto _ : state) {
        engine.LoadScene(kMainMenuSceneName);
        engine.RunFrame();
        // A user spends more than the load's time at the menu.
        UB_FaceDetector::WaitForPreload();
        std::vector<double> menu;
        for (int i = 0; i < 31; ++i) menu.push_back(TimedFrame(engine));
        std::nth_element(menu.begin(), menu.begin() + 15, menu.end());
        const double menuFrame = menu[15];

        UB_MainMenuUI* ui = Find<UB_MainMenuUI>(engine);
        if (!ui) {
            stuck = true;
            break;
        }
        const Clock::time_point press = Clock::now();
        ui->onBtnCameraRecorder();
        double longestHere = 0;
        bool scanned = false;
        while (!scanned) {
            UB_WebCam* screen = Find<UB_WebCam>(engine);
            const bool ready = screen && screen->UBFaceDetector;
            longestHere = std::max(longestHere, TimedFrame(engine));
            // The frame after set-up that brought a camera picture scanned it.
            scanned = ready && screen->cameraSource && screen->cameraSource->DidUpdateThisFrame();
            if (Clock::now() - press > std::chrono::seconds(30)) {
                stuck = true;
                break;
            }
        }
        const double opening = Seconds(Clock::now() - press);
        state.SetIterationTime(longestHere);
        menuFrames += menuFrame;
        longest = std::max(longest, longestHere);
        excess = std::max(excess, longestHere - menuFrame);
        toScan += opening;
        if (stuck)
            break;
    }
    platform::Engine::Destroy();
    platform::SetCameraFile({});
    platform::SetCacheDir({});
    fs::remove_all(folder);
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["menu_frame_ms"] = menuFrames / n * 1000;
    state.counters["longest_open_frame_ms"] = longest * 1000;
    state.counters["excess_ms"] = excess * 1000;
    state.counters["to_first_scan_ms"] = toScan / n * 1000;
    if (stuck)
        state.SkipWithError("the camera screen did not scan a frame within 30 s");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("umbrascan_core", CompiledWith());
    for (DetectorType type : {DetectorType::Base_haara, DetectorType::Base_Dlib, DetectorType::Cat})
        benchmark::RegisterBenchmark(
            (std::string("BM_CameraOpening/") + DetectorName(type)).c_str(), BM_CameraOpening, type)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
