// The frame-stepped video screen driven headless: opening from the hand-over
// record, scanning, play and pause, speed steps, seeking by the progress bar,
// the end of a video, properties, errors, the menu layer and the way back.
#include "screens/video/UB_VideoPlayer.h"
#include "app/cli/WindowOptions.h"

#include <gtest/gtest.h>

#include "detection/UB_FaceDetector.h"
#include "platform/services/prefs.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "screens/video/TLX_VideoPlayer.h"
#include "screens/video/UB_ButtonBihaviour.h"
#include "screens/video/UB_VideoPlayerCV.h"
#include "screens/video/VideoScreenFixture.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::MaxDifference;
using testing_support::ReadFramesRgb;
using tlx::FileBrowser::TLX_FileBrowseOption;
using tlx::MsgBox::TLX_MsgStatus;

namespace {

// The expectations below rely on what these clips hold: 90 frames at 30 fps in the AVI and 30
// frames at 30 fps in the MP4, both 320x240.
const auto kAvi = testing_support::ClipAvi();
const auto kMp4 = testing_support::ClipMp4();
const auto kWrongCount = testing_support::ClipWrongCount();

class VideoScanScreenTest : public video_testing::VideoScreenTest {
  protected:
    // Looked up anew on each call, because every Open() builds another engine and scene. A
    // reference taken from here ends with the engine it came from.
    UB_VideoPlayer& Screen() {
        auto* screen = Find<UB_VideoPlayer>();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Index of the frame on screen: capture mode reads the next one to decode.
    int64_t ShownIndex() {
        // With frame() at 21, capture mode shows frame 20 and player mode shows frame 21. The
        // result counts from 0, so it indexes straight into what ReadFramesRgb() returns.
        UB_VideoPlayer& s = Screen();
        return s.curPlayer->isUseCV ? s.curPlayer->frame() - 1 : s.curPlayer->frame();
    }
    std::string Info() { return Screen().InfoText->text; }
};

// `capture` is the isUseCV value the screen must choose by itself for the file, and `frames` is
// the count expected in brackets in the progress line.
struct Clip {
    fs::path file;
    bool capture;
    uint64_t frames;
};
// One clip per playback path: the AVI runs in capture mode, the MP4 in player mode. Tests that
// loop over both hold the two paths to the same behaviour.
const Clip kClips[] = {{kAvi, true, 90}, {kMp4, false, 30}};

}  // namespace

// Marks are drawn into the picture itself, so the texture is compared with the plainly decoded
// frame of the same index: a large difference means marks, a difference of 0 means the untouched
// picture.
TEST_F(VideoScanScreenTest, OpensTheHandedOverFileAndScansEveryShownFrame) {
    for (const Clip& c : kClips) {
        SCOPED_TRACE(c.file.filename().string());
        const auto reference = ReadFramesRgb(c.file);
        Open(c.file);
        UB_VideoPlayer& s = Screen();
        EXPECT_EQ(UB_VideoPlayer::me1, &s);
        EXPECT_EQ(s.couple_avi_filepath, c.file.string());
        EXPECT_EQ(s.curPlayer->ErrHelper, s.ErrHelper);
        // ASSERT here and at the texture, since the checks further down make no sense for a video
        // that did not start or has no picture to read.
        ASSERT_TRUE(s.isRun);
        EXPECT_TRUE(s.isPlaying);
        EXPECT_EQ(s.curPlayer->isUseCV, c.capture);
        EXPECT_EQ(s.frameWidth, 320);
        EXPECT_EQ(s.frameHeight, 240);
        ASSERT_TRUE(s.texture);
        EXPECT_EQ(s.texture->format(), TextureFormat::RGB24);
        Quad* quad = Engine::Get().ActiveScene()->FindQuad(VideoPlayerLayout::kQuad);
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->texture, s.texture.get());
        // The quad is measured in picture pixels. In the 540x960 window a view 320 wide is 320 *
        // 960 / 540 = 568.9 high, and the camera's orthographic size is half of that, 284.4.
        EXPECT_FLOAT_EQ(quad->size.x, 320);
        // Portrait: the picture fills the width.
        EXPECT_FLOAT_EQ(Engine::Get().ActiveScene()->camera().orthographicSize,
                        320.0f * 960.0f / 540.0f / 2);
        // The script's result is its error text, so an empty string means that every expectation
        // in it held. Of each pair of buttons exactly one is visible, the one for the action
        // possible now.
        EXPECT_EQ(Run("expect-visible Btn_Pause\nexpect-hidden Btn_Play\n"
                      "expect-visible Btn_NoScaneFace\nexpect-hidden Btn_ScaneFace\n"
                      "expect-visible Btn_PlayNoLoop\nexpect-hidden Btn_PlayLoop\n"
                      "expect-visible Btn_Back\nexpect-visible Btn_Properties\n"
                      "expect-visible Btn_HideMenu\nexpect-visible Btn_PlaySlow\n"
                      "expect-visible Btn_PlayFaster\nexpect-visible Slider_ProgresBar\n"),
                  "");
        // The face is found and marked in the frames where it is large enough.
        for (int i = 0; i < 40 && ShownIndex() < 20; ++i) Frames(1);
        // The loop above stops at frame 20 or after 40 engine frames, whichever comes first, so a
        // video that stands still fails here or below instead of hanging the test.
        ASSERT_NE(s.UBFaceDetector, nullptr);
        EXPECT_FALSE(s.UBFaceDetector->trackedRects.empty());
        EXPECT_GT(MaxDifference(Shown(*s.texture), reference.at(ShownIndex())), 60);
        // The line carries the raw frame(), not the index of the frame shown. In capture mode with
        // frame 20 on screen it reads 21(90)x1.000.
        EXPECT_EQ(Info(), std::to_string(s.curPlayer->frame()) + "(" + std::to_string(c.frames) +
                              ")x1.000");
        // Scanning off takes effect with the next frame: the plain picture.
        EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 3\nexpect-visible Btn_ScaneFace\n"), "");
        EXPECT_FALSE(s.displayFacePoints);
        EXPECT_EQ(MaxDifference(Shown(*s.texture), reference.at(ShownIndex())), 0);
        // Each pass runs its clip on an engine of its own. `s` refers into this one, so nothing
        // may use it after this line.
        Engine::Destroy();
    }
}

// The listing and the handed over path disagree on purpose: iSelectFile is -1 and names no entry,
// while playFileName names the second video. The frame count tells which one was opened, as only
// b_chosen.avi has 90.
TEST_F(VideoScanScreenTest, TheHandedOverPathWinsOverAListingPositionBelowZero) {
    testing_support::TempDir folder;
    // The listing's first entry is another, shorter video.
    testing_support::WriteMjpegAvi(kAvi, folder / "a_first.avi", 10, 30);
    fs::copy_file(kAvi, folder / "b_chosen.avi");
    auto type = std::make_shared<tlx::FileBrowser::TLX_FilesType>();
    TLX_FileBrowseOption::curFiles =
        std::make_shared<tlx::FileBrowser::TLX_Files>(type, (folder / "b_chosen.avi").string());
    // Guards the setup: unless the listing holds both videos, a screen that took its file from the
    // listing could not be told from one that took the path.
    ASSERT_GE(TLX_FileBrowseOption::curFiles->Count(), 2);
    TLX_FileBrowseOption::iSelectFile = -1;
    Open(folder / "b_chosen.avi");
    EXPECT_EQ(Screen().couple_avi_filepath, (folder / "b_chosen.avi").string());
    EXPECT_EQ(Screen().curPlayer->frameCount(), 90u);
    // The screen leaves the hand-over as it found it.
    Engine::Get().LoadScene("UB_FileBrowser");
    // The scene change is carried out by the next frame. Only then is the old component gone and
    // me1 back to null.
    Frames(1);
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, (folder / "b_chosen.avi").string());
    EXPECT_EQ(UB_VideoPlayer::me1, nullptr);
}

TEST_F(VideoScanScreenTest, PauseHoldsTheFrameAndPlayGoesOn) {
    for (const Clip& c : kClips) {
        SCOPED_TRACE(c.file.filename().string());
        Open(c.file);
        // Scanning goes off first, so only playback is at work here. The wait gives the pause time
        // to take effect before the position is noted.
        EXPECT_EQ(Run("click Btn_NoScaneFace\nclick Btn_Pause\nwait 2\nexpect-visible Btn_Play\n"
                      "expect-hidden Btn_Pause\n"),
                  "");
        // The position and the whole progress line are both kept, since eight more frames must
        // change neither the picture nor the text.
        const int64_t held = Screen().curPlayer->frame();
        const std::string line = Info();
        Frames(8);
        EXPECT_FALSE(Screen().isPlaying);
        EXPECT_EQ(Screen().curPlayer->frame(), held);
        EXPECT_EQ(Info(), line);
        EXPECT_EQ(Run("click Btn_Play\nwait 4\nexpect-visible Btn_Pause\n"), "");
        // Greater holds only as long as the clip has not looped. Four engine frames of 1/16 s are
        // 0.25 s, about 8 video frames, which leaves room even in the 30 frames of the MP4.
        EXPECT_GT(Screen().curPlayer->frame(), held);
        Engine::Destroy();
    }
}

TEST_F(VideoScanScreenTest, SpeedStepsShowInTheProgressLine) {
    struct Case {
        fs::path file;
        const char* afterPlayAgain;  // capture mode's Play resets the pace
    };
    // The files differ only in the last step: after pausing and playing again capture mode is back
    // at x1.000, while player mode keeps the slowed x0.250.
    for (const Case& c : {Case{kAvi, "x1.000"}, Case{kMp4, "x0.250"}}) {
        SCOPED_TRACE(c.file.filename().string());
        Open(c.file);
        // The length is tested first because the sizes are unsigned: for a line shorter than the
        // tail the subtraction would wrap round and compare() would throw.
        auto endsWith = [this](const std::string& tail) {
            const std::string line = Info();
            return line.size() >= tail.size() &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        };
        // Each click on Btn_PlaySlow halves the speed, so two clicks go from 1.000 over 0.500 to
        // 0.250.
        EXPECT_EQ(Run("click Btn_NoScaneFace\nclick Btn_PlaySlow\nclick Btn_PlaySlow\nwait 2\n"),
                  "");
        EXPECT_TRUE(endsWith("x0.250")) << Info();
        EXPECT_EQ(Run("click Btn_Pause\nwait 1\nclick Btn_Play\nwait 2\n"), "");
        EXPECT_TRUE(endsWith(c.afterPlayAgain)) << Info();
        Engine::Destroy();
    }
    // Faster from the nominal 30: 60, then 120 lowered to 100.
    Open(kAvi);
    EXPECT_EQ(Run("click Btn_NoScaneFace\nclick Btn_PlayFaster\nwait 1\n"), "");
    EXPECT_NE(Info().find("x2.000"), std::string::npos) << Info();
    EXPECT_EQ(Run("click Btn_PlayFaster\nwait 1\n"), "");
    // The line shows the rate divided by the nominal 30: 60 / 30 = 2.000, and after the limit 100
    // / 30 = 3.333. Without the limit the second click would give x4.000.
    EXPECT_NE(Info().find("x3.333"), std::string::npos) << Info();
}

// Goes through the bar twice: first by calling its pointer handlers directly, to look at the state
// while it is held, then by a scripted drag that passes through the engine's input.
TEST_F(VideoScanScreenTest, HoldingTheProgressBarPausesAndReleasingShowsThatFramePaused) {
    struct Case {
        fs::path file;
        float at;  // where the drag ends along the bar, 0 to 1
    };
    // The last case seeks to the last frame of a looping video.
    for (const Case& c : {Case{kAvi, 0.5f}, Case{kMp4, 0.5f}, Case{kMp4, 1.0f}}) {
        SCOPED_TRACE(c.file.filename().string() + " at " + std::to_string(c.at));
        const auto reference = ReadFramesRgb(c.file);
        Open(c.file);
        EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 2\n"), "");
        UB_VideoPlayer& s = Screen();
        UB_ButtonBihaviour& bar = *s.Slider_ProgresBar;
        const auto& rect = bar.screenRect();
        const float y = rect.centerY();

        // Held: paused where it was, the bar follows the pointer only.
        bar.OnPointerDown(rect.x + rect.width * 0.1f, y);
        // No engine frame runs between the press and this read, so any later change would mean
        // that playback went on under the held bar.
        const int64_t held = s.curPlayer->frame();
        Frames(5);
        // The held state is a static flag in UB_Options, not a member of the bar. It has to be
        // down again after each release, which is checked after the drag.
        EXPECT_TRUE(UB_Options::isDownSlider);
        EXPECT_FALSE(s.isPlaying);
        EXPECT_EQ(s.curPlayer->frame(), held);
        // While held, the bar and the video part: the bar already stands at the pointer's value
        // although frame() has not moved. The seek comes with the release.
        EXPECT_EQ(bar.value(), bar.ValueAt(rect.x + rect.width * 0.1f));
        bar.OnPointerUp(rect.x + rect.width * 0.1f, y, true);
        Frames(3);

        // A drag through the real pointer path.
        const float x2 = std::min(rect.x + rect.width * c.at, rect.x + rect.width - 1);
        // The cast drops the fraction, so 29.9 means frame 29. The upper limit is the last index,
        // 29 for the 30 frames of the MP4, because the right end of the bar can stand for the
        // count itself.
        const auto target = std::min<int64_t>(static_cast<int64_t>(bar.ValueAt(x2)),
                                              static_cast<int64_t>(reference.size()) - 1);
        EXPECT_EQ(Run("drag " + std::to_string(rect.x + rect.width * 0.2f) + " " +
                      std::to_string(y) + " " + std::to_string(x2) + " " + std::to_string(y) +
                      " 6\nwait 6\nexpect-visible Btn_Play\n"),
                  "");
        EXPECT_FALSE(UB_Options::isDownSlider);
        EXPECT_FALSE(s.isPlaying);
        // To show the target the screen plays a single frame after the release and stops again, so
        // by now neither the one-frame flag nor isPlaying may be set.
        EXPECT_FALSE(s.isPlayOneFrame);
        EXPECT_EQ(ShownIndex(), target);
        EXPECT_EQ(MaxDifference(Shown(*s.texture), reference.at(target)), 0);
        // Only the part before the bracket is compared: a line such as 46(90)x1.000 gives 46,
        // which is frame() and, in capture mode, one more than the frame shown.
        EXPECT_EQ(Info().substr(0, Info().find('(')), std::to_string(s.curPlayer->frame()));
        // It stays there.
        Frames(10);
        EXPECT_EQ(ShownIndex(), target);
        // Matters for the drag to the far right: the last frame stays on screen, and being paused
        // there counts neither as reaching the end nor as a reason to loop to the start.
        EXPECT_FALSE(s.isEnd);
        Engine::Destroy();
    }
}

// Every file runs twice, first with looping switched off up to the end and a restart, then on a
// new engine with looping left on.
TEST_F(VideoScanScreenTest, TheEndStopsWithoutLoopingAndPlayStartsAgainFromTheFirstFrame) {
    testing_support::TempDir temp;
    // An AVI cut short still claims 90 frames; its end gives the frames it has.
    testing_support::WriteTruncatedCopy(kAvi, temp / "cut.avi", fs::file_size(kAvi) / 2);
    // The expected count comes from decoding the cut file, not from its header. If half the bytes
    // still gave 90 frames, the case would prove nothing, hence the ASSERT.
    const size_t cutFrames = ReadFramesRgb(temp / "cut.avi").size();
    ASSERT_LT(cutFrames, 90u);
    const std::string cutCount = "(" + std::to_string(cutFrames) + ")";
    struct Case {
        fs::path file;
        std::string count;  // what the progress line shows at the end
    };
    // The first two files have a count that is right from the beginning. For the other two the
    // number shown has to be the one found on reaching the end.
    const Case cases[] = {
        {kAvi, "(90)"}, {kMp4, "(30)"}, {kWrongCount, "(30)"}, {temp / "cut.avi", cutCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        Open(c.file);
        UB_VideoPlayer& s = Screen();
        EXPECT_EQ(Run("click Btn_NoScaneFace\nclick Btn_PlayNoLoop\nwait 1\n"
                      "expect-visible Btn_PlayLoop\n"),
                  "");
        EXPECT_FALSE(s.curPlayer->isLooping());
        // The bound keeps a missed end from hanging the test. The longest clip needs about 90
        // engine frames, as the capture hands out one video frame in each, so 300 is ample.
        for (int i = 0; i < 300 && !s.isEnd; ++i) Frames(1);
        ASSERT_TRUE(s.isEnd);
        EXPECT_FALSE(s.isPlaying);
        EXPECT_NE(Info().find(c.count), std::string::npos) << Info();
        EXPECT_EQ(Run("wait 2\nexpect-visible Btn_Play\nclick Btn_Play\nwait 3\n"), "");
        EXPECT_FALSE(s.isEnd);
        EXPECT_TRUE(s.isPlaying);
        // Three engine frames of 1/16 s are 0.19 s, fewer than 6 video frames at 30 fps. A
        // position below 8 therefore shows a restart from the first frame, not a continuation near
        // the end.
        EXPECT_LT(s.curPlayer->frame(), 8);
        Engine::Destroy();

        // Looping: the video goes on from the start.
        Open(c.file);
        // Looping is on when the screen opens, so only scanning is switched off here and the loop
        // button is left alone.
        EXPECT_EQ(Run("click Btn_NoScaneFace\n"), "");
        UB_VideoPlayer& looping = Screen();
        // The wrap is recognised by frame() going down from one engine frame to the next, which
        // playback without a seek does only on starting over.
        EXPECT_TRUE(RunUntilWrapped([&looping] { return looping.curPlayer->frame(); }));
        EXPECT_TRUE(looping.isPlaying);
        EXPECT_FALSE(looping.isEnd);
        // The loop goes on with the count the end gave, in the line and on the bar.
        EXPECT_NE(Info().find(c.count), std::string::npos) << Info();
        // The bar's range must follow the corrected count. For the cut AVI a bar still ending at
        // 90 would offer frames that the file does not have.
        EXPECT_EQ(looping.Slider_ProgresBar->maxValue(),
                  static_cast<float>(looping.curPlayer->frameCount()));
        Engine::Destroy();
    }
}

TEST_F(VideoScanScreenTest, PropertiesDescribeTheFile) {
    const struct {
        fs::path file;
        const char* details;
    } cases[] = {
        {kAvi, "Duration: 3.0 sec, Frames: 90\nFPS: 30, Size: 320x240"},
        {kMp4, "Duration: 1.0 sec, Frames: 30\nFPS: 30, Size: 320x240"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        Open(c.file);
        EXPECT_EQ(Run("click Btn_Properties\nwait 1\n"), "");
        EXPECT_EQ(Box().Status, TLX_MsgStatus::Show);
        EXPECT_EQ(Box().ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Info);
        // The message is compared whole: the path in quotes on the first line, then the two lines
        // of details.
        EXPECT_EQ(Box().msgText, "File:'" + c.file.string() + "'\n" + c.details);
        // Answered, the box goes.
        Box().onBtnOk();
        Frames(1);
        EXPECT_EQ(Box().Status, TLX_MsgStatus::Hiden);
        Engine::Destroy();
    }
}

TEST_F(VideoScanScreenTest, AFileThatCannotBeOpenedShowsTheOpenError) {
    testing_support::TempDir temp;
    testing_support::WriteFile(temp / "text.mp4", "not a video");
    // Four ways to fail: no path at all, a missing file with either extension, and a file that
    // exists but holds no video. All must end in the same message, with the path as it was handed
    // over.
    const fs::path cases[] = {"", temp / "missing.avi", temp / "missing.mp4", temp / "text.mp4"};
    for (const fs::path& file : cases) {
        SCOPED_TRACE(file.string());
        Open(file);
        UB_VideoPlayer& s = Screen();
        EXPECT_EQ(Box().Status, TLX_MsgStatus::Show);
        EXPECT_EQ(Box().ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Error);
        EXPECT_EQ(Box().msgText, "Error open file:'" + file.string() + "'");
        Frames(5);
        // After five more frames the screen is still idle: isRun stays false and no texture was
        // made. The box and the buttons have to work in that state.
        EXPECT_FALSE(s.isRun);
        EXPECT_FALSE(s.texture);
        // Shown once; the properties button shows it again.
        Box().onBtnOk();
        Frames(2);
        EXPECT_EQ(Box().Status, TLX_MsgStatus::Hiden);
        EXPECT_EQ(Run("click Btn_Properties\nwait 1\n"), "");
        EXPECT_EQ(Box().msgText, "Error open file:'" + file.string() + "'");
        // The screen can still be left.
        EXPECT_EQ(Run("click Btn_Back\nwait 2\nexpect-scene UB_FileBrowser\n"), "");
        Engine::Destroy();
    }
}

// A default-built UB_Locale stands in for a table that lacks the video texts. Both the open error
// and the properties must then read exactly as in the tests above.
TEST_F(VideoScanScreenTest, ATableWithoutTheVideoTextsFallsBackToTheBuiltInOnes) {
    UB_Options::curLocale = std::make_shared<UB_Locale>();
    Open("");
    EXPECT_EQ(Box().msgText, "Error open file:''");
    Engine::Destroy();
    Open(kAvi);
    EXPECT_EQ(Run("click Btn_Properties\nwait 1\n"), "");
    EXPECT_EQ(Box().msgText, "File:'" + kAvi.string() +
                                 "'\nDuration: 3.0 sec, Frames: 90\nFPS: 30, Size: 320x240");
}

// The way back is UB_Options::returnSceene, which SetUp() sets to the file browser, registered as
// an empty scene. Emptying it further down lasts for this test only, since SetUp() sets it anew.
TEST_F(VideoScanScreenTest, BackReturnsToTheScreenThatOpenedIt) {
    Open(kAvi);
    EXPECT_EQ(Run("click Btn_Back\nwait 2\n"), "");
    EXPECT_EQ(ActiveScene(), "UB_FileBrowser");
    Engine::Destroy();
    // The back key does the same.
    Open(kMp4);
    EXPECT_EQ(Run("key back\nwait 2\n"), "");
    EXPECT_EQ(ActiveScene(), "UB_FileBrowser");
    Engine::Destroy();
    // No screen to return to: the app ends.
    UB_Options::returnSceene = "";
    Open(kAvi);
    EXPECT_EQ(Run("click Btn_Back\n"), "");
    EXPECT_TRUE(Engine::Get().quitting());
}

TEST_F(VideoScanScreenTest, ABackKeyHeldSinceBeforeTheScreenStartedIsNoPress) {
    TLX_FileBrowseOption::playFileName = kAvi.string();
    // Open() is not used here because it loads the video scene at once. The key has to be down for
    // some frames before that scene starts.
    StartEngine();
    bool hold = true;
    // The hook reads `hold` by reference on every frame, so assigning to the variable presses or
    // releases Escape, the back key, from the next frame on.
    Engine::Get().AddInputHook(
        [&hold](InputState& s) { s.keys[static_cast<int>(Key::Escape)] = hold; });
    Frames(2);
    Engine::Get().LoadScene(VideoPlayerLayout::kScene);
    Frames(6);
    EXPECT_EQ(ActiveScene(), VideoPlayerLayout::kScene);
    // Letting it go is no press either; the next press is.
    hold = false;
    Frames(3);
    EXPECT_EQ(ActiveScene(), VideoPlayerLayout::kScene);
    hold = true;
    // The first frame turns the key from up to down, which is the press. By the second the scene
    // change has been carried out.
    Frames(1);
    Frames(1);
    EXPECT_EQ(ActiveScene(), "UB_FileBrowser");
}

TEST_F(VideoScanScreenTest, TheHiddenMenuComesBackOnAPressAfterHalfASecond) {
    Open(kAvi);
    EXPECT_EQ(Run("click Btn_HideMenu\nwait 2\nexpect-hidden Btn_Back\nexpect-hidden InfoText\n"),
              "");
    // The whole menu canvas is switched off, which is why the script finds both a button and the
    // info text hidden.
    EXPECT_FALSE(Screen().Canvas_Menu->active());
    // Too early: only a few frames of 1/16 s have passed since the menu was hidden, less than the
    // half second needed. The tap falls on the middle of the 540x960 window.
    EXPECT_EQ(Run("tap 270 480\nwait 2\nexpect-hidden Btn_Back\n"), "");
    EXPECT_EQ(Run("wait-seconds 0.6\ntap 270 480\nwait 2\nexpect-visible Btn_Back\n"), "");
    // Playing went on throughout.
    EXPECT_TRUE(Screen().isPlaying);
}

TEST_F(VideoScanScreenTest, AScanThatThrowsIsLoggedAndTheFrameStillShows) {
    const auto reference = ReadFramesRgb(kAvi);
    Open(kAvi);
    UB_VideoPlayer& s = Screen();
    // A detector set up for another frame size refuses every frame.
    s.UBFaceDetector = std::make_unique<UB_FaceDetector>();
    // The frames are 320x240, so a detector made for 100x100 throws on each. Replacing the
    // screen's own detector makes the failure repeat for as long as the video plays.
    s.UBFaceDetector->init(100, 100, 100, 100);
    testing_support::LogCapture log;
    const int64_t before = s.curPlayer->frame();
    Frames(3);
    EXPECT_TRUE(log.Contains("video scan: "));
    EXPECT_GT(s.curPlayer->frame(), before);
    EXPECT_TRUE(s.isPlaying);
    // Scanning is still switched on here, so a difference of 0 shows that the failed scan left no
    // marks at all in the picture.
    EXPECT_EQ(MaxDifference(Shown(*s.texture), reference.at(ShownIndex())), 0);
}

TEST_F(VideoScanScreenTest, TheSettingOrTheOptionChoosesTheCaptureVariant) {
    // The option outranks the stored setting, as the last row shows: setting capture with option
    // player gives the player. With both empty the player variant is used.
    const struct {
        const char* setting;
        const char* option;
        bool capture;
    } cases[] = {
        {"", "", false},       {"capture", "", true},        {"player", "", false},
        {"", "capture", true}, {"capture", "player", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.option);
        Prefs::Instance().SetString("video", c.setting);
        SetVideoScreenOption(c.option);
        EXPECT_EQ(VideoPlayerLayout::UsesCaptureVariant(), c.capture);
        Open(kMp4);
        // Exactly one of the two screen components may exist. Btn_HideMenu serves as a sign of the
        // layout, because only the player variant has it.
        EXPECT_EQ(Find<UB_VideoPlayerCV>() != nullptr, c.capture);
        EXPECT_EQ(Find<UB_VideoPlayer>() != nullptr, !c.capture);
        EXPECT_EQ(Engine::Get().ActiveScene()->FindWidget("Btn_HideMenu") != nullptr, !c.capture);
        Engine::Destroy();
    }
}

TEST(VideoOptionTest, TheCommandLineTakesCaptureOrPlayer) {
    // Both spellings are taken, the value as the next argument or after an equals sign. The value
    // is case-sensitive, and the option without a value is refused.
    const struct {
        std::vector<std::string> args;
        bool ok;
        const char* video;
    } cases[] = {
        {{"--video", "capture"}, true, "capture"},
        {{"--video=player"}, true, "player"},
        {{"--video", "Capture"}, false, ""},
        {{"--video"}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        // The parser removes what it has understood from the list, so it works on a copy. An empty
        // list afterwards shows that the option and its value were both consumed.
        std::vector<std::string> args = c.args;
        AppOptions options;
        std::string error;
        EXPECT_EQ(cli::ParseWindowOptions(args, options, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(options.video, c.video);
            EXPECT_TRUE(args.empty());
        } else {
            EXPECT_NE(error.find("--video"), std::string::npos) << error;
        }
    }
}

// The detector follows faces from frame to frame. After a jump, rectangles kept from the old
// position would be drawn where a detector that has seen only this frame draws none.
TEST_F(VideoScanScreenTest, AfterASeekALoopOrAStepBackTheMarksAreAFreshScanOfTheFrameShown) {
    enum class Jump { Bar, StepBack, Loop };
    struct Case {
        fs::path file;
        Jump jump;
        const char* name;
    };
    const Case cases[] = {{kAvi, Jump::Bar, "bar"},       {kMp4, Jump::Bar, "bar"},
                          {kAvi, Jump::StepBack, "back"}, {kMp4, Jump::StepBack, "back"},
                          {kAvi, Jump::Loop, "loop"},     {kMp4, Jump::Loop, "loop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " " + c.name);
        const auto reference = ReadFramesRgb(c.file);
        Open(c.file);
        UB_VideoPlayer& s = Screen();
        // Faces followed over the first frames.
        for (int i = 0; i < 60 && ShownIndex() < 20; ++i) Frames(1);
        ASSERT_NE(s.UBFaceDetector, nullptr);
        // Something must be tracked before the jump. With an empty list there would be nothing to
        // carry over, and the comparison at the end would pass without meaning.
        ASSERT_FALSE(s.UBFaceDetector->trackedRects.empty());
        // Indices of the frames the picture may be a scan of: one for the paused jumps, two for
        // the loop, where playback is still running.
        std::vector<int64_t> candidates;
        if (c.jump == Jump::Bar) {
            const auto& rect = s.Slider_ProgresBar->screenRect();
            const float y = rect.centerY();
            const float x2 = rect.x + rect.width * 0.05f;
            EXPECT_EQ(Run("drag " + std::to_string(rect.x + rect.width * 0.5f) + " " +
                          std::to_string(y) + " " + std::to_string(x2) + " " + std::to_string(y) +
                          " 6\nwait 6\nexpect-visible Btn_Play\n"),
                      "");
            // The drag ends at 0.05 of the bar, about frame 4 of 90 or frame 1 of 30, well before
            // the frames on which the faces were followed.
            EXPECT_LT(ShownIndex(), 10);
            candidates = {ShownIndex()};
        } else if (c.jump == Jump::StepBack) {
            EXPECT_EQ(Run("click Btn_Pause\nwait 2\n"), "");
            const int64_t before = ShownIndex();
            Press(Key::Left);
            Frames(4);
            EXPECT_FALSE(s.isPlaying);
            EXPECT_EQ(ShownIndex(), before - 1);
            candidates = {ShownIndex()};
        } else {
            ASSERT_TRUE(RunUntilWrapped([this] { return ShownIndex(); }));
            // The frame scanned last is the one now reported or, where the
            // player moved on after the screen's step, the one before it.
            candidates = {ShownIndex(), std::max<int64_t>(ShownIndex() - 1, 0)};
        }
        double best = 1e9;
        // The closest candidate counts. Each FreshScan() makes a new detector with the same
        // settings, so a best difference of exactly 0 leaves no room for marks from earlier
        // frames.
        for (int64_t k : candidates)
            best = std::min(best, MaxDifference(Shown(*s.texture), FreshScan(reference.at(k))));
        EXPECT_EQ(best, 0);
        Engine::Destroy();
    }
}

TEST_F(VideoScanScreenTest, KeysPlayPauseStepAndChangeTheSpeed) {
    struct Case {
        Key key;
        bool playing;       // after the key
        int64_t moved;      // frames from the one shown before, paused before and after
        const char* speed;  // the progress line's end
    };
    // From playing at 1.000: pause, one on, one back, play, slower, faster.
    const Case cases[] = {
        {Key::Space, false, 0, "x1.000"},      {Key::Right, false, 1, "x1.000"},
        {Key::Left, false, -1, "x1.000"},      {Key::Space, true, 0, "x1.000"},
        {Key::LeftBracket, true, 0, "x0.500"}, {Key::RightBracket, true, 0, "x1.000"}};
    for (const Clip& clip : kClips) {
        SCOPED_TRACE(clip.file.filename().string());
        Open(clip.file);
        UB_VideoPlayer& s = Screen();
        // The wait takes the video some frames in, so that a step either way stays clear of both
        // ends.
        EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 8\n"), "");
        // The rows build on each other: each key starts from the state the row before left, so
        // their order cannot be changed freely.
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.key));
            const int64_t before = ShownIndex();
            const bool wasPlaying = s.isPlaying;
            Press(c.key);
            // Press() has already run two frames, one with the key down and one with it up, so the
            // outcome is read six frames after the key.
            Frames(4);
            EXPECT_EQ(s.isPlaying, c.playing);
            if (!wasPlaying && !c.playing) {
                EXPECT_EQ(ShownIndex(), before + c.moved);
            }
            const std::string line = Info();
            // Six characters are the x and a speed with three decimals, as in x1.000. This length
            // fits only speeds below 10.
            EXPECT_EQ(line.substr(line.size() - 6), c.speed) << line;
        }
        Engine::Destroy();
    }
}
