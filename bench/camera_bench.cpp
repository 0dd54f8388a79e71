// The camera screen's work per new camera frame at 640 x 480 with the default
// detector (Haar): the scan, the Motion-JPEG encoding of a recording with
// marks, the copy into the shown texture, and all three together as the
// screen does them. Frames per second on one core follow from the last.
// An HD camera's frame (1280 x 720) with dlib, recording with marks, is the
// same work at that size with dlib's detector on the compute pool
// ($UMBRASCAN_THREADS or the cores). BM_Stage/NAME/HEIGHT splits a dlib
// frame's work at 640 x 480 and 1280 x 720 into its stages: the camera
// frame's JPEG decode into RGBA, the RGB picture dlib reads, dlib's scan, the
// 68-point fit of the face, drawing the marks, the texture copy, and the
// recorder's conversion, Motion-JPEG encoding and write.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench_frames.h"
#include "build_info.h"
#include "detection/UB_FaceDetector.h"
#include "platform/camera/capture_device.h"
#include "platform/gui/texture.h"
#include "settings/UB_Options.h"

namespace {

const cv::Size kSize(640, 480);
const cv::Size kHdSize(1280, 720);

std::string TemporaryAvi() {
    return (std::filesystem::temp_directory_path() /
            ("umbrascan_camera_bench_" + std::to_string(::getpid()) + ".avi"))
        .string();
}

struct Recording {
    cv::VideoWriter writer;
    cv::Mat bgr;
    std::string path = TemporaryAvi();
    explicit Recording(cv::Size size = kSize) {
        writer.open(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, size, true);
    }
    ~Recording() {
        writer.release();
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    void Write(const cv::Mat& rgba) {
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
        writer.write(bgr);
    }
};

bool PrepareDetector(UB_FaceDetector& detector, benchmark::State& state,
                     DetectorType type = DetectorType::Base_haara, cv::Size size = kSize) {
    UB_Options::detectorType = type;
    detector.init(static_cast<float>(size.width), static_cast<float>(size.height), size.height,
                  size.width);
    if (!detector.hasFaceFinder() || bench::FaceFrameRgba(size).empty()) {
        state.SkipWithError("the detector's model or the test picture is missing");
        return false;
    }
    return true;
}

void BM_CameraScan(benchmark::State& state) {
    UB_FaceDetector detector;
    if (!PrepareDetector(detector, state))
        return;
    cv::Mat frame;
    for (auto _ : state) {
        bench::FaceFrameRgba(kSize).copyTo(frame);
        detector.Detect(frame);
    }
    state.counters["faces"] = static_cast<double>(detector.facePoints.size());
}

void BM_RecordingEncode(benchmark::State& state) {
    Recording recording;
    if (!recording.writer.isOpened()) {
        state.SkipWithError("the Motion-JPEG writer does not open");
        return;
    }
    const cv::Mat& frame = bench::FaceFrameRgba(kSize);
    for (auto _ : state) recording.Write(frame);
}

void BM_ShowFrame(benchmark::State& state) {
    platform::Texture2D texture(kSize.width, kSize.height);
    const cv::Mat& frame = bench::FaceFrameRgba(kSize);
    for (auto _ : state) platform::MatToTexture(frame, texture);
}

// A new camera frame on the screen while recording with marks.
void BM_CameraFrameRecordingWithMarks(benchmark::State& state) {
    UB_FaceDetector detector;
    if (!PrepareDetector(detector, state))
        return;
    Recording recording;
    platform::Texture2D texture(kSize.width, kSize.height);
    cv::Mat frame;
    for (auto _ : state) {
        bench::FaceFrameRgba(kSize).copyTo(frame);
        detector.Detect(frame);
        recording.Write(frame);
        platform::MatToTexture(frame, texture);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// An HD camera's new frame with dlib while recording with marks: the scan
// (with the 68 points), the marks drawn on it and its Motion-JPEG frame.
void BM_HdCameraFrameDlibRecordingWithMarks(benchmark::State& state) {
    UB_FaceDetector detector;
    if (!PrepareDetector(detector, state, DetectorType::Base_Dlib, kHdSize))
        return;
    Recording recording(kHdSize);
    if (!recording.writer.isOpened()) {
        state.SkipWithError("the Motion-JPEG writer does not open");
        return;
    }
    cv::Mat frame;
    for (auto _ : state) {
        bench::FaceFrameRgba(kHdSize).copyTo(frame);
        detector.Detect(frame);
        recording.Write(frame);
    }
    state.counters["faces"] = static_cast<double>(detector.facePoints.size());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

enum class Stage { Capture, RgbPicture, Scan, Landmarks, Draw, Texture, Record };

void BM_Stage(benchmark::State& state, Stage stage) {
    const cv::Size size = state.range(0) == kHdSize.height ? kHdSize : kSize;
    const cv::Mat& face = bench::FaceFrameRgba(size);
    UB_FaceDetector detector;
    if (!PrepareDetector(detector, state, DetectorType::Base_Dlib, size))
        return;
    cv::Mat frame = face.clone(), scratch;
    detector.Detect(frame);  // the tracked face and its points
    if (detector.trackedRects.empty()) {
        state.SkipWithError("no face found in the test frame");
        return;
    }
    const cv::Rect2f box(detector.trackedRects[0]);
    std::vector<uchar> jpeg;
    cv::Mat bgr;
    cv::cvtColor(face, bgr, cv::COLOR_RGBA2BGR);
    cv::imencode(".jpg", bgr, jpeg);
    platform::Texture2D texture(size.width, size.height);
    Recording recording(size);
    std::vector<cv::Point2f> points;
    for (auto _ : state) {
        switch (stage) {
            case Stage::Capture:
                platform::ToRgbaFrame(cv::imdecode(jpeg, cv::IMREAD_COLOR), scratch);
                break;
            case Stage::RgbPicture:
                cv::cvtColor(face, scratch, cv::COLOR_RGBA2RGB);
                break;
            case Stage::Scan:
                face.copyTo(frame);
                detector.Detect(frame);
                break;
            case Stage::Landmarks:
                detector.faceLandmarkDetector->DetectLandmark(box, points);
                break;
            case Stage::Draw:
                detector.DrawMarks(frame, detector.detectedRects, detector.trackedRects,
                                   detector.facePoints);
                break;
            case Stage::Texture:
                platform::MatToTexture(face, texture);
                break;
            case Stage::Record:
                recording.Write(face);
                break;
        }
    }
}

#define STAGE(name)                                \
    BENCHMARK_CAPTURE(BM_Stage, name, Stage::name) \
        ->Arg(480)                                 \
        ->Arg(720)                                 \
        ->Unit(benchmark::kMillisecond)            \
        ->UseRealTime()
STAGE(Capture);
STAGE(RgbPicture);
STAGE(Scan);
STAGE(Landmarks);
STAGE(Draw);
STAGE(Texture);
STAGE(Record);
#undef STAGE

BENCHMARK(BM_CameraScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraFrameRecordingWithMarks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HdCameraFrameDlibRecordingWithMarks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // One core, as the camera screen's frame step runs on the main thread.
    cv::setNumThreads(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("umbrascan_core", CompiledWith());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
