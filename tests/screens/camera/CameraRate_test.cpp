// The camera screen at the camera's rate: scans off the main thread that are
// skipped when they do not keep up (the newest marks, moved on by the
// tracker's prediction, on every frame) and recordings written on their own
// thread that keep every camera frame in order.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sched.h>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "detection/UB_FaceDetector.h"
#include "platform/camera/camera_devices.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/services/compute_pool.h"
#include "platform/services/paths.h"
#include "screens/camera/CameraScanner.h"
#include "screens/camera/CameraScreenFixture.h"
#include "screens/camera/FrameRecorder.h"
#include "screens/camera/RecordingFile.h"
#include "screens/camera/UB_WebCam.h"
#include "screens/camera/WebCamLayout.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TestData;

namespace {

using Clock = std::chrono::steady_clock;

// Pixels of the marks' colour (the default overlay green) in an RGB(A) or BGR frame.
int MarkPixels(const cv::Mat& frame) {
    cv::Mat colour = frame, mask;
    if (frame.channels() == 4)
        cv::cvtColor(frame, colour, cv::COLOR_RGBA2RGB);
    cv::inRange(colour, cv::Scalar(0, 200, 0), cv::Scalar(90, 255, 90), mask);
    return cv::countNonZero(mask);
}

std::vector<cv::Mat> ReadFrames(const fs::path& file) {
    std::vector<cv::Mat> frames;
    cv::VideoCapture clip(file.string());
    for (cv::Mat frame; clip.read(frame);) frames.push_back(frame.clone());
    return frames;
}

class CameraRateTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        UB_WebCam::displayFacePoints = true;
        UB_WebCam::IsFrontFacing = false;
        SetCameraFile(TestData("astronaut.png"));
        UB_Options::init();
    }
    void TearDown() override {
        camera_scanner_testing::HoldScans(false);
        camera_scanner_testing::PaceAsRealClock(false);
        runner_.reset();
        if (Engine::HasBackend())
            Engine::Destroy();
        SetCameraFile({});
        AppStateTest::TearDown();
    }
    void Open() { camera_testing::OpenCameraScreen(); }
    UB_WebCam& Screen() { return *Engine::Get().ActiveScene()->FindComponent<UB_WebCam>(); }
    std::string Run(const std::string& text) { return testing_support::RunScript(text, runner_); }

    std::unique_ptr<ScriptRunner> runner_;
};

}  // namespace

TEST_F(CameraRateTest, AScanSlowerThanTheCameraSkipsScansNeverRecordedFrames) {
    // Paced as a window is: the screen does not wait for a scan longer than
    // half a camera frame. Scans are held: the first one is let through, the
    // one after it never ends while recording.
    camera_scanner_testing::PaceAsRealClock(true);
    camera_scanner_testing::HoldScans(true);
    Open();
    camera_scanner_testing::ReleaseScans(1);
    const auto limit = Clock::now() + std::chrono::seconds(30);
    // Until the first scan's marks are in and the next scan is held.
    auto waiting = [&] {
        const CameraScanner* scanner = Screen().scanner();
        return !scanner || scanner->marks().frame < 0 || scanner->scansStarted() < 2;
    };
    while (waiting() && Clock::now() < limit) Engine::Get().RunFrame();
    ASSERT_NE(Screen().scanner(), nullptr);
    ASSERT_GE(Screen().scanner()->marks().frame, 0) << "the first scan did not end";
    ASSERT_EQ(Screen().scanner()->marks().trackedRects.size(), 1u);

    ASSERT_EQ(Run("click Btn_MakeVideoFace\nwait-seconds 2\nclick Btn_StopVideo\nwait 2\n"
                  "expect-visible Btn_MakeVideo\n"),
              "");
    const CameraRateStats& stats = Screen().recordingStats();
    EXPECT_NEAR(stats.captured(), 30, 2);  // two seconds of the picture at 15 a second
    EXPECT_EQ(stats.scanned(), 0);
    EXPECT_EQ(stats.recorded(), stats.captured());
    std::vector<fs::path> videos;
    for (const auto& entry : fs::directory_iterator(DataDir() / "video"))
        if (entry.path().extension() == ".avi")
            videos.push_back(entry.path());
    ASSERT_EQ(videos.size(), 1u);
    const std::vector<cv::Mat> frames = ReadFrames(videos[0]);
    EXPECT_EQ(static_cast<long>(frames.size()), stats.captured());
    // Every frame carries the marks of the one scan that ended; the picture
    // itself has none of their colour.
    EXPECT_EQ(MarkPixels(testing_support::LoadRgba("astronaut.png")), 0);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_GT(MarkPixels(frames[i]), 200) << i;
}

TEST_F(CameraRateTest, OnAVirtualClockEveryFrameIsScannedAndShowsItsOwnMarks) {
    Open();
    ASSERT_EQ(Run("wait 3\nclick Btn_MakeVideoFace\nwait-seconds 1\nclick Btn_StopVideo\n"
                  "wait 2\n"),
              "");
    const CameraRateStats& stats = Screen().recordingStats();
    EXPECT_GT(stats.captured(), 10);
    EXPECT_EQ(stats.scanned(), stats.captured());
    EXPECT_EQ(stats.recorded(), stats.captured());
}

TEST(CameraScanner, MarksOnLaterFramesMoveOnWithTheTrackersPrediction) {
    UB_Options::detectorType = DetectorType::Base_haara;
    const cv::Mat picture = testing_support::LoadRgba("astronaut.png");
    const cv::Size size(640, 512);
    UB_FaceDetector detector;
    detector.init(size.width, size.height, size.height, size.width);
    ASSERT_TRUE(detector.hasFaceFinder());
    // The face 40 px further right ten camera frames later: 4 px a frame.
    auto placed = [&](int x) {
        cv::Mat frame(size, CV_8UC4, cv::Scalar(128, 128, 128, 255));
        picture.copyTo(frame(cv::Rect(x, 0, picture.cols, picture.rows)));
        return frame;
    };
    CameraScanner scanner(detector);
    scanner.Offer(placed(20), 100, -1);
    scanner.Offer(placed(60), 110, -1);
    EXPECT_EQ(scanner.scansStarted(), 2);
    const CameraMarks& seen = scanner.marks();
    ASSERT_EQ(seen.trackedRects.size(), 1u);
    ASSERT_EQ(seen.facePoints.size(), 1u);
    const cv::Point2f motion = seen.motion.at(0);
    EXPECT_GT(motion.x, 2.0f);
    EXPECT_NEAR(motion.y, 0.0f, 1.0f);

    const struct {
        long frame;
        long framesOn;  // frames the marks are moved on for
    } cases[] = {{110, 0}, {105, 0}, {115, 5}, {200, CameraScanner::kMaxPredictedFrames}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const CameraMarks marks = scanner.MarksFor(c.frame);
        const cv::Point2f shift = motion * static_cast<float>(c.framesOn);
        EXPECT_EQ(marks.trackedRects[0].x, seen.trackedRects[0].x + cvRound(shift.x));
        EXPECT_EQ(marks.trackedRects[0].width, seen.trackedRects[0].width);
        EXPECT_FLOAT_EQ(marks.facePoints[0][30].x, seen.facePoints[0][30].x + shift.x);
        EXPECT_FLOAT_EQ(marks.facePoints[0][30].y, seen.facePoints[0][30].y + shift.y);
    }
}

TEST_F(CameraRateTest, TheRecorderWritesEveryFrameInOrder) {
    fs::create_directories(DataDir());
    const std::string path = (DataDir() / "order.avi").string();
    RecordingFile file;
    std::string error;
    ASSERT_TRUE(file.Begin(path, error)) << error;
    FrameRecorder recorder;
    const cv::Size size(64, 48);
    ASSERT_TRUE(recorder.Open(file, 30, size, error)) << error;
    // Far more frames than the queue holds, each a grey level of its own;
    // the last few at another size, as after a camera switch.
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        const cv::Size frameSize = i < count - 5 ? size : cv::Size(32, 24);
        recorder.Push(cv::Mat(frameSize, CV_8UC4, cv::Scalar(i * 6, i * 6, i * 6, 255)), {});
    }
    recorder.Close();
    EXPECT_FALSE(recorder.TakeFailure(error));
    std::string final = path;
    ASSERT_TRUE(file.Commit(0, final, error)) << error;
    const std::vector<cv::Mat> frames = ReadFrames(final);
    ASSERT_EQ(frames.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(frames[i].size(), size);
        EXPECT_NEAR(cv::mean(frames[i])[0], i * 6, 3) << i;
    }
}

TEST(ComputePool, IsSizedToTheCoresTheProcessMayRunOn) {
    if (std::getenv("UMBRASCAN_THREADS"))
        GTEST_SKIP() << "UMBRASCAN_THREADS sets the size";
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int threads = platform::ComputeThreads();
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(threads, 1);
}

TEST(CameraScanner, FramesOfferedDuringAScanLeaveTheNewestForTheNextScan) {
    UB_Options::detectorType = DetectorType::Base_haara;
    const cv::Mat frame = testing_support::LoadRgba("astronaut.png");
    UB_FaceDetector detector;
    detector.init(frame.cols, frame.rows, frame.rows, frame.cols);
    ASSERT_TRUE(detector.hasFaceFinder());
    camera_scanner_testing::HoldScans(true);
    {
        CameraScanner scanner(detector);
        for (long index = 1; index <= 4; ++index) scanner.Offer(frame, index, 0);
        EXPECT_EQ(scanner.scansStarted(), 1);
        EXPECT_EQ(scanner.marks().frame, -1);
        camera_scanner_testing::ReleaseScans(2);
        scanner.Wait();
        // Frames 2 and 3 were never scanned.
        EXPECT_EQ(scanner.scansStarted(), 2);
        EXPECT_EQ(scanner.marks().frame, 4);
        EXPECT_EQ(scanner.marks().trackedRects.size(), 1u);
    }
    camera_scanner_testing::HoldScans(false);
}
