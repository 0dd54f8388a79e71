// How long the photo viewer's one scan of a 12-megapixel picture takes: the
// picture is astronaut.png scaled up to 3464 x 3464 (12.0 megapixels), as a
// camera photo of one face would be. Measured are Detect of a fresh detector
// on the full picture (each opening makes a new detector) for the Haar and
// the dlib detector on one core, and the headless viewer opening such a JPEG
// file with every core (the viewer reads and scans on its worker, the
// detector's work on the compute pool, OpenCV's loops on as many threads):
// the longest frame meanwhile, the time until the picture is shown and the
// time until its marks are.
#include <algorithm>
#include <chrono>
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
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/services/compute_pool.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/TLX_ImageReader.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"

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

// The headless viewer opens the 12-megapixel JPEG with scanning on (switching
// the scan on again opens it anew), frames running meanwhile as fast as they
// go. Timed per opening: until the frame that shows the picture, until the
// frame that shows the marks (the iteration's time), and the longest frame.
void BM_ViewerOpening(benchmark::State& state, DetectorType type) {
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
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
    UB_Options::detectorType = type;
    // As the main menu does before a scanning screen opens.
    UB_FaceDetector::PreloadModels(type);
    UB_FaceDetector::WaitForPreload();
    tlx::FileBrowser::TLX_FileBrowseOption::playFileName = file.string();
    cv::setNumThreads(platform::ComputeThreads());

    std::string error;
    if (!platform::Engine::Create(std::make_unique<platform::HeadlessBackend>(), {}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::Engine& engine = platform::Engine::Get();
    PhotoViewerLayout::RegisterScene(engine);
    engine.LoadScene(PhotoViewerLayout::kScene);
    engine.RunFrame();
    double faces = 0, longest = 0, toPicture = 0, toMarks = 0;
    bool stuck = false;
    for (auto _ : state) {
        UB_PhotoVeiwer* viewer = UB_PhotoVeiwer::me1;
        // The opening under way is finished first.
        while (viewer->busy()) engine.RunFrame();
        viewer->OnBtnScaneFace(true);
        const Clock::time_point start = Clock::now();
        double longestHere = 0, pictureHere = -1;
        while (!viewer->scanned()) {
            const Clock::time_point frameStart = Clock::now();
            engine.RunFrame();
            const Clock::time_point frameEnd = Clock::now();
            longestHere =
                std::max(longestHere, std::chrono::duration<double>(frameEnd - frameStart).count());
            if (pictureHere < 0 && viewer->curVeiwer->isOpen() && !viewer->isNeadUpdateTexture)
                pictureHere = std::chrono::duration<double>(frameEnd - start).count();
            if (frameEnd - start > std::chrono::seconds(60)) {
                stuck = true;
                break;
            }
        }
        const double marks = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(marks);
        longest = std::max(longest, longestHere);
        toPicture += pictureHere;
        toMarks += marks;
        if (viewer->UBFaceDetector)
            faces += static_cast<double>(viewer->UBFaceDetector->facePoints.size());
        if (stuck)
            break;
    }
    platform::Engine::Destroy();
    cv::setNumThreads(0);
    fs::remove_all(folder);
    const double n = static_cast<double>(state.iterations());
    state.counters["faces"] = faces / n;
    state.counters["longest_frame_ms"] = longest * 1000;
    state.counters["picture_ms"] = toPicture / n * 1000;
    state.counters["marks_ms"] = toMarks / n * 1000;
    state.counters["threads"] = platform::ComputeThreads();
    if (stuck)
        state.SkipWithError("the scan did not end within 60 s");
    else if (faces < n)
        state.SkipWithError("the face was not found in every opening");
}

}  // namespace

int main(int argc, char** argv) {
    // The scans alone on one core; the viewer's openings set every core.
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
    for (DetectorType type : {DetectorType::Base_haara, DetectorType::Base_Dlib}) {
        benchmark::RegisterBenchmark(
            (std::string("BM_ViewerOpening12MP/") + TypeName(type)).c_str(), BM_ViewerOpening, type)
            ->Iterations(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
