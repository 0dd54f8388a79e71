// How long the photo viewer's one scan of a 12-megapixel picture takes: the
// picture is astronaut.png scaled up to 3464 x 3464 (12.0 megapixels), as a
// camera photo of one face would be. Measured are Detect of a fresh detector
// on the full picture (each opening makes a new detector) for the Haar and
// the dlib detector, and the whole frame in which the viewer opens such a
// JPEG file: reading it, making the detector, scanning, and the texture copy.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_frames.h"
#include "build_info.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/TLX_FileBrowseOption.h"

namespace {

constexpr int kSide = 3464;  // 3464 x 3464 = 11,999,296 pixels

const char* TypeName(DetectorType type) {
    return type == DetectorType::Base_haara ? "Base_haara" : "Base_Dlib";
}

// The 12-megapixel RGB picture, made once.
const cv::Mat& Picture12MP() {
    static const cv::Mat picture = [] {
        cv::Mat bgr = cv::imread(bench::TestDataPath("astronaut.png"), cv::IMREAD_COLOR);
        cv::Mat big, rgb;
        if (bgr.empty())
            return rgb;
        cv::resize(bgr, big, cv::Size(kSide, kSide), 0, 0, cv::INTER_CUBIC);
        cv::cvtColor(big, rgb, cv::COLOR_BGR2RGB);
        return rgb;
    }();
    return picture;
}

// The viewer's scan of one opening: Detect of a freshly made detector.
void BM_PhotoScan(benchmark::State& state, DetectorType type) {
    const cv::Mat& picture = Picture12MP();
    if (picture.empty()) {
        state.SkipWithError("cannot read astronaut.png");
        return;
    }
    UB_Options::detectorType = type;
    cv::Mat buffer;
    double faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        picture.copyTo(buffer);
        UB_FaceDetector detector;
        detector.init(kSide, kSide, kSide, kSide);
        if (!detector.hasFaceFinder()) {
            state.SkipWithError("detector has no face finder (model files missing?)");
            break;
        }
        state.ResumeTiming();
        detector.Detect(buffer);
        faces += static_cast<double>(detector.facePoints.size());
    }
    // dlib's detector at its default sensitivity also marks two false faces
    // in the scaled-up picture; the count is reported, the real face required.
    state.counters["faces"] = benchmark::Counter(faces, benchmark::Counter::kAvgIterations);
    if (faces < static_cast<double>(state.iterations()))
        state.SkipWithError("the face was not found in every scan");
}

// The frame in which the headless viewer opens the 12-megapixel JPEG with
// scanning on; switching the scan on again makes the next frame open it anew.
void BM_ViewerOpeningFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const cv::Mat& picture = Picture12MP();
    if (picture.empty()) {
        state.SkipWithError("cannot read astronaut.png");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / "umbrascan-photo-bench";
    fs::create_directories(folder);
    const fs::path file = folder / "photo12mp.jpg";
    cv::Mat bgr;
    cv::cvtColor(picture, bgr, cv::COLOR_RGB2BGR);
    cv::imwrite(file.string(), bgr, {cv::IMWRITE_JPEG_QUALITY, 92});
    platform::SetDataDir(folder / "data");
    platform::SetConfigDir(folder / "config");
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
    UB_Options::init();
    tlx::FileBrowser::TLX_FileBrowseOption::playFileName = file.string();

    std::string error;
    if (!platform::Engine::Create(std::make_unique<platform::HeadlessBackend>(), {}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::Engine& engine = platform::Engine::Get();
    PhotoViewerLayout::RegisterScene(engine);
    engine.LoadScene(PhotoViewerLayout::kScene);
    engine.RunFrame();
    double faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UB_PhotoVeiwer* viewer = UB_PhotoVeiwer::me1;
        viewer->OnBtnScaneFace(true);
        state.ResumeTiming();
        engine.RunFrame();
        state.PauseTiming();
        if (viewer->UBFaceDetector)
            faces += static_cast<double>(viewer->UBFaceDetector->facePoints.size());
        state.ResumeTiming();
    }
    platform::Engine::Destroy();
    fs::remove_all(folder);
    state.counters["faces"] = benchmark::Counter(faces, benchmark::Counter::kAvgIterations);
    if (faces != static_cast<double>(state.iterations()))
        state.SkipWithError("expected the one face in every opening");
}

}  // namespace

int main(int argc, char** argv) {
    // One core, as on the phone's main thread.
    cv::setNumThreads(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("umbrascan_core", CompiledWith());
    benchmark::AddCustomContext("picture", std::to_string(kSide) + "x" + std::to_string(kSide));
    for (DetectorType type : {DetectorType::Base_haara, DetectorType::Base_Dlib}) {
        benchmark::RegisterBenchmark((std::string("BM_PhotoScan12MP/") + TypeName(type)).c_str(),
                                     BM_PhotoScan, type)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ViewerOpeningFrame12MP/Base_haara", BM_ViewerOpeningFrame)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
