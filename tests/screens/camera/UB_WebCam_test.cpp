// The camera screen driven headless with a picture file as the camera: what
// shows, scanning, pausing, switching, the layout, photos and recordings.
#include "screens/camera/UB_WebCam.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "detection/UB_FaceDetector.h"
#include "platform/camera/camera_devices.h"
#include "platform/camera/capture_device.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/services/paths.h"
#include "platform/services/whole_file.h"
#include "platform/ui/panel.h"
#include "platform/video/avi_rate.h"
#include "screens/camera/CameraScreenFixture.h"
#include "screens/camera/WebCamLayout.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"
#include "support/TmpfsMount.h"
#include "support/VideoTestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace fs = std::filesystem;
using namespace platform;
using platform::AviFrameRate;
using platform::ReadAviFrameRate;
using testing_support::TestData;

namespace {

// Fixture for the camera screen with a picture file as the camera. Each test builds its own engine
// through Open, drives the screen with script lines through Run, and checks the component that
// Screen finds and the files that Files lists in the data folder.
class WebCamTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        // Both flags are static, so they outlive the scene and the engine; without this reset a
        // test that switches scanning off or turns the camera round would change the tests after
        // it.
        UB_WebCam::displayFacePoints = true;
        UB_WebCam::IsFrontFacing = false;
        // The screen picks its camera up when it opens, so a test that wants another one calls
        // SetCameraFile again before Open.
        SetCameraFile(TestData("astronaut.png"));
        UB_Options::init();
    }
    void TearDown() override {
        // The runner goes before the engine it drove; the tests that open the screen several times
        // keep the same order.
        runner_.reset();
        // A test may have destroyed its engine already, or failed before one was made, so the
        // backend is asked for first.
        if (Engine::HasBackend())
            Engine::Destroy();
        // These two settings live outside the engine: the empty path takes the picture file away,
        // and the next call lifts the permission answer that some tests force.
        SetCameraFile({});
        ClearCameraAccessForTests();
        AppStateTest::TearDown();
    }
    // Opens the screen and runs five frames, enough for the picture camera to start and for a
    // first scan. The default size is portrait.
    void Open(int width = 540, int height = 960) {
        camera_testing::OpenCameraScreen(width, height);
        // A failed ASSERT in the helper only leaves the helper, so the failure is asked for here;
        // otherwise frames would be run on an engine that was not created.
        if (HasFatalFailure())
            return;
        Frames(5);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().RunFrame();
    }
    // Runs script lines against the running engine and returns an empty text when all of them
    // passed, which is why callers compare with "". In these scripts "wait" counts frames and
    // "wait-seconds" counts time. The runner is kept in the fixture between calls and has to be
    // reset before the engine is replaced.
    std::string Run(const std::string& text) { return testing_support::RunScript(text, runner_); }
    // Looks the component up afresh at each call, so it also fits a scene that was loaded again.
    // Call it only while the camera scene is active: the check records a failure but does not stop
    // the dereference, and a reference kept from before ends with its scene.
    UB_WebCam& Screen() {
        auto* screen = Engine::Get().ActiveScene()->FindComponent<UB_WebCam>();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Lists what a folder below the data folder holds, temporary files included. With the error
    // code passed in, a folder that does not exist gives an empty list instead of an exception.
    std::vector<fs::path> Files(const std::string& folder) {
        std::vector<fs::path> files;
        std::error_code ec;
        // A recording's provenance sidecar goes with it, not counted apart.
        for (const auto& entry : fs::directory_iterator(DataDir() / folder, ec))
            if (entry.path().extension() != ".xmp")
                files.push_back(entry.path());
        // Directory order is unspecified. Sorting by name gives a fixed order, and the photo test
        // relies on it to find the earlier photo first.
        std::sort(files.begin(), files.end());
        return files;
    }

    // The recording ended by itself: the screen is back to its buttons, the
    // box names `reason`, and the video folder holds nothing.
    void ExpectRecordingStoppedFor(const std::string& reason) {
        EXPECT_FALSE(Screen().isRecordVideo);
        EXPECT_EQ(Run("expect-visible Btn_MakeVideo\nexpect-hidden Panel_Recording\n"), "");
        auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
        EXPECT_EQ(box->msgText, "The recording was stopped and not saved: " + reason);
        // Files also counts temporary names, so an empty list shows that the half-written
        // recording was removed as well, not just that no finished one appeared.
        EXPECT_EQ(Files("video"), std::vector<fs::path>{});
    }

    std::unique_ptr<ScriptRunner> runner_;
};

}  // namespace

TEST_F(WebCamTest, FirstEntryShowsTheLivePictureWithScanningOn) {
    Open();
    UB_WebCam& screen = Screen();
    ASSERT_TRUE(screen.isInit);
    ASSERT_TRUE(screen.texture);
    EXPECT_GT(screen.width, 0);
    // Each pair of buttons shares one state: the button shown is the one for the change that is
    // possible now, so Btn_NoScaneFace on screen means that scanning is on.
    EXPECT_EQ(Run("expect-visible Btn_NoScaneFace\nexpect-hidden Btn_ScaneFace\n"
                  "expect-visible Btn_Pause\nexpect-hidden Btn_Play\n"
                  "expect-visible Btn_MakePhoto\nexpect-visible Btn_MakePhotoFace\n"
                  "expect-visible Btn_MakeVideo\nexpect-visible Btn_MakeVideoFace\n"
                  "expect-hidden Btn_StopVideo\nexpect-visible Btn_PhotoFiles\n"
                  "expect-visible Btn_VideoFiles\nexpect-visible Btn_Back\n"
                  "expect-visible Btn_ChangeCamera\n"),
              "");
    // The portrait screen is filled across: half-height from the picture's width.
    const float expected = screen.width * 960.0f / 540.0f / 2;
    // The orthographic size is half the visible height. For a picture 512 wide on the 540 x 960
    // screen that is 512 * 960 / 540 / 2, about 455.1.
    EXPECT_FLOAT_EQ(Engine::Get().ActiveScene()->camera().orthographicSize, expected);
    ASSERT_NE(screen.UBFaceDetector, nullptr);
    // The face in the picture must have been found within the frames that Open ran.
    EXPECT_FALSE(screen.UBFaceDetector->trackedRects.empty());
}

TEST_F(WebCamTest, ScanningOffHidesTheCaptureWithMarksAndShowsThePlainPicture) {
    Open();
    EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 3\nexpect-visible Btn_ScaneFace\n"
                  "expect-hidden Btn_MakePhotoFace\nexpect-hidden Btn_MakeVideoFace\n"),
              "");
    EXPECT_FALSE(UB_WebCam::displayFacePoints);
    // The shown picture is the camera's, unmarked.
    cv::Mat shown, camera = testing_support::LoadRgba("astronaut.png");
    TextureToMat(*Screen().texture, shown);
    // NORM_INF is the largest difference of any single channel value, so 0 means that every pixel
    // is equal; one pixel of a mark left in the texture would fail it.
    EXPECT_EQ(cv::norm(shown, camera, cv::NORM_INF), 0);
}

TEST_F(WebCamTest, PhotosWithAndWithoutMarks) {
    Open();
    // The plain photo is taken first and the marked one second. The frames between the clicks let
    // the first request be served before the next one is made.
    EXPECT_EQ(Run("click Btn_MakePhoto\nwait 3\nclick Btn_MakePhotoFace\nwait 3\n"), "");
    auto photos = Files("photo");
    ASSERT_EQ(photos.size(), 2u);
    cv::Mat camera = cv::imread(TestData("astronaut.png").string(), cv::IMREAD_COLOR);
    // Read unchanged to keep the alpha channel; the colour mode would drop it and hide whether the
    // photo was written with four channels.
    cv::Mat first = cv::imread(photos[0].string(), cv::IMREAD_UNCHANGED);
    cv::Mat second = cv::imread(photos[1].string(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(first.channels(), 4);
    cv::Mat cameraBgra;
    // cv::norm needs both pictures to have the same type, so the three-channel camera picture gets
    // an opaque alpha channel before it is compared with the photos.
    cv::cvtColor(camera, cameraBgra, cv::COLOR_BGR2BGRA);
    // True colours; the plain one is the camera picture, the other has marks.
    EXPECT_EQ(cv::norm(first, cameraBgra, cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(second, cameraBgra, cv::NORM_L1), 0);
    EXPECT_EQ(photos[0].extension(), ".png");
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // name begins with the prefix.
    EXPECT_EQ(photos[0].filename().string().rfind("Umbrascan_", 0), 0u);
    for (const auto& p : photos) EXPECT_EQ(p.string().find(".part"), std::string::npos);
}

TEST_F(WebCamTest, PhotosAndRecordingsSayHowTheyWereMade) {
    Open();
    EXPECT_EQ(Run("wait-seconds 0.5\nclick Btn_MakePhotoFace\nwait 3\nclick Btn_MakeVideoFace\n"
                  "wait 2\nwait-seconds 0.5\nclick Btn_StopVideo\nwait 2\n"),
              "");
    const auto photos = Files("photo"), videos = Files("video");
    ASSERT_EQ(photos.size(), 1u);
    ASSERT_EQ(videos.size(), 1u);
    // A recording carries its provenance in a sidecar named after the whole file name, such as
    // "x.avi.xmp". Files leaves it out, so it is looked for by itself.
    EXPECT_TRUE(fs::is_regular_file(videos[0].string() + ".xmp"));
    const auto photo = tlx::FileBrowser::CheckProvenance(photos[0].string());
    const auto video = tlx::FileBrowser::CheckProvenance(videos[0].string());
    ASSERT_TRUE(photo);
    ASSERT_TRUE(video);
    // Photo and recording must tell the same story, although one is a single picture and the other
    // a clip with a sidecar.
    for (const auto* report : {&*photo, &*video}) {
        const auto& p = report->provenance;
        EXPECT_EQ(p.app, "Umbrascan");
        EXPECT_EQ(p.camera, TestData("astronaut.png").string());
        EXPECT_EQ(p.detector, "haar");
        EXPECT_TRUE(p.marksDrawn);
        // Twenty characters is the length of a UTC time to the second, as in 2026-12-25T03:42:50Z.
        EXPECT_EQ(p.captured.size(), 20u) << p.captured;
        ASSERT_FALSE(p.faces.empty());
        EXPECT_GT(p.faces[0].width, 0);
        EXPECT_FALSE(report->modified);
    }
    // The hash is taken over decoded pixels, not over the file's bytes, so reading the photo back
    // unchanged, alpha included, must give the same value.
    EXPECT_EQ(photo->provenance.pixelHash,
              tlx::FileBrowser::PixelHash(cv::imread(photos[0].string(), cv::IMREAD_UNCHANGED)));
    // A recording has no pixel hash; the field stays empty instead of holding the hash of one
    // frame.
    EXPECT_TRUE(video->provenance.pixelHash.empty());
}

TEST_F(WebCamTest, PausingHoldsBackPhotosUntilResumed) {
    Open();
    // The click on the photo button while paused only sets the request. Ten frames later nothing
    // has been written and isSavePhoto is still set, because no new camera frame has come to serve
    // it.
    EXPECT_EQ(Run("click Btn_Pause\nwait 2\nexpect-visible Btn_Play\nclick Btn_MakePhoto\n"
                  "wait 10\n"),
              "");
    EXPECT_TRUE(Files("photo").empty());
    EXPECT_TRUE(Screen().isSavePhoto);
    // Recording is refused while paused.
    EXPECT_EQ(Run("click Btn_MakeVideo\nwait 2\nexpect-hidden Btn_StopVideo\n"), "");
    EXPECT_FALSE(Screen().isRecordVideo);
    // Resuming serves the waiting request exactly once: five frames later there is one photo, not
    // one for each frame.
    EXPECT_EQ(Run("click Btn_Play\nwait 5\n"), "");
    EXPECT_EQ(Files("photo").size(), 1u);
}

TEST_F(WebCamTest, ARecordingHasOneFrameForEachCameraFrameAtTheCamerasRate) {
    Open();
    // The picture camera delivers 15 frames a second (the options' rate) to a
    // screen drawing 60: the file plays at 15, one frame per camera frame.
    EXPECT_EQ(
        Run("wait-seconds 1.2\nclick Btn_MakeVideoFace\nwait 2\nexpect-visible Btn_StopVideo\n"
            "expect-hidden Btn_MakePhoto\nexpect-hidden Btn_PhotoFiles\n"
            "wait-seconds 2\nclick Btn_StopVideo\nwait 2\nexpect-visible Btn_MakeVideo\n"),
        "");
    // The 1.2 seconds before the click give the screen time to measure the rate at which frames
    // arrive; the recording then takes the measured rate for its header.
    EXPECT_NEAR(Screen().cameraFrameRate(), 15, 0.5);
    auto videos = Files("video");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].extension(), ".avi");
    cv::VideoCapture clip(videos[0].string());
    ASSERT_TRUE(clip.isOpened());
    EXPECT_EQ(static_cast<int>(clip.get(cv::CAP_PROP_FOURCC)),
              cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
    EXPECT_EQ(static_cast<int>(clip.get(cv::CAP_PROP_FRAME_WIDTH)),
              static_cast<int>(Screen().width));
    EXPECT_EQ(static_cast<int>(clip.get(cv::CAP_PROP_FRAME_HEIGHT)),
              static_cast<int>(Screen().height));
    EXPECT_NEAR(clip.get(cv::CAP_PROP_FPS), 15, 0.5);
    cv::Mat frame;
    int frames = 0;
    while (clip.read(frame)) ++frames;
    // Two seconds at 15 frames a second make 30 frames; the margin of two covers the frames around
    // the clicks that start and stop the recording.
    EXPECT_NEAR(frames, 30, 2);
}

TEST_F(WebCamTest, ARecordingStartedAtOnceTakesTheRequestedRate) {
    Open();
    // The click comes straight after the five opening frames, too early for a measured rate, so
    // the header has to come from the rate asked of the camera. The 30 frames at 60 a second
    // record half a second.
    EXPECT_EQ(Run("click Btn_MakeVideo\nwait 30\nclick Btn_StopVideo\nwait 2\n"), "");
    auto videos = Files("video");
    ASSERT_EQ(videos.size(), 1u);
    cv::VideoCapture clip(videos[0].string());
    ASSERT_TRUE(clip.isOpened());
    EXPECT_NEAR(clip.get(cv::CAP_PROP_FPS), 15, 0.5);
    // Plain frames in true colours: the file's first frame is the picture.
    cv::Mat first, camera = cv::imread(TestData("astronaut.png").string(), cv::IMREAD_COLOR);
    ASSERT_TRUE(clip.read(first));
    // The L1 norm adds up all three channels while total() counts pixels, so the limit of 12 per
    // pixel is a mean difference of 4 per channel. Swapped red and blue would be far above it.
    EXPECT_LT(cv::norm(first, camera, cv::NORM_L1) / camera.total(), 12.0);  // JPEG noise only
}

TEST_F(WebCamTest, ARecordingPlaysAtTheSpeedItWasFilmed) {
    // A camera of 120 frames a second, faster than the screen's 60.
    const fs::path fast = temp_ / "clip_120fps.avi";
    testing_support::WriteMjpegAvi(testing_support::ClipAvi(), fast, 90, 120);
    // Each case records two playing seconds, so the number of frames and the length are checked by
    // the same formulas. The paused case runs for five seconds but records only 1 + 1.
    const struct {
        const char* name;
        fs::path camera;
        const char* script;  // from the screen's opening; two playing seconds recorded
        double fps;          // the rate at which the frames came
    } cases[] = {
        {"a 30 fps clip, started at once", testing_support::ClipAvi(),
         "click Btn_MakeVideo\nwait-seconds 2\nclick Btn_StopVideo\n", 30},
        {"a 30 fps clip, started after 1.5 s", testing_support::ClipAvi(),
         "wait-seconds 1.5\nclick Btn_MakeVideoFace\nwait-seconds 2\nclick Btn_StopVideo\n", 30},
        {"paused for 3 s in between", testing_support::ClipAvi(),
         "click Btn_MakeVideo\nwait-seconds 1\nclick Btn_Pause\nwait-seconds 3\n"
         "click Btn_Play\nwait-seconds 1\nclick Btn_StopVideo\n",
         30},
        {"a 120 fps clip on a 60 Hz screen: the frames the screen took", fast,
         "click Btn_MakeVideo\nwait-seconds 2\nclick Btn_StopVideo\n", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recordings of the case before would be counted too, and the test expects exactly one
        // file.
        fs::remove_all(DataDir() / "video");
        SetCameraFile(c.camera);
        Open();
        ASSERT_EQ(Run(std::string(c.script) + "wait 2\nexpect-visible Btn_MakeVideo\n"), "");
        auto videos = Files("video");
        ASSERT_EQ(videos.size(), 1u);
        AviFrameRate header;
        std::string error;
        ASSERT_TRUE(ReadAviFrameRate(videos[0].string(), header, error)) << error;
        // An AVI file states its rate twice, in the stream header and as microseconds per frame in
        // the main header, and players differ in which one they read. Both must agree: 30 frames a
        // second is 33333 microseconds.
        EXPECT_NEAR(header.fps(), c.fps, c.fps * 0.05);
        EXPECT_NEAR(1e6 / header.microSecPerFrame, c.fps, c.fps * 0.05);
        cv::VideoCapture clip(videos[0].string());
        ASSERT_TRUE(clip.isOpened());
        cv::Mat frame;
        int frames = 0;
        while (clip.read(frame)) ++frames;
        // At 30 frames a second this is 60 frames give or take 3, at 60 it is 120 give or take 6.
        EXPECT_NEAR(frames, 2 * c.fps, 2 * c.fps * 0.05);
        // Played back, the file lasts the two seconds filmed.
        EXPECT_NEAR(frames / header.fps(), 2.0, 0.1);
        // The next case needs a new engine with another camera, and Open creates one each time, so
        // the old one has to be gone first.
        runner_.reset();
        Engine::Destroy();
    }
}

TEST_F(WebCamTest, LeavingWhileRecordingClosesTheFile) {
    Open();
    // The scene is left with no click on Btn_StopVideo, so closing the recording falls to the
    // camera screen's own end. A readable frame shows that the file was finished and not just left
    // behind.
    EXPECT_EQ(
        Run("click Btn_MakeVideo\nwait 20\nclick Btn_Back\nwait 2\nexpect-scene UB_MainMenu\n"),
        "");
    auto videos = Files("video");
    ASSERT_EQ(videos.size(), 1u);
    cv::VideoCapture clip(videos[0].string());
    ASSERT_TRUE(clip.isOpened());
    cv::Mat frame;
    EXPECT_TRUE(clip.read(frame));
}

TEST_F(WebCamTest, ARecordingThatCannotOpenShowsTheError) {
    Open();
    // A file where the video folder should be: the recording cannot be made.
    fs::remove_all(DataDir() / "video");
    fs::create_directories(DataDir());
    // A plain file in the folder's place blocks the recording for every user, whereas folder
    // permissions would not stop root.
    testing_support::WriteFile(DataDir() / "video", "not a folder");
    EXPECT_EQ(Run("click Btn_MakeVideo\nwait 2\nexpect-hidden Btn_StopVideo\n"), "");
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
    EXPECT_EQ(box->msgText, "Error Start Recording");
    EXPECT_FALSE(Screen().isRecordVideo);
}

TEST_F(WebCamTest, WhileRecordingARedDotAndTheRecordedTimeShow) {
    Open();
    // The extra 0.1 second keeps the readings off the edge of a second: 2.1 s recorded shows 0:02,
    // the five paused seconds add nothing, and one more second makes 3.1 s, shown as 0:03.
    EXPECT_EQ(Run("expect-hidden Panel_Recording\nclick Btn_MakeVideo\nwait 2\n"
                  "expect-visible Panel_Recording\nexpect-visible Img_RecordDot\n"
                  "expect-value Txt_RecordTime 0:00\nwait-seconds 2.1\n"
                  "expect-value Txt_RecordTime 0:02\n"
                  // Paused time is not recorded, and the time says so.
                  "click Btn_Pause\nwait-seconds 5\nexpect-value Txt_RecordTime 0:02\n"
                  "click Btn_Play\nwait-seconds 1\nexpect-value Txt_RecordTime 0:03\n"
                  // Hiding the controls keeps the indicator.
                  "click Btn_HideMenu\nwait 2\nexpect-hidden Btn_StopVideo\n"
                  "expect-visible Panel_Recording\n"),
              "");
    // Btn_StopVideo is hidden together with the other controls, so the script cannot click it and
    // the handler is called directly.
    Screen().onBtnStopRecord();
    EXPECT_EQ(Run("wait 2\nexpect-hidden Panel_Recording\n"), "");
}

TEST_F(WebCamTest, ASavedPhotoIsToldByAShortToastWithItsNameAFailedOneByTheErrorBox) {
    const struct {
        const char* name;
        bool writable;
    } cases[] = {{"saved", true}, {"not saved", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without photos; in the second case it also clears the place for the
        // file that blocks the folder.
        fs::remove_all(DataDir() / "photo");
        if (!c.writable) {
            fs::create_directories(DataDir());
            testing_support::WriteFile(DataDir() / "photo", "not a folder");
        }
        Open();
        EXPECT_EQ(Run("expect-hidden Panel_Toast\nclick Btn_MakePhotoFace\nwait 3\n"), "");
        auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
        ASSERT_NE(box, nullptr);
        if (c.writable) {
            auto photos = Files("photo");
            ASSERT_EQ(photos.size(), 1u);
            // The toast carries the name under which the photo was really saved, so the expected
            // text is built from the file found in the folder.
            EXPECT_EQ(Run("expect-visible Panel_Toast\nexpect-value Txt_Toast Photo saved: " +
                          photos[0].filename().string() + "\n"),
                      "");
            // Success is told by the toast alone and failure by the box alone; each branch checks
            // that the other one stayed away.
            EXPECT_NE(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
            // Shortly after, it is gone by itself.
            EXPECT_EQ(Run("wait-seconds 2.6\nexpect-hidden Panel_Toast\n"), "");
        } else {
            EXPECT_EQ(Run("expect-hidden Panel_Toast\n"), "");
            EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
            EXPECT_EQ(box->msgText, "Error Save Photo");
        }
        runner_.reset();
        Engine::Destroy();
    }
}

// A device that never gives a frame: it only keeps the request it was opened with.
struct OpenedRequests {
    // The device is opened on a thread other than the test's, so the list is only touched under
    // this mutex, and a change is signalled through the condition variable.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CaptureRequest> requests;
};
// Its Read blocks like a camera that sends nothing until Interrupt is called, and then reports
// failure. That lets the reading thread be ended when the screen closes.
class SilentDevice : public CaptureDevice {
  public:
    bool Read(cv::Mat&) override {
        std::unique_lock lock(mutex_);
        // The condition is checked before waiting, so an Interrupt that came before Read is not
        // lost. The flag is never cleared, and every later Read returns false at once.
        changed_.wait(lock, [&] { return interrupted_; });
        return false;
    }
    void Interrupt() override {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool interrupted_ = false;
};

TEST_F(WebCamTest, TheChosenCameraOpensAtTheStoredSizeAndAFileCameraAtItsOwn) {
    UB_Options::CameraResolution = 1;
    UB_Options::CameraSize = "1280x720";
    UB_Options::CameraDevice = "/fake/video2";
    auto opened = std::make_shared<OpenedRequests>();
    // The opener holds its own share of the record, so the record stays valid for as long as the
    // opener is kept, even after the test body has ended.
    SetCaptureDevicesForTests({"/fake/video0", "/fake/video2"},
                              [opened](const CaptureRequest& request, CameraErrorCode&) {
                                  std::lock_guard lock(opened->mutex);
                                  opened->requests.push_back(request);
                                  opened->changed.notify_all();
                                  return std::make_unique<SilentDevice>();
                              });
    // Takes the fake devices away even when an ASSERT leaves the test early. It is declared before
    // the lock further down, so the lock is released first.
    struct Reset {
        ~Reset() { ClearCaptureDevicesForTests(); }
    } reset;

    // A file camera plays at the file's own size whatever the stored one.
    Open();
    ASSERT_TRUE(Screen().texture);
    EXPECT_EQ(Screen().texture->width(), 512);
    EXPECT_EQ(Screen().texture->height(), 512);
    Engine::Destroy();

    // Without a camera file the screen turns to the device list, which is where the stored node
    // and size count.
    SetCameraFile({});
    Open();
    std::unique_lock lock(opened->mutex);
    // Opening happens in its own time, so this waits up to ten seconds for the request. A request
    // that already came during Open satisfies the condition at once.
    ASSERT_TRUE(opened->changed.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return !opened->requests.empty(); }));
    // The stored device is the second in the list, so a screen that just took the first one would
    // fail here.
    EXPECT_EQ(opened->requests[0].node, "/fake/video2");
    EXPECT_EQ(opened->requests[0].width, 1280);
    EXPECT_EQ(opened->requests[0].height, 720);
}

TEST_F(WebCamTest, SwitchingTwiceReturnsToTheBackCameraWithANewTracker) {
    Open();
    ASSERT_TRUE(Screen().UBFaceDetector);
    EXPECT_EQ(Screen().UBFaceDetector->settings().colourIndex, UB_Options::FaceTracerColor);
    // A detector set up after the switch takes the options of then: the
    // colour tells it from the one before (an address may be reused).
    UB_Options::FaceTracerColor = 5;
    // The first click goes to the front camera and the second back again. The frames in between
    // let each switch be carried out before the next step.
    EXPECT_EQ(Run("click Btn_ChangeCamera\nwait 5\nclick Btn_ChangeCamera\nwait 5\n"), "");
    EXPECT_FALSE(UB_WebCam::IsFrontFacing);
    ASSERT_TRUE(Screen().UBFaceDetector);
    EXPECT_EQ(Screen().UBFaceDetector->settings().colourIndex, 5);
    ASSERT_TRUE(Screen().texture);
}

TEST_F(WebCamTest, TheBarsFollowTheScreensShape) {
    Open();
    // In portrait the top bar spans the full width and the bottom bar takes the lowest tenth of
    // the height.
    EXPECT_FLOAT_EQ(Screen().Panel_MenuTop->anchorMax.x, 1);
    EXPECT_FLOAT_EQ(Screen().Panel_MenuBottom->anchorMax.y, 0.1f);
    // In landscape the bars become strips a tenth of the width at the two sides. For a 512 x 512
    // picture the view is then max(256, 512 * 540 / 960 / 2 = 144) = 256, half the picture's
    // height.
    EXPECT_EQ(Run("resize 960 540\nwait 2\n"), "");
    EXPECT_FLOAT_EQ(Screen().Panel_MenuTop->anchorMax.x, 0.1f);
    EXPECT_FLOAT_EQ(Screen().Panel_MenuBottom->anchorMin.x, 0.9f);
    // Landscape fits the picture's height.
    EXPECT_FLOAT_EQ(Engine::Get().ActiveScene()->camera().orthographicSize,
                    std::max(Screen().height / 2, Screen().width * 540.0f / 960.0f / 2));
}

TEST_F(WebCamTest, ScanningStateAndFacingLastAcrossVisits) {
    Open();
    EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 2\nclick Btn_ChangeCamera\nwait 3\nclick Btn_Back\n"
                  "wait 2\nexpect-scene UB_MainMenu\n"),
              "");
    // This makes a new screen component in the same engine, so only what is kept outside the
    // component, in the static flags, can carry over.
    Engine::Get().LoadScene("UB_WebCam");
    Frames(5);
    EXPECT_FALSE(UB_WebCam::displayFacePoints);
    EXPECT_TRUE(UB_WebCam::IsFrontFacing);
    EXPECT_EQ(Run("expect-visible Btn_ScaneFace\n"), "");
}

TEST_F(WebCamTest, ThePictureWaitsForThePermission) {
    // Set before the screen opens, so that it finds the camera refused from its first frame.
    SetCameraAccessForTests(false);
    Open();
    EXPECT_FALSE(Screen().isInit);
    EXPECT_FALSE(Screen().texture);
    EXPECT_EQ(Run("expect-visible Btn_Back\n"), "");
    // The screen keeps asking while it waits: the grant is noticed within the next frames, with no
    // need to load the scene again.
    SetCameraAccessForTests(true);
    Frames(5);
    EXPECT_TRUE(Screen().isInit);
    EXPECT_TRUE(Screen().texture);
}

TEST_F(WebCamTest, HiddenControlsComeBackOnAPress) {
    Open();
    // The tap that follows comes two frames after hiding, about 1/30 of a second, and is ignored;
    // the same tap after a further 0.6 s brings the controls back. It lands in the middle of the
    // 540 x 960 screen.
    EXPECT_EQ(Run("click Btn_HideMenu\nwait 2\nexpect-hidden Btn_Back\n"), "");
    // Too soon after hiding: the press is ignored.
    EXPECT_EQ(Run("tap 270 480\nwait 2\nexpect-hidden Btn_Back\n"), "");
    EXPECT_EQ(Run("wait-seconds 0.6\ntap 270 480\nwait 2\nexpect-visible Btn_Back\n"), "");
}

TEST_F(WebCamTest, TheGalleriesOpenTheBrowserInTheSaveFolderOfTheirKind) {
    using namespace tlx::FileBrowser;
    const struct {
        const char* button;
        TLX_FileStandartType kind;
        const char* viewer;
        const char* mime;
        int loadType;
    } cases[] = {
        {"Btn_PhotoFiles", TLX_FileStandartType::Photo, "UB_ImageViewer", "image/*", 1},
        {"Btn_VideoFiles", TLX_FileStandartType::Video, "UB_VideoPlayer", "video/*", 2},
    };
    Open();
    for (const auto& c : cases) {
        // The case before ended in the browser scene, so the camera screen is loaded again.
        Engine::Get().LoadScene("UB_WebCam");
        Frames(3);
        // A leftover value from an earlier browsing, to show that the screen clears it instead of
        // just never setting it.
        TLX_FileBrowseOption::returnPath = "/somewhere";
        // The browser here is the fixture's empty scene, so the options below are exactly what the
        // camera screen left in the static fields for it.
        EXPECT_EQ(Run(std::string("click ") + c.button + "\nwait 2\nexpect-scene UB_FileBrowser\n"),
                  "");
        EXPECT_EQ(TLX_FileBrowseOption::standartType, c.kind);
        EXPECT_EQ(TLX_FileBrowseOption::openCatName, "Save");
        EXPECT_EQ(TLX_FileBrowseOption::returnSceene, "UB_WebCam");
        EXPECT_EQ(TLX_FileBrowseOption::returnPath, "");
        EXPECT_EQ(TLX_FileBrowseOption::mainActionScene, c.viewer);
        EXPECT_EQ(TLX_FileBrowseOption::FileTypes, std::vector<std::string>{c.mime});
        EXPECT_EQ(TLX_FileBrowseOption::LoadType, c.loadType);
    }
}

TEST_F(WebCamTest, WithTheExternalFileManagerTheGalleryIsTheDesktopDialog) {
    testing_support::ShellOnlyPath path;
    const fs::path chosen = DataDir() / "video" / "clip.avi";
    std::ofstream(path.bin() / "zenity")
        << "#!/bin/sh\nprintf '%s\\n' '" << chosen.string() << "'\n";
    fs::permissions(path.bin() / "zenity", fs::perms::owner_all);
    UB_Options::isUseExternalFileManager = true;
    Open();
    // The fixture registers only the menu and the browser, so the scene that the choice leads to
    // has to be added here.
    Engine::Get().RegisterScene("UB_VideoPlayer", [](Scene&) {});
    EXPECT_EQ(Run("click Btn_VideoFiles\nwait 1\n"), "");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The dialog is a process of its own that runs in real time, so frames are run until the scene
    // changes or 20 real seconds have passed; a fixed number of frames could end too early.
    while (SceneManager::ActiveSceneName() == "UB_WebCam" &&
           std::chrono::steady_clock::now() < limit)
        Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_VideoPlayer");
    EXPECT_EQ(tlx::FileBrowser::TLX_FileBrowseOption::playFileName, chosen.string());
    EXPECT_EQ(UB_Options::returnSceene, "UB_WebCam");
}

TEST_F(WebCamTest, APhotoThatCannotBeWrittenIsReported) {
    Open();
    fs::create_directories(DataDir());
    // The folder is blocked after the screen has opened, so the failure arises when the photo is
    // saved, not at the start.
    fs::remove_all(DataDir() / "photo");
    testing_support::WriteFile(DataDir() / "photo", "not a folder");
    EXPECT_EQ(Run("click Btn_MakePhoto\nwait 3\n"), "");
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
    EXPECT_EQ(box->ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Error);
    // A failed photo is given up, unlike one asked for during a pause; a request left standing
    // would be tried again on the frames that follow.
    EXPECT_FALSE(Screen().isSavePhoto);
}

// A file that takes the photo's name while the photo is written stays; the
// photo goes to another name.
TEST_F(WebCamTest, APhotoNeverReplacesAFileThatTookItsName) {
    Open();
    // The write hook is global: it puts a file of another owner under the final name just before
    // the photo's data is written. It is taken back before the first check, so that no early exit
    // leaves it in place for other tests.
    whole_file_testing::SetWriteCall(testing_support::TakeFinalNameThenWrite);
    std::string result = Run("click Btn_MakePhoto\nwait 3\n");
    whole_file_testing::SetWriteCall(nullptr);
    EXPECT_EQ(result, "");
    auto photos = Files("photo");
    ASSERT_EQ(photos.size(), 2u);
    // Which of the two names sorts first is not fixed, so the other file is told by its content,
    // and 1 - theirs is the index of the photo.
    int theirs = testing_support::ReadFile(photos[0]) == "theirs" ? 0 : 1;
    EXPECT_EQ(testing_support::ReadFile(photos[theirs]), "theirs");
    EXPECT_EQ(cv::imread(photos[1 - theirs].string()).size(), cv::Size(512, 512));
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
}

TEST_F(WebCamTest, APhotoOnAFullDiskIsReportedWithTheReasonAndLeavesNothing) {
    // A file system of 64 KiB in memory (64 << 10 bytes), mounted over the photo folder and then
    // filled, so that the very first write meets a real full disk.
    testing_support::TmpfsMount disk(64 << 10, DataDir() / "photo");
    SKIP_UNLESS_MOUNTED(disk);
    disk.Fill();
    Open();
    testing_support::LogCapture log;
    EXPECT_EQ(Run("click Btn_MakePhoto\nwait 3\n"), "");
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Status, tlx::MsgBox::TLX_MsgStatus::Show);
    EXPECT_TRUE(log.Contains("No space left on device"));
    // Only the file that fills the disk may remain: neither a photo nor a temporary file.
    EXPECT_EQ(Files("photo"), std::vector<fs::path>{disk / "filler"});
}

TEST_F(WebCamTest, ARecordingKeepsAHiddenTemporaryNameUntilItIsClosedWhole) {
    const struct {
        const char* name;
        const char* close;  // the script step that ends the recording
    } cases[] = {{"stopped", "click Btn_StopVideo\nwait 2\n"},
                 {"the screen left", "click Btn_Back\nwait 2\nexpect-scene UB_MainMenu\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(DataDir() / "video");
        SetCameraFile(testing_support::ClipAvi());
        Open();
        ASSERT_EQ(Run("click Btn_MakeVideo\nwait 30\n"), "");
        // Read while the screen still exists, because in the second case the closing step destroys
        // it. The screen knows the final name from the start, though the file bears another until
        // it is closed.
        const fs::path final = Screen().savePath;
        auto files = Files("video");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(platform::IsTemporaryName(files[0].filename().string())) << files[0];
        EXPECT_FALSE(fs::exists(final));
        ASSERT_EQ(Run(c.close), "");
        // The whole list is compared, so the temporary name must be gone and the final one
        // present: the file was renamed, not copied.
        EXPECT_EQ(Files("video"), std::vector<fs::path>{final});
        cv::VideoCapture clip(final.string());
        cv::Mat frame;
        int frames = 0;
        while (clip.read(frame)) ++frames;
        EXPECT_NEAR(frames, 15, 1);  // half a second of 30 fps
        runner_.reset();
        Engine::Destroy();
    }
}

TEST_F(WebCamTest, AWriteFailureWhileRecordingStopsItSaysWhyAndLeavesNothing) {
    SetCameraFile(testing_support::ClipAvi());
    Open();
    // From the tenth frame on, writing fails with the error of a full disk. The setting is global,
    // so it is cleared before the result is checked, as an ASSERT would skip the clearing.
    recording_testing::FailFromFrame(10, ENOSPC);
    const std::string result = Run("click Btn_MakeVideoFace\nwait-seconds 1\n");
    recording_testing::FailFromFrame(0, 0);
    ASSERT_EQ(result, "");
    ExpectRecordingStoppedFor("No space left on device");
}

TEST_F(WebCamTest, ARecordingOnAFullDiskStopsSaysWhyAndLeavesNothing) {
    // 300 KiB is 307200 bytes, room for some 15 to 30 frames of 10 to 20 kB, so the disk fills
    // long before the five seconds are over.
    testing_support::TmpfsMount disk(300 << 10, DataDir() / "video");
    SKIP_UNLESS_MOUNTED(disk);
    SetCameraFile(testing_support::ClipAvi());
    Open();
    // 30 frames a second of 10 to 20 kB each: the disk is full within a second or two.
    ASSERT_EQ(Run("click Btn_MakeVideo\nwait-seconds 5\n"), "");
    ExpectRecordingStoppedFor("No space left on device");
    // The disk is destroyed at the end of this body, before TearDown runs, so the engine is ended
    // here while the mount still stands.
    runner_.reset();
    Engine::Destroy();
}

TEST_F(WebCamTest, LeavingBeforeTheCameraStartedIsSafe) {
    SetCameraAccessForTests(false);
    Open();
    // The detector is only made once the camera has started, so leaving now takes the screen down
    // with a null detector and no picture.
    EXPECT_EQ(Screen().UBFaceDetector, nullptr);
    EXPECT_EQ(Run("click Btn_Back\nwait 2\nexpect-scene UB_MainMenu\n"), "");
}

TEST_F(WebCamTest, KeyboardShortcutsDoWhatTheShownButtonsDo) {
    // The camera picture with an opaque alpha channel, in the layout of the saved photos, so that
    // the two can be compared directly.
    const cv::Mat camera = [] {
        cv::Mat bgra, bgr = cv::imread(TestData("astronaut.png").string(), cv::IMREAD_COLOR);
        cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
        return bgra;
    }();
    // Two cases show how the keys follow the screen's state: during a recording the space key
    // makes no photo, and during a pause its request waits and is served after resuming, hence one
    // photo.
    const struct {
        const char* name;
        const char* script;
        int photos;  // photos written
        bool marks;  // the photo differs from the camera picture
        int videos;  // recordings closed
    } cases[] = {
        {"space: a photo with marks", "key space\nwait 3\n", 1, true, 0},
        {"space with scanning off (s): a plain photo",
         "key s\nwait 2\nexpect-hidden Btn_MakePhotoFace\nkey space\nwait 3\n", 1, false, 0},
        {"s twice: scanning back on",
         "key s\nwait 2\nkey s\nwait 2\nexpect-visible Btn_NoScaneFace\n", 0, false, 0},
        {"r starts a recording, r stops it",
         "key r\nwait 5\nexpect-visible Btn_StopVideo\nexpect-visible Panel_Recording\n"
         "key space\nwait 3\nkey r\nwait 2\nexpect-visible Btn_MakeVideo\n",
         0, false, 1},
        {"p pauses and resumes",
         "key p\nwait 2\nexpect-visible Btn_Play\nkey space\nwait 5\nexpect-visible Btn_Play\n"
         "key p\nwait 3\nexpect-visible Btn_Pause\n",
         1, true, 0},
        {"hidden controls: the keys still work",
         "click Btn_HideMenu\nwait 2\nexpect-hidden Btn_Back\nkey space\nwait 3\n", 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case that presses s once leaves scanning off in the static flag, which would make
        // the photos of the later cases plain.
        UB_WebCam::displayFacePoints = true;
        fs::remove_all(DataDir() / "photo");
        fs::remove_all(DataDir() / "video");
        Open();
        ASSERT_EQ(Run(c.script), "");
        auto photos = Files("photo");
        ASSERT_EQ(photos.size(), static_cast<size_t>(c.photos));
        if (c.photos) {
            const cv::Mat photo = cv::imread(photos[0].string(), cv::IMREAD_UNCHANGED);
            // A difference anywhere means that marks were drawn; a plain photo must equal the
            // camera picture exactly.
            EXPECT_EQ(cv::norm(photo, camera, cv::NORM_INF) > 0, c.marks);
        }
        EXPECT_EQ(Files("video").size(), static_cast<size_t>(c.videos));
        runner_.reset();
        Engine::Destroy();
    }
}

TEST_F(WebCamTest, KeysWaitWhileAMessageBoxIsOpen) {
    Open();
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    ASSERT_NE(box, nullptr);
    box->Error(tlx::MsgBox::TLX_MsgButtonType::OK, "Error Save Photo");
    // None of the four keys may act behind the box. The visible pause button shows that p did
    // nothing, the visible Btn_NoScaneFace that s did nothing, and the checks below cover space
    // and r.
    EXPECT_EQ(Run("key space\nwait 3\nkey r\nwait 3\nkey p\nwait 2\nkey s\nwait 2\n"
                  "expect-visible Btn_Pause\nexpect-visible Btn_NoScaneFace\n"),
              "");
    EXPECT_TRUE(Files("photo").empty());
    EXPECT_FALSE(Screen().isRecordVideo);
}

TEST_F(WebCamTest, TheBackKeyLeavesForTheMenu) {
    Open();
    EXPECT_EQ(Run("key back\nwait 2\nexpect-scene UB_MainMenu\n"), "");
}
