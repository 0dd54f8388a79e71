// The camera source: camera files on the engine's clock, the demo clip when
// there is no camera, devices through the capture thread, the rates and sizes
// stated, and the errors reported.
#include "platform/camera/camera_source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/camera/camera_devices.h"
#include "platform/camera/capture_device.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/runner/app_runner.h"
#include "platform/services/paths.h"
#include "platform/services/permissions.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"

using namespace platform;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

// Every frame of the test clip as RGBA, decoded on its own.
const std::vector<cv::Mat>& ClipFrames() {
    // Decoded once per process and shared by the tests. A video that does not open gives an empty
    // list, which the check for 90 frames catches.
    static const std::vector<cv::Mat> frames = [] {
        std::vector<cv::Mat> all;
        cv::VideoCapture video(TestData("astronaut_320x240.avi").string(), cv::CAP_FFMPEG);
        for (cv::Mat bgr; video.read(bgr);) {
            // Declared inside the loop so that each stored frame gets its own buffer. Copies of a
            // cv::Mat share their pixels, so one reused picture would leave every entry showing
            // the last frame.
            cv::Mat rgba;
            cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
            all.push_back(rgba);
        }
        return all;
    }();
    return frames;
}

// Size and type are compared first because cv::norm throws when they differ. The infinity norm is
// the largest difference in any channel, so 0 means the pictures are equal to the byte.
bool SamePicture(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// A camera for a machine without one: the test hands it frames one by one.
// Frame k is BGR (k, 1, 2), so it arrives as RGBA (2, 1, k, 255).
struct FakeCamera {
    std::mutex mutex;
    // Serves both directions: the test announces frames and the device announces reads. Each side
    // therefore waits with its own condition and wakes the other with notify_all.
    std::condition_variable changed;
    int pushed = 0;     // frames made available
    int taken = 0;      // frames handed to the capture thread
    // While a read waits this is taken + 1; between reads it equals taken. Deliver and
    // WaitForReader tell from that difference whether the capture thread has come back.
    int readCalls = 0;  // reads that took a frame or are waiting for one
    int interrupts = 0;
    // Stays set, so the waiting read and the ones after it return false.
    bool fail = false;
    double grantedFps = 0;  // what the device says it gives; set before it opens
    std::vector<CaptureRequest> opened;

    // Makes one frame available and waits until the capture thread has put it
    // in its slot (it is back waiting for the next one).
    void Deliver() {
        std::unique_lock lock(mutex);
        ++pushed;
        changed.notify_all();
        // Waiting for taken alone would be too early, as the frame may not be in the slot yet.
        // After the first frame taken is 1 and readCalls is 1; the next read makes it 2, and by
        // then the thread has finished with the frame.
        changed.wait(lock, [&] { return taken == pushed && readCalls == taken + 1; });
    }
    // Waits until the capture thread waits for a frame.
    void WaitForReader() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return readCalls == taken + 1; });
    }
};

// One object per opening, with the counters kept in the shared FakeCamera. Frame numbers therefore
// run on when a source restarts, while the interruption belongs to a single opening and does not
// stop its successor.
class FakeDevice : public CaptureDevice {
  public:
    explicit FakeDevice(std::shared_ptr<FakeCamera> camera) : camera_(std::move(camera)) {}
    bool Read(cv::Mat& frame) override {
        std::unique_lock lock(camera_->mutex);
        ++camera_->readCalls;
        // Tells a waiting Deliver or WaitForReader that the thread is back, before this read goes
        // to sleep itself.
        camera_->changed.notify_all();
        camera_->changed.wait(lock, [&] {
            return interrupted_ || camera_->fail || camera_->taken < camera_->pushed;
        });
        // Checked before a frame is taken, so an interrupted device leaves a waiting frame to the
        // device opened after it.
        if (interrupted_ || camera_->fail) {
            --camera_->readCalls;  // not waiting any more
            return false;
        }
        // Counts from 1, so the first frame has k = 1 and the pixel value tells a test which frame
        // it sees.
        const int k = ++camera_->taken;
        frame.create(240, 320, CV_8UC3);
        frame.setTo(cv::Scalar(k, 1, 2));
        return true;
    }
    double FrameRate() const override { return camera_->grantedFps; }
    void Interrupt() override {
        std::lock_guard lock(camera_->mutex);
        // Set under the mutex the reader waits with, so the wake-up cannot fall between its check
        // and its sleep.
        interrupted_ = true;
        ++camera_->interrupts;
        camera_->changed.notify_all();
    }

  private:
    std::shared_ptr<FakeCamera> camera_;
    bool interrupted_ = false;
};

// Runs a CameraSource in a real engine on a headless backend with a fixed step, so time moves by
// known amounts. Tests install files or fake devices, call Initialize, run frames and compare the
// recorded events.
class CameraSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No device on this machine, and none found by accident on another.
        SetCameraDeviceDir(devices_.path());
        StartEngine(1.0 / 60.0);
    }
    void TearDown() override {
        // The engine goes first: its teardown disposes a running source, which should still find
        // the settings it was started with. The rest puts back what is set for the whole process,
        // so the next test starts clean.
        Engine::Destroy();
        SetCameraFile({});
        SetCameraDeviceDir({});
        SetAssetDir(assets_);
        ClearCaptureDevicesForTests();
        ClearCameraAccessForTests();
    }

    // Can be called again within a test for another step. The old engine and its source are gone
    // afterwards, and `source` points at the new one.
    void StartEngine(double frameSeconds) {
        Engine::Destroy();
        std::string error;
        ASSERT_TRUE(
            Engine::Create(std::make_unique<HeadlessBackend>(frameSeconds), WindowConfig{}, error))
            << error;
        Engine::Get().RegisterScene("Camera", [this](Scene& scene) {
            source = &scene.AddComponent<CameraSource>();
            source->SetRequestedWidth(320);
            source->SetRequestedHeight(240);
            source->SetRequestedFrameRate(15);
            // Notifications of every kind go into one list as text, so a test can check their
            // order and not just their number.
            source->onInitialized = [this] { events.push_back("initialized"); };
            source->onDisposed = [this] { events.push_back("disposed"); };
            source->onErrorOccurred = [this](CameraErrorCode code) {
                events.push_back(std::string("error ") + CameraErrorCodeName(code));
            };
        });
        Engine::Get().RegisterScene("Other", [](Scene&) {});
        // Builds the scene at once, so `source` can be used as soon as this returns, before any
        // frame has run.
        Engine::Get().LoadScene("Camera");
    }

    void Frame() { Engine::Get().RunFrame(); }
    void AdvanceClock(double seconds) {
        // The cast holds because StartEngine creates the engine with a HeadlessBackend.
        static_cast<HeadlessBackend&>(Engine::Get().backend()).AdvanceClock(seconds);
    }

    // Installs fake cameras at the given nodes.
    std::shared_ptr<FakeCamera> UseFakeCameras(std::vector<std::filesystem::path> nodes) {
        auto camera = std::make_shared<FakeCamera>();
        // The opener keeps its own share of the camera, so the camera outlives the test's local
        // pointer until the teardown clears the devices.
        SetCaptureDevicesForTests(std::move(nodes),
                                  [camera](const CaptureRequest& request, CameraErrorCode&) {
                                      {
                                          std::lock_guard lock(camera->mutex);
                                          camera->opened.push_back(request);
                                      }
                                      return std::make_unique<FakeDevice>(camera);
                                  });
        return camera;
    }

    // Runs the source's step without moving the engine's clock until a
    // notification comes (the capture thread reports on its own time).
    void WaitForEvent() {
        // Real time, as the capture thread does not follow the engine's clock. If nothing comes
        // within ten seconds the wait ends and the caller's check of the events fails, instead of
        // the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const size_t before = events.size();
        while (events.size() == before && std::chrono::steady_clock::now() < deadline) {
            // Called directly rather than through a frame, so the source's own timeout cannot run
            // out while the thread is working. Several notifications from one step are all
            // recorded before the loop looks again.
            source->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    TempDir devices_;
    // Read when the fixture is built, before a test can point the asset folder elsewhere, so that
    // the teardown can restore it.
    const std::filesystem::path assets_ = AssetDir();
    std::vector<std::string> events;  // outlives the engine, whose teardown still reports
    // Belongs to the scene, not to the test; do not use it after another scene is loaded.
    CameraSource* source = nullptr;
};

TEST_F(CameraSourceTest, VideoFilePlaysAtItsOwnRateOnTheEngineClockAndLoops) {
    const auto& clip = ClipFrames();
    ASSERT_EQ(clip.size(), 90u);
    // Engine steps smaller than, and not a divisor of, the clip's 1/30 s.
    for (double step : {1.0 / 60.0, 1.0 / 7.0}) {
        SCOPED_TRACE(step);
        StartEngine(step);
        events.clear();  // the last run's source was disposed with its engine
        SetCameraFile(TestData("astronaut_320x240.avi"));
        source->Initialize();
        // Initialize only begins the start; the state and the notification change with the next
        // engine frame.
        EXPECT_FALSE(source->IsInitialized());
        Frame();
        ASSERT_EQ(events, std::vector<std::string>{"initialized"});
        EXPECT_EQ(source->kind(), CameraSource::Kind::File);
        // The picture object and its pixel address are kept to check that later frames are written
        // in place, so a reference taken once stays good, also when the clip loops.
        const cv::Mat* object = &source->GetMat();
        const uchar* pixels = source->GetMat().data;
        // Clip frame 0 is on show at this moment, so the expected index is counted from here.
        const double start = Time::time();
        long shown = 0;
        // Starts at 1 because clip frame 0 has already been counted as new.
        int newFrames = 1, frames = 0;
        ASSERT_TRUE(source->DidUpdateThisFrame());
        ASSERT_TRUE(SamePicture(source->GetMat(), clip[0]));
        // Seven seconds: past the three-second clip's end twice.
        while (Time::time() - start < 7.0) {
            Frame();
            ++frames;
            // The small addition keeps a product such as 0.9999999 from being floored to the frame
            // before. With steps of 1/7 s the first indices are 4 (4.28) and 8 (8.57); with 1/60 s
            // the index moves on every second step.
            const long expected = static_cast<long>(std::floor((Time::time() - start) * 30 + 1e-6));
            ASSERT_EQ(source->DidUpdateThisFrame(), expected != shown) << Time::time();
            shown = expected;
            newFrames += source->DidUpdateThisFrame();
            // The index keeps growing past the end and wraps here: after three seconds it is 90,
            // which is clip frame 0 again.
            ASSERT_TRUE(SamePicture(source->GetMat(), clip[expected % 90])) << expected;
            ASSERT_EQ(&source->GetMat(), object);
            ASSERT_EQ(source->GetMat().data, pixels);
        }
        // Seven seconds at 30 frames a second is about 210, so the clip's end at 90 and at 180 has
        // been passed.
        EXPECT_GE(shown, 200);
        // A slow engine skips clip frames; a fast one shows every clip frame once.
        EXPECT_EQ(newFrames, step < 1.0 / 30 ? shown + 1 : frames + 1);
    }
}

TEST_F(CameraSourceTest, PictureRepeatsAtTheRequestedRateAtItsOwnSize) {
    SetCameraFile(TestData("astronaut.png"));
    source->SetRequestedFrameRate(10);  // one new frame every six engine frames
    source->Initialize();
    Frame();
    ASSERT_EQ(events, std::vector<std::string>{"initialized"});
    const cv::Mat picture = testing_support::LoadRgba("astronaut.png");
    // A reference, not a copy: drawing on it below changes the source's own picture, as a screen
    // would.
    cv::Mat& frame = source->GetMat();
    EXPECT_EQ(frame.size(), cv::Size(512, 512));  // not the requested 320 x 240
    EXPECT_EQ(frame.type(), CV_8UC4);
    EXPECT_TRUE(SamePicture(frame, picture));
    EXPECT_EQ(frame.at<cv::Vec4b>(0, 0)[3], 255);

    // What the screen draws stays until the next frame, which is clean again.
    frame.setTo(cv::Scalar(0, 255, 0, 255));
    std::vector<bool> updates;
    for (int i = 0; i < 12; ++i) {
        Frame();
        updates.push_back(source->DidUpdateThisFrame());
        // The last engine frame before the first refresh, so the drawing must still be there.
        if (i == 4) {
            EXPECT_EQ(frame.at<cv::Vec4b>(100, 100), cv::Vec4b(0, 255, 0, 255));
        }
    }
    // The refreshes come at i = 5 and i = 11, the sixth and twelfth engine frames: 60 / 10 = 6.
    EXPECT_EQ(updates, (std::vector<bool>{false, false, false, false, false, true, false, false,
                                          false, false, false, true}));
    EXPECT_TRUE(SamePicture(frame, picture));
}

TEST_F(CameraSourceTest, PauseStopsTheFileClockAndPlayGoesOnFromThere) {
    SetCameraFile(TestData("astronaut_320x240.avi"));
    source->Initialize();
    Frame();
    for (int i = 0; i < 10; ++i) Frame();  // 10/60 s: clip frame 5
    ASSERT_TRUE(SamePicture(source->GetMat(), ClipFrames()[5]));
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    // Ten seconds would be 300 clip frames; a file clock that ran on during the pause would show a
    // jump after the resume.
    AdvanceClock(10);
    for (int i = 0; i < 20; ++i) {
        Frame();
        ASSERT_FALSE(source->DidUpdateThisFrame());
    }
    EXPECT_TRUE(SamePicture(source->GetMat(), ClipFrames()[5]));
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // After one step the playing time is 11/60 s, index 5.5, still frame 5; the second step makes
    // it 12/60 s and reaches frame 6.
    Frame();
    Frame();  // 2/60 s after the resume: frame 6
    EXPECT_TRUE(source->DidUpdateThisFrame());
    EXPECT_TRUE(SamePicture(source->GetMat(), ClipFrames()[6]));
}

TEST_F(CameraSourceTest, WithoutDeviceOrFileTheDemoClipIsTheCamera) {
    LogCapture log;
    source->Initialize();
    Frame();
    ASSERT_EQ(events, std::vector<std::string>{"initialized"});
    EXPECT_EQ(source->kind(), CameraSource::Kind::Demo);
    EXPECT_EQ(source->sourcePath(), AssetDir() / "demo" / CameraSource::kDemoClip);
    EXPECT_EQ(source->GetMat().size(), cv::Size(320, 240));
    // The demo clip must open with the same picture as the test clip, so replacing one of them
    // alone breaks this check.
    EXPECT_TRUE(SamePicture(source->GetMat(), ClipFrames()[0]));
    EXPECT_TRUE(log.Contains("the demo clip"));
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(CameraSourceTest, MissingOrUnreadableCamerasAreReportedFromTheNextUpdate) {
    TempDir temp;
    testing_support::WriteFile(temp / "notes.txt", "not a picture");
    struct Case {
        std::filesystem::path file;
        std::filesystem::path assets;
        std::string expected;
    };
    // A path that does not exist is a missing device, while a file that exists but cannot be
    // decoded is UNKNOWN. The last row takes away the fallback as well, through an asset folder
    // without a demo clip.
    const std::vector<Case> cases = {
        {"/dev/video97", {}, "error CAMERA_DEVICE_NOT_EXIST"},
        {temp / "missing.avi", {}, "error CAMERA_DEVICE_NOT_EXIST"},
        {temp / "notes.txt", {}, "error UNKNOWN"},
        {{}, temp.path(), "error CAMERA_DEVICE_NOT_EXIST"},  // no device, no demo clip
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string() + c.assets.string());
        LogCapture log;
        SetCameraFile(c.file);
        SetAssetDir(c.assets.empty() ? assets_ : c.assets);
        events.clear();
        // The same source is used for each row, so a failed start must leave it able to start
        // again.
        source->Initialize();
        // Nothing is reported from inside Initialize, so a caller can finish its own set-up before
        // an error reaches it.
        EXPECT_TRUE(events.empty());
        Frame();
        EXPECT_EQ(events, std::vector<std::string>{c.expected});
        EXPECT_FALSE(source->IsInitialized());
        EXPECT_TRUE(source->GetMat().empty());
        // At error level: the screen stays dark, so the terminal says why.
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // A second frame must not report the same failure again.
        Frame();
        EXPECT_EQ(events.size(), 1u);
    }
}

TEST_F(CameraSourceTest, NotificationsOfStartFacingChangeAndDispose) {
    SetCameraFile(TestData("astronaut_320x240.avi"));
    // Disposing what never started says nothing; nor does changing its facing.
    source->Dispose();
    source->SetRequestedFrontFacing(true);
    Frame();
    EXPECT_TRUE(events.empty());

    source->Initialize();
    Frame();
    // Changing the facing of a running source restarts it: "disposed" comes within the call,
    // "initialized" with the next frame, and in between it is not playing.
    source->SetRequestedFrontFacing(false);
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "disposed"}));
    EXPECT_FALSE(source->IsPlaying());
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "disposed", "initialized"}));
    // The new start begins the clip again.
    EXPECT_TRUE(SamePicture(source->GetMat(), ClipFrames()[0]));

    // Paused before the frames are ready: initialised, but not playing.
    source->Initialize();
    source->Pause();
    Frame();
    EXPECT_TRUE(source->IsInitialized());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->DidUpdateThisFrame());

    // The start above disposed the running source first, which is the fourth event below. Of these
    // two calls only the first reports, so the list ends with a single "disposed".
    source->Dispose();
    source->Dispose();
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "disposed", "initialized",
                                                "disposed", "initialized", "disposed"}));
    EXPECT_TRUE(source->GetMat().empty());
    EXPECT_FALSE(source->IsInitialized());

    // Leaving the screen disposes a running source.
    source->Initialize();
    Frame();
    events.clear();
    Engine::Get().LoadScene("Other");
    EXPECT_EQ(events, std::vector<std::string>{"disposed"});
}

TEST_F(CameraSourceTest, DeviceFramesArriveNewestFirstThroughTheCaptureThread) {
    auto camera = UseFakeCameras({"/fake/video0", "/fake/video1"});
    source->Initialize();
    // Once the reader waits, the device is open and has given nothing, so the next engine frame is
    // sure to find no picture.
    camera->WaitForReader();
    Frame();
    EXPECT_TRUE(events.empty());  // no frame yet
    // Returns when the frame is in the slot, so the engine frame after it picks it up without any
    // sleep in the test.
    camera->Deliver();
    Frame();
    ASSERT_EQ(events, std::vector<std::string>{"initialized"});
    EXPECT_EQ(source->kind(), CameraSource::Kind::Device);
    ASSERT_EQ(camera->opened.size(), 1u);
    EXPECT_EQ(camera->opened[0].node, "/fake/video0");  // back: the first camera
    EXPECT_EQ(camera->opened[0].width, 320);
    EXPECT_EQ(camera->opened[0].height, 240);
    EXPECT_EQ(camera->opened[0].fps, 15);
    EXPECT_TRUE(source->DidUpdateThisFrame());
    const cv::Mat* object = &source->GetMat();
    const uchar* pixels = source->GetMat().data;
    EXPECT_EQ(source->GetMat().at<cv::Vec4b>(10, 10), cv::Vec4b(2, 1, 1, 255));

    Frame();
    EXPECT_FALSE(source->DidUpdateThisFrame());
    // Two frames, numbers 2 and 3, arrive between engine frames. Only the newest is shown, hence
    // the 3 in the blue channel below.
    camera->Deliver();
    camera->Deliver();
    Frame();
    EXPECT_TRUE(source->DidUpdateThisFrame());
    EXPECT_EQ(source->GetMat().at<cv::Vec4b>(0, 0), cv::Vec4b(2, 1, 3, 255));
    EXPECT_EQ(&source->GetMat(), object);
    EXPECT_EQ(source->GetMat().data, pixels);

    // Paused: frames are taken from the device but not handed on, not even
    // after the resume.
    source->Pause();
    camera->WaitForReader();
    camera->Deliver();
    Frame();
    EXPECT_FALSE(source->DidUpdateThisFrame());
    source->Play();
    Frame();
    EXPECT_FALSE(source->DidUpdateThisFrame());
    // The read begun while paused may still drop the first frame after it.
    for (int i = 0; i < 2 && !source->DidUpdateThisFrame(); ++i) {
        camera->Deliver();
        Frame();
    }
    EXPECT_TRUE(source->DidUpdateThisFrame());
    // Frame 4 was taken during the pause and must not appear. Frame 5 is the first that may, and
    // frame 6 comes if the loop had to go round again.
    EXPECT_GE(source->GetMat().at<cv::Vec4b>(0, 0)[2], 5);

    // The front camera is the second node.
    source->SetRequestedFrontFacing(true);
    // The old read is blocked waiting for a frame, so the restart has to interrupt it; the count
    // shows this happened before the call returned.
    EXPECT_EQ(camera->interrupts, 1);
    camera->Deliver();
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "disposed", "initialized"}));
    EXPECT_EQ(camera->opened.back().node, "/fake/video1");
    EXPECT_EQ(source->sourcePath(), "/fake/video1");
}

TEST_F(CameraSourceTest, TheSourceStatesTheRateOfItsFileOrTheRateTheDeviceGranted) {
    const struct {
        const char* name;
        const char* file;  // nullptr: a device that grants `granted`
        double granted;
        double expected;
    } cases[] = {
        {"a video: its own rate, not the requested 15", "astronaut_320x240.avi", 0, 30},
        {"a picture: the requested rate", "astronaut.png", 0, 15},
        {"a device: what it granted", nullptr, 24, 24},
        {"a device that does not say", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Device rows set an empty path, which removes the file of the row before; otherwise that
        // file would still be the camera.
        SetCameraFile(c.file ? TestData(c.file) : std::filesystem::path());
        std::shared_ptr<FakeCamera> camera;
        if (!c.file) {
            camera = UseFakeCameras({"/fake/video0"});
            // Set before Initialize, because the capture thread may ask for the rate as soon as
            // the device is open.
            camera->grantedFps = c.granted;
        }
        source->Initialize();
        EXPECT_EQ(source->frameRate(), 0);  // not yet initialised
        if (camera)
            camera->Deliver();
        Frame();
        ASSERT_TRUE(source->IsInitialized());
        // A device that does not say gives 0, not the requested 15, so a caller can tell an
        // unknown rate from a known one.
        EXPECT_DOUBLE_EQ(source->frameRate(), c.expected);
        source->Dispose();
        EXPECT_EQ(source->frameRate(), 0);
    }
}

TEST_F(CameraSourceTest, WithOneDeviceTheFrontCameraIsTheSameCamera) {
    auto camera = UseFakeCameras({"/fake/video0"});
    source->SetRequestedFrontFacing(true);
    source->Initialize();
    camera->Deliver();
    Frame();
    EXPECT_EQ(events, std::vector<std::string>{"initialized"});
    EXPECT_EQ(source->sourcePath(), "/fake/video0");
}

TEST_F(CameraSourceTest, TheChosenDeviceOpensAtTheRequestedSizeAndTheNextIsTheFront) {
    // The front camera is the one after the chosen, counted round: with three devices, index 2
    // leads to (2 + 1) % 3 = 0. A chosen device that is not in the list falls back to the first.
    const struct {
        std::filesystem::path chosen;
        bool front;
        std::filesystem::path expected;
    } cases[] = {
        {"", false, "/fake/video0"},
        {"/fake/video2", false, "/fake/video2"},
        {"/fake/video2", true, "/fake/video0"},  // past the last: the first again
        {"/fake/video1", true, "/fake/video2"},
        {"/fake/gone", false, "/fake/video0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.string() + (c.front ? " front" : " back"));
        // A fresh camera for each row, so its list of openings starts empty and can be checked for
        // exactly one.
        auto camera = UseFakeCameras({"/fake/video0", "/fake/video1", "/fake/video2"});
        source->SetRequestedWidth(1280);
        source->SetRequestedHeight(720);
        source->SetRequestedDevice(c.chosen);
        source->SetRequestedFrontFacing(c.front);
        source->Initialize();
        // The device is opened by the capture thread, so the list is read after that thread has
        // reached its first read. No frame is needed for the source to state its path.
        camera->WaitForReader();
        EXPECT_EQ(source->sourcePath(), c.expected);
        {
            std::lock_guard lock(camera->mutex);
            ASSERT_EQ(camera->opened.size(), 1u);
            EXPECT_EQ(camera->opened[0].node, c.expected);
            EXPECT_EQ(camera->opened[0].width, 1280);
            EXPECT_EQ(camera->opened[0].height, 720);
        }
        source->Dispose();
    }
}

TEST_F(CameraSourceTest, TheCamerasOfferedAreTheDevicesOrTheCameraFileWithTheirSizes) {
    const std::vector<FrameSize> hd = {{640, 480}, {1280, 720}, {1920, 1080}};
    const std::vector<FrameSize> small = {{320, 240}, {1280, 720}};
    const struct {
        const char* name;
        std::vector<std::filesystem::path> devices;
        std::filesystem::path file;
        std::vector<std::string> names;
        std::vector<std::vector<FrameSize>> sizes;
    } cases[] = {
        {"two devices",
         {"/fake/video0", "/fake/video2"},
         {},
         {"HD Webcam C1 (/fake/video0)", "HD Webcam C1 (/fake/video2)"},
         {hd, small}},
        {"no device", {}, {}, {}, {}},
        {"a picture file",
         {"/fake/video0"},
         TestData("astronaut.png"),
         {"astronaut.png"},
         {{{512, 512}}}},
        {"a video file",
         {},
         TestData("astronaut_320x240.avi"),
         {"astronaut_320x240.avi"},
         {{{320, 240}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseFakeCameras(c.devices);
        // Stands in for asking a real device, since the fake nodes do not exist on disk.
        SetCaptureDeviceDescriberForTests([&](const std::filesystem::path& node) {
            return CameraChoice{node, "HD Webcam C1 (" + node.string() + ")",
                                node == "/fake/video0" ? hd : small};
        });
        // A camera file replaces the devices in the offer: the picture row has a fake device
        // installed, yet just the file is listed.
        SetCameraFile(c.file);
        const auto choices = CameraChoices();
        // Fatal on a mismatch, because the loop uses the same index in the expected names and
        // sizes.
        ASSERT_EQ(choices.size(), c.names.size());
        for (size_t i = 0; i < choices.size(); ++i) {
            EXPECT_EQ(choices[i].name, c.names[i]);
            EXPECT_EQ(choices[i].sizes, c.sizes[i]);
        }
    }
}

TEST_F(CameraSourceTest, DeviceWithoutFirstFrameTimesOutOnTheEngineClock) {
    auto camera = UseFakeCameras({"/fake/video0"});
    source->Initialize();
    camera->WaitForReader();
    // Half a second short of the limit, and the frame adds just 1/60 s, so no error is due yet.
    // The next half second takes the clock past it.
    AdvanceClock(CameraSource::kTimeoutSeconds - 0.5);
    Frame();
    EXPECT_TRUE(events.empty());
    AdvanceClock(0.5);
    Frame();
    EXPECT_EQ(events, std::vector<std::string>{"error TIMEOUT"});
    EXPECT_EQ(camera->interrupts, 1);  // the capture thread was stopped
    EXPECT_FALSE(source->IsInitialized());
    // The timeout is reported once; later frames add nothing.
    Frame();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(CameraSourceTest, DeviceThatCannotOpenOrStopsGivingFramesIsReported) {
    // The opener's own code must reach the screen unchanged, so it is one the source would not
    // arrive at from the missing node.
    SetCaptureDevicesForTests({"/fake/video0"}, [](const CaptureRequest&, CameraErrorCode& error) {
        error = CameraErrorCode::CAMERA_PERMISSION_DENIED;
        return std::unique_ptr<CaptureDevice>();
    });
    source->Initialize();
    WaitForEvent();
    EXPECT_EQ(events, std::vector<std::string>{"error CAMERA_PERMISSION_DENIED"});
    EXPECT_FALSE(source->IsInitialized());

    // A camera that fails while running is gone: disposed, then the error
    // (its node no longer exists).
    events.clear();
    // Replaces the refusing opener, and shows that the same source can start again after an error.
    auto camera = UseFakeCameras({"/fake/video0"});
    source->Initialize();
    camera->Deliver();
    Frame();
    {
        std::lock_guard lock(camera->mutex);
        // Set under the mutex and followed by a wake-up, because the capture thread is already
        // asleep in Read.
        camera->fail = true;
        camera->changed.notify_all();
    }
    WaitForEvent();
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "disposed",
                                                "error CAMERA_DEVICE_NOT_EXIST"}));
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
