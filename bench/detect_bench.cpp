// Timings of our face detection against the plain dlib / OpenCV pipeline a
// user would write from the library examples, on the same frames in the same
// run. Each benchmark first checks that its detector finds exactly the one
// face of the test frame and reports the faces it found as counters.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_frames.h"
#include "build_info.h"
#include "detection/DetectorSettings.h"
#include "detection/FaceLandmarkDetector.h"
#include "detection/UB_FaceDetector.h"
#include "plain_pipeline.h"
#include "platform/services/compute_pool.h"
#include "platform/services/models.h"
#include "settings/UB_Options.h"

namespace {

constexpr const char* kCascadeFile = "haarcascade_frontalface_alt.xml";
constexpr const char* kPredictorFile = "sp_human_face_68_for_mobile.dat";
// libdlib-data's full 68-point model, timed beside the compact one.
constexpr const char* kFullPredictorFile = "shape_predictor_68_face_landmarks.dat";
// The tracker shows a face from its sixth frame on; the warm-up goes past that
// so the timed frames are the steady state of a face in view.
constexpr int kWarmUpFrames = 10;

const char* TypeName(DetectorType type) {
    return type == DetectorType::Base_haara ? "Base_haara" : "Base_Dlib";
}

std::string SizeName(cv::Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string ModelPath(const char* name) {
    return platform::FindModelFile(name).path;
}

// Runs our detector of `type` over kWarmUpFrames copies of `frame`; returns an
// empty string when every frame gave exactly one face and the last one was
// drawn, else what went wrong.
std::string WarmUp(UB_FaceDetector& detector, const cv::Mat& frame, cv::Mat& buffer) {
    if (!detector.hasFaceFinder())
        return "detector has no face finder (model files missing?)";
    for (int i = 0; i < kWarmUpFrames; ++i) {
        frame.copyTo(buffer);
        detector.Detect(buffer);
        if (detector.detectedRects.size() != 1) {
            return "frame " + std::to_string(i) + ": found " +
                   std::to_string(detector.detectedRects.size()) + " faces, expected 1";
        }
    }
    if (detector.facePoints.size() != 1)
        return "tracker shows no face after the warm-up";
    return {};
}

// Empty when both of our detectors find exactly one face in the frame of
// `size`, else the reason; checked once per size.
const std::string& FrameProblem(cv::Size size) {
    static std::map<std::pair<int, int>, std::string> problems;
    auto key = std::make_pair(size.width, size.height);
    if (auto it = problems.find(key); it != problems.end())
        return it->second;
    std::string problem;
    const cv::Mat& frame = bench::FaceFrameRgba(size);
    if (frame.empty()) {
        problem = "cannot read " + bench::TestDataPath("astronaut.png");
    } else {
        for (DetectorType type : {DetectorType::Base_haara, DetectorType::Base_Dlib}) {
            UB_Options::detectorType = type;
            UB_FaceDetector detector;
            detector.init(static_cast<float>(size.width), static_cast<float>(size.height),
                          size.height, size.width);
            cv::Mat buffer;
            if (std::string why = WarmUp(detector, frame, buffer); !why.empty()) {
                problem =
                    std::string(TypeName(type)) + " on the " + SizeName(size) + " frame: " + why;
                break;
            }
        }
    }
    return problems.emplace(key, problem).first->second;
}

bool FrameUsable(benchmark::State& state, cv::Size size) {
    const std::string& problem = FrameProblem(size);
    if (problem.empty())
        return true;
    state.SkipWithError(problem.c_str());
    return false;
}

void SetFaceCounters(benchmark::State& state, double faces, double drawn) {
    state.counters["faces"] = benchmark::Counter(faces, benchmark::Counter::kAvgIterations);
    state.counters["drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    if (faces != static_cast<double>(state.iterations()))
        state.SkipWithError("the face was lost during the run");
}

// Copying a frame into the reused buffer, which the Detect benchmarks do on
// every iteration; shown so its share of their time can be read off.
void BM_FrameCopy(benchmark::State& state, cv::Size size, int type) {
    cv::Mat source(size, type, cv::Scalar::all(77));
    cv::Mat buffer;
    for (auto _ : state) {
        source.copyTo(buffer);
        benchmark::DoNotOptimize(buffer.data);
        benchmark::ClobberMemory();
    }
}

// Our full UB_FaceDetector::Detect on a fresh copy of the RGBA frame.
void BM_Detect(benchmark::State& state, DetectorType type, cv::Size size) {
    if (!FrameUsable(state, size))
        return;
    const cv::Mat& frame = bench::FaceFrameRgba(size);
    UB_Options::detectorType = type;
    UB_FaceDetector detector;
    detector.init(static_cast<float>(size.width), static_cast<float>(size.height), size.height,
                  size.width);
    cv::Mat buffer;
    if (std::string why = WarmUp(detector, frame, buffer); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    double faces = 0, drawn = 0;
    for (auto _ : state) {
        frame.copyTo(buffer);
        detector.Detect(buffer);
        faces += static_cast<double>(detector.detectedRects.size());
        drawn += static_cast<double>(detector.facePoints.size());
    }
    SetFaceCounters(state, faces, drawn);
}

// BM_Detect with dlib's detector on a compute pool of `threads` threads.
void BM_DetectThreads(benchmark::State& state, cv::Size size, int threads) {
    platform::SetComputeThreads(threads);
    state.counters["threads"] = platform::ComputeThreads();
    BM_Detect(state, DetectorType::Base_Dlib, size);
    platform::SetComputeThreads(0);
}

// The plain pipeline on a fresh copy of the same frame in BGR order. It fits
// the full 68-point model, whose points our default predictor gives.
template <typename Pipeline>
void RunPlain(benchmark::State& state, Pipeline& pipeline, cv::Size size) {
    cv::Mat frame;
    cv::cvtColor(bench::FaceFrameRgba(size), frame, cv::COLOR_RGBA2BGR);
    cv::Mat buffer;
    frame.copyTo(buffer);
    if (int found = pipeline.Process(buffer); found != 1) {
        std::string why = "plain pipeline found " + std::to_string(found) + " faces, expected 1";
        state.SkipWithError(why.c_str());
        return;
    }
    double faces = 0;
    for (auto _ : state) {
        frame.copyTo(buffer);
        faces += pipeline.Process(buffer);
    }
    SetFaceCounters(state, faces, faces);
}

void BM_PlainPipelineDlib(benchmark::State& state, cv::Size size) {
    if (!FrameUsable(state, size))
        return;
    plain::DlibPipeline pipeline(ModelPath(kFullPredictorFile));
    RunPlain(state, pipeline, size);
}

// `minFace` 0: the smallest face our Haar search looks for at this width.
void BM_PlainPipelineHaar(benchmark::State& state, cv::Size size, int minFace) {
    if (!FrameUsable(state, size))
        return;
    if (minFace == 0)
        minFace = UB_FaceDetector::HaarMinFaceSize(
            size.width, DetectorSettingsFromOptions(false).haarMinFaceCap);
    state.counters["min_face"] = minFace;
    plain::HaarPipeline pipeline(ModelPath(kCascadeFile), ModelPath(kFullPredictorFile), minFace);
    if (!pipeline.ok()) {
        state.SkipWithError("plain pipeline cannot read the cascade");
        return;
    }
    RunPlain(state, pipeline, size);
}

// The grey 640 x 480 frame and the face dlib's detector finds in it, for the
// landmark fits.
struct FitInput {
    cv::Mat gray;
    cv::Rect face;
    std::string problem;
};

const FitInput& LandmarkFitInput() {
    static const FitInput input = [] {
        FitInput in;
        const cv::Size size(640, 480);
        if (in.problem = FrameProblem(size); !in.problem.empty())
            return in;
        cv::cvtColor(bench::FaceFrameRgba(size), in.gray, cv::COLOR_RGBA2GRAY);
        auto finder = FaceLandmarkDetector::CreateWithFrontalFaceDetector(ModelPath(kPredictorFile),
                                                                          in.problem);
        if (!finder)
            return in;
        finder->SetImage(in.gray);
        std::vector<cv::Rect> faces;
        finder->Detect(UB_Options::adjust_threshold_Base_Dlib, faces);
        if (faces.size() != 1) {
            in.problem = "dlib found " + std::to_string(faces.size()) +
                         " faces in the grey frame, expected 1";
        } else {
            in.face = faces[0];
        }
        return in;
    }();
    return input;
}

// The predictor set on the grey frame, or null after skipping the benchmark with the reason.
std::unique_ptr<FaceLandmarkDetector> MakeFitDetector(benchmark::State& state,
                                                      const FitInput& input, const char* model) {
    if (!input.problem.empty()) {
        state.SkipWithError(input.problem.c_str());
        return nullptr;
    }
    std::string error;
    auto detector = FaceLandmarkDetector::CreatePredictorOnly(ModelPath(model), error);
    if (!detector) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    detector->SetImage(input.gray);
    return detector;
}

// FaceLandmarkDetector::DetectLandmark for the one face of the grey frame.
void BM_LandmarkFit(benchmark::State& state, const char* model) {
    const FitInput& input = LandmarkFitInput();
    auto detector = MakeFitDetector(state, input, model);
    if (!detector)
        return;
    const cv::Rect2f rect(input.face);
    std::vector<cv::Point2f> points;
    double parts = 0;
    for (auto _ : state) {
        detector->DetectLandmark(rect, points);
        benchmark::DoNotOptimize(points.data());
        parts += static_cast<double>(points.size());
    }
    state.counters["points"] = benchmark::Counter(parts, benchmark::Counter::kAvgIterations);
    if (parts != 68.0 * static_cast<double>(state.iterations())) {
        state.SkipWithError("expected 68 points per fit");
        return;
    }
    // The points against dlib's own fit of the same file (deserialised by the
    // plain library): the largest difference of a coordinate, in pixels.
    plain::LandmarkFit reference(ModelPath(model));
    reference.SetImage(input.gray);
    const std::vector<double> theirs = reference.Points(input.face);
    double differs = theirs.size() == 2 * points.size() ? 0 : 1e9;
    for (size_t i = 0; differs < 1e9 && i < points.size(); ++i)
        differs = std::max({differs, std::abs(points[i].x - theirs[2 * i]),
                            std::abs(points[i].y - theirs[2 * i + 1])});
    state.counters["max_point_diff_px"] = differs;
}

// The fit as it runs inside Detect, after the face finder has pushed the
// predictor's trees out of the caches: a buffer twice the size of a large L3
// is written between fits, outside the timing.
void BM_LandmarkFitColdCache(benchmark::State& state, const char* model) {
    const FitInput& input = LandmarkFitInput();
    auto detector = MakeFitDetector(state, input, model);
    if (!detector)
        return;
    const cv::Rect2f rect(input.face);
    std::vector<cv::Point2f> points;
    std::vector<unsigned char> evict(64u << 20);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < evict.size(); i += 64) evict[i]++;
        benchmark::ClobberMemory();
        state.ResumeTiming();
        detector->DetectLandmark(rect, points);
        benchmark::DoNotOptimize(points.data());
    }
    if (points.size() != 68)
        state.SkipWithError("expected 68 points per fit");
}

// The same fit through the plain library.
void BM_PlainLandmarkFit(benchmark::State& state, const char* model) {
    const FitInput& input = LandmarkFitInput();
    if (!input.problem.empty()) {
        state.SkipWithError(input.problem.c_str());
        return;
    }
    plain::LandmarkFit fit(ModelPath(model));
    fit.SetImage(input.gray);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fit.Fit(input.face));
    }
}

// Reading the 68-point predictor: the process-wide cache is emptied and the
// only holder dropped on every iteration, so each one reads the model's flat
// copy in the cache folder again (from the page cache after the first run;
// the copy is made before the timing).
void BM_PredictorLoad(benchmark::State& state, const char* model) {
    const std::string path = ModelPath(model);
    {
        std::string error;
        FaceLandmarkDetector::CreatePredictorOnly(path, error);
    }
    for (auto _ : state) {
        FaceLandmarkDetector::ClearPredictorCache();
        std::string error;
        auto detector = FaceLandmarkDetector::CreatePredictorOnly(path, error);
        if (!detector) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    FaceLandmarkDetector::ClearPredictorCache();
}

// dlib's own deserialisation of the same file.
void BM_PlainPredictorLoad(benchmark::State& state, const char* model) {
    const std::string path = ModelPath(model);
    for (auto _ : state) {
        if (plain::LoadPredictor(path) != 68) {
            state.SkipWithError("predictor without 68 points");
            break;
        }
    }
}

void RegisterAll() {
    using benchmark::RegisterBenchmark;
    for (cv::Size size : {cv::Size(320, 240), cv::Size(640, 480)}) {
        const std::string sizeName = SizeName(size);
        RegisterBenchmark(("BM_FrameCopy/RGBA/" + sizeName).c_str(), BM_FrameCopy, size, CV_8UC4)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("BM_Detect/Base_haara/" + sizeName).c_str(), BM_Detect,
                          DetectorType::Base_haara, size)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("BM_PlainPipeline/Haar/" + sizeName).c_str(), BM_PlainPipelineHaar, size,
                          30)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("BM_PlainPipeline/HaarOurMinFace/" + sizeName).c_str(),
                          BM_PlainPipelineHaar, size, 0)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("BM_Detect/Base_Dlib/" + sizeName).c_str(), BM_Detect,
                          DetectorType::Base_Dlib, size)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("BM_PlainPipeline/Dlib/" + sizeName).c_str(), BM_PlainPipelineDlib, size)
            ->Unit(benchmark::kMillisecond);
    }
    // dlib's detector on 1, 2, 4 threads and every core.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int threads : {1, 2, 4, cores}) {
        const cv::Size size(640, 480);
        RegisterBenchmark(
            ("BM_Detect/Base_Dlib/" + SizeName(size) + "/threads:" + std::to_string(threads))
                .c_str(),
            BM_DetectThreads, size, threads)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& [name, model] :
         {std::pair{"compact", kPredictorFile}, std::pair{"full", kFullPredictorFile}}) {
        const std::string suffix = std::string("/") + name;
        RegisterBenchmark(("BM_LandmarkFit" + suffix).c_str(), BM_LandmarkFit, model)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("BM_LandmarkFit/ColdCache" + suffix).c_str(), BM_LandmarkFitColdCache,
                          model)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("BM_PlainLandmarkFit" + suffix).c_str(), BM_PlainLandmarkFit, model)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("BM_PredictorLoad" + suffix).c_str(), BM_PredictorLoad, model)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("BM_PlainPredictorLoad" + suffix).c_str(), BM_PlainPredictorLoad, model)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // One core: OpenCV's cascade search would otherwise spread over a thread
    // pool. --all_cores leaves OpenCV (ours and the plain pipeline's) its
    // threads, and the compute pool its default size.
    bool allCores = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--all_cores") {
            allCores = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    if (!allCores)
        cv::setNumThreads(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("umbrascan_core", CompiledWith());
    benchmark::AddCustomContext("plain_pipeline", plain::BuildInfo());
    benchmark::AddCustomContext("opencv_threads", std::to_string(cv::getNumThreads()));
    benchmark::AddCustomContext("compute_threads", std::to_string(platform::ComputeThreads()));
    benchmark::AddCustomContext("plain_predictor", ModelPath(kFullPredictorFile));
    benchmark::AddCustomContext("cascade", ModelPath(kCascadeFile));
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
