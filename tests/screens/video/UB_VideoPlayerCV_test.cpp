// The capture variant of the video screen driven headless: every file through
// OpenCV at the screen's own pace, the speed that lasts, the end (also where
// a file claims more frames than it has), the bar that only shows, the fit
// made once, properties, errors and leaving.
#include "screens/video/UB_VideoPlayerCV.h"

#include <gtest/gtest.h>

#include "detection/UB_FaceDetector.h"
#include "platform/services/prefs.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"
#include "screens/video/VideoScreenFixture.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::MaxDifference;
using testing_support::ReadFramesRgb;
using tlx::FileBrowser::TLX_FileBrowseOption;
using tlx::MsgBox::TLX_MsgStatus;

namespace {

const auto kAvi = testing_support::ClipAvi();
const auto kMp4 = testing_support::ClipMp4();
const auto kWrongCount = testing_support::ClipWrongCount();

// Puts the shared video screen fixture onto the capture variant. The preference is set in SetUp,
// before a test opens a file, because it decides which screen the scene gets.
class CaptureScreenTest : public video_testing::VideoScreenTest {
  protected:
    void SetUp() override {
        VideoScreenTest::SetUp();
        Prefs::Instance().SetString("video", "capture");
    }
    // Looked up anew on each call, since every Engine::Destroy and Open replaces the screen. A
    // reference kept from before a Destroy must not be used afterwards.
    UB_VideoPlayerCV& Screen() {
        auto* screen = Find<UB_VideoPlayerCV>();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // The capture reports the index of the next frame to decode, so the picture on screen is frame
    // Position() - 1, which is how the tests index their reference frames.
    int64_t Position() {
        return static_cast<int64_t>(Screen().capture.get(cv::CAP_PROP_POS_FRAMES));
    }
    std::string Info() { return Screen().InfoText->text; }
    // The size is compared first because the subtraction is unsigned: with a line shorter than the
    // tail it would wrap round to a huge offset.
    bool InfoEndsWith(const std::string& tail) {
        const std::string line = Info();
        return line.size() >= tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }
};

}  // namespace

TEST_F(CaptureScreenTest, AnMp4PlaysThroughTheCaptureAndEveryShownFrameIsScanned) {
    const auto reference = ReadFramesRgb(kMp4);
    Open(kMp4);
    UB_VideoPlayerCV& s = Screen();
    // In this variant an MP4 goes through OpenCV as well, so the scene has no engine player at
    // all.
    EXPECT_EQ(Find<VideoPlayer>(), nullptr);
    ASSERT_TRUE(s.capture.isOpened());
    EXPECT_TRUE(s.isPlaying);
    EXPECT_EQ(s.frameCount(), 30u);
    EXPECT_FLOAT_EQ(s.MidFps, 30);
    ASSERT_TRUE(s.texture);
    EXPECT_EQ(s.texture->format(), TextureFormat::RGB24);
    // The picture's 320 units fill the width of a 540x960 view, and the orthographic size is half
    // the view's height: 320 * 960 / 540 / 2 = 284.4.
    EXPECT_FLOAT_EQ(Engine::Get().ActiveScene()->camera().orthographicSize,
                    320.0f * 960.0f / 540.0f / 2);
    // Run returns an empty string when every step of the script succeeds. The buttons offer the
    // opposite of the current state: Btn_Pause while playing, Btn_PlayNoLoop while looping.
    EXPECT_EQ(Run("expect-visible Btn_Pause\nexpect-visible Btn_NoScaneFace\n"
                  "expect-visible Btn_PlayNoLoop\nexpect-visible Btn_Back\n"
                  "expect-visible Btn_Properties\nexpect-visible Slider_ProgresBar\n"),
              "");
    EXPECT_EQ(Engine::Get().ActiveScene()->FindWidget("Btn_HideMenu"), nullptr);
    // The bound of 40 engine frames makes a stuck video fail the checks below instead of hanging
    // the test.
    for (int i = 0; i < 40 && Position() < 21; ++i) Frames(1);
    EXPECT_FALSE(s.UBFaceDetector->trackedRects.empty());
    // Marks are drawn into the shown picture, so it has to differ strongly from the plain decoded
    // frame. With scanning switched off, further down, the two must be identical.
    EXPECT_GT(MaxDifference(Shown(*s.texture), reference.at(Position() - 1)), 60);
    EXPECT_EQ(Info(), std::to_string(Position()) + "(30)x1.000");
    EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 2\n"), "");
    EXPECT_EQ(MaxDifference(Shown(*s.texture), reference.at(Position() - 1)), 0);
}

TEST_F(CaptureScreenTest, TheChosenSpeedLastsThroughPauseAndPlay) {
    Open(kAvi);
    // Two halvings take 30 fps to 7.5, which the progress line shows as 7.5 / 30 = 0.250.
    EXPECT_EQ(Run("click Btn_NoScaneFace\nclick Btn_PlaySlow\nclick Btn_PlaySlow\nwait 2\n"), "");
    EXPECT_FLOAT_EQ(Screen().fps, 7.5f);
    EXPECT_TRUE(InfoEndsWith("x0.250")) << Info();
    EXPECT_EQ(Run("click Btn_Pause\nwait 2\nexpect-visible Btn_Play\n"), "");
    const int64_t held = Position();
    Frames(5);
    EXPECT_EQ(Position(), held);
    // Play must carry on at the chosen pace here, unlike TLX_VideoPlayer, whose Play goes back to
    // the file's own rate.
    EXPECT_EQ(Run("click Btn_Play\nwait 2\n"), "");
    EXPECT_TRUE(InfoEndsWith("x0.250")) << Info();
    // At 7.5 frames a second, half a second of engine frames decodes 3 or 4
    // frames (8 at the nominal pace).
    const int64_t before = Position();
    Frames(8);
    EXPECT_GE(Position() - before, 3);
    EXPECT_LE(Position() - before, 4);
    // Up to the bound: 15, 30, 60, 100.
    EXPECT_EQ(Run("click Btn_PlayFaster\nclick Btn_PlayFaster\nclick Btn_PlayFaster\n"
                  "click Btn_PlayFaster\nwait 1\n"),
              "");
    EXPECT_FLOAT_EQ(Screen().fps, 100);
    // The speed shown is 100 / 30 = 3.333, because the last step stops at 100 and not at 120.
    EXPECT_TRUE(InfoEndsWith("x3.333")) << Info();
}

TEST_F(CaptureScreenTest, TheEndStopsWithoutLoopingAlsoWhereTheFileClaimsMoreFrames) {
    testing_support::TempDir temp;
    // Half of the file's bytes leave fewer pictures while the header still claims them all.
    testing_support::WriteTruncatedCopy(kAvi, temp / "cut.avi", fs::file_size(kAvi) / 2);
    struct Case {
        fs::path file;
        bool countCorrected;  // the file claims more frames than it has
    };
    for (const Case& c :
         {Case{kAvi, false}, Case{kWrongCount, true}, Case{temp / "cut.avi", true}}) {
        SCOPED_TRACE(c.file.filename().string());
        Open(c.file);
        UB_VideoPlayerCV& s = Screen();
        // Read before playing, because reaching the end replaces the claimed count by the real
        // one.
        const uint64_t claimed = s.frameCount();
        EXPECT_EQ(Run("click Btn_NoScaneFace\nclick Btn_PlayNoLoop\nwait 1\n"
                      "expect-visible Btn_PlayLoop\n"),
                  "");
        // 300 engine frames are well over the 90 that the longest clip needs at one picture each,
        // so running out means the end was missed.
        for (int i = 0; i < 300 && !s.isEnd; ++i) Frames(1);
        ASSERT_TRUE(s.isEnd);
        EXPECT_FALSE(s.isPlaying);
        EXPECT_EQ(s.frameCount() < claimed, c.countCorrected);
        EXPECT_EQ(Info(),
                  std::to_string(Position()) + "(" + std::to_string(s.frameCount()) + ")x1.000");
        // The bar's range must follow the corrected count, or it would stop short of its right
        // edge at the end.
        EXPECT_EQ(s.Slider_ProgresBar->maxValue(), static_cast<float>(s.frameCount()));
        EXPECT_EQ(Run("expect-visible Btn_Play\nclick Btn_Play\nwait 3\n"), "");
        EXPECT_FALSE(s.isEnd);
        EXPECT_TRUE(s.isPlaying);
        // Play after the end starts from the first frame, so three engine frames later only a few
        // frames have been decoded.
        EXPECT_LE(Position(), 4);
        Engine::Destroy();

        // The second opening leaves looping on, and the same files must then return to the start
        // by themselves and keep playing.
        Open(c.file);
        EXPECT_EQ(Run("click Btn_NoScaneFace\n"), "");
        EXPECT_TRUE(RunUntilWrapped([this] { return Position(); }));
        EXPECT_TRUE(Screen().isPlaying);
        Engine::Destroy();
    }
}

TEST_F(CaptureScreenTest, DraggingTheBarSeeksNothing) {
    Open(kAvi);
    EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 10\nclick Btn_Pause\nwait 1\n"), "");
    const int64_t held = Position();
    // The drag runs from 30 to 80 percent of the bar. If it sought, the 90-frame clip would land
    // near frame 72, far from the ten or so frames played so far.
    const auto& rect = Screen().Slider_ProgresBar->screenRect();
    const float y = rect.centerY();
    EXPECT_EQ(
        Run("drag " + std::to_string(rect.x + rect.width * 0.3f) + " " + std::to_string(y) + " " +
            std::to_string(rect.x + rect.width * 0.8f) + " " + std::to_string(y) + " 4\nwait 2\n"),
        "");
    EXPECT_EQ(Position(), held);
    // The bar must not keep the dragged value either: it goes back to the held position.
    EXPECT_EQ(Screen().Slider_ProgresBar->value(), static_cast<float>(held));
}

TEST_F(CaptureScreenTest, TurningTheScreenKeepsTheFirstFit) {
    Open(kAvi);
    const float fit = Engine::Get().ActiveScene()->camera().orthographicSize;
    EXPECT_EQ(Run("resize 960 540\nwait 3\n"), "");
    // The fit is worked out once for the upright window and kept; a new fit for 960x540 would give
    // another size.
    EXPECT_FLOAT_EQ(Engine::Get().ActiveScene()->camera().orthographicSize, fit);
    // The bars follow the screen's shape all the same.
    EXPECT_FLOAT_EQ(Screen().Panel_MenuBot->anchorMax.y, 0.28f);
}

TEST_F(CaptureScreenTest, PropertiesErrorsAndLeaving) {
    Open(kMp4);
    EXPECT_EQ(Run("click Btn_Properties\nwait 1\n"), "");
    // The duration is the frame count over the rate, 30 / 30 = 1.0 s.
    EXPECT_EQ(Box().msgText, "File:'" + kMp4.string() +
                                 "'\nDuration: 1.0 sec, Frames: 30\nFPS: 30, Size: 320x240");
    EXPECT_EQ(Run("click Btn_Back\nwait 2\nexpect-scene UB_FileBrowser\n"), "");
    // Leaving empties the hand-over.
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, "");
    Engine::Destroy();

    testing_support::TempDir temp;
    // An empty path, as when no file was handed over, must fail in the same way as a missing file,
    // with an empty name between the quotes.
    for (const fs::path& file : {fs::path(), temp / "missing.mp4"}) {
        SCOPED_TRACE(file.string());
        Open(file);
        EXPECT_EQ(Box().Status, TLX_MsgStatus::Show);
        EXPECT_EQ(Box().msgText, "Error open file:'" + file.string() + "'");
        EXPECT_FALSE(Screen().texture);
        // The box is closed first, so that the text checked next comes from the properties button.
        // Without an open file that button repeats the error instead of showing values.
        Box().onBtnOk();
        EXPECT_EQ(Run("wait 1\nclick Btn_Properties\nwait 1\n"), "");
        EXPECT_EQ(Box().msgText, "Error open file:'" + file.string() + "'");
        Engine::Destroy();
    }
    // With no scene to return to, Back ends the program instead of loading another scene.
    UB_Options::returnSceene = "";
    Open(kAvi);
    EXPECT_EQ(Run("click Btn_Back\n"), "");
    EXPECT_TRUE(Engine::Get().quitting());
}

TEST_F(CaptureScreenTest, AScanThatThrowsIsLoggedAndTheFrameStillShows) {
    const auto reference = ReadFramesRgb(kAvi);
    Open(kAvi);
    UB_VideoPlayerCV& s = Screen();
    s.UBFaceDetector = std::make_unique<UB_FaceDetector>();
    // The replacement detector is set up with values that do not suit this clip, which makes the
    // scan throw.
    s.UBFaceDetector->init(100, 100, 100, 100);
    testing_support::LogCapture log;
    Frames(3);
    EXPECT_TRUE(log.Contains("video scan: "));
    // The exception has to be caught before the picture is shown: the frame still appears, exactly
    // as decoded and without marks.
    EXPECT_EQ(MaxDifference(Shown(*s.texture), reference.at(Position() - 1)), 0);
}

TEST_F(CaptureScreenTest, AfterALoopTheMarksAreAFreshScanOfTheFrameShown) {
    const auto reference = ReadFramesRgb(kMp4);
    Open(kMp4);
    UB_VideoPlayerCV& s = Screen();
    // A face followed up to the last frames.
    for (int i = 0; i < 60 && Position() < 25; ++i) Frames(1);
    ASSERT_NE(s.UBFaceDetector, nullptr);
    // Without a face being followed just before the end, nothing could be carried over the loop
    // and the comparison below would prove little.
    ASSERT_FALSE(s.UBFaceDetector->trackedRects.empty());
    ASSERT_TRUE(RunUntilWrapped([this] { return Position(); }));
    // The expected picture is the same frame scanned without any history. An exact match means
    // that faces tracked at the end of the clip were dropped when it started over.
    EXPECT_EQ(MaxDifference(Shown(*s.texture), FreshScan(reference.at(Position() - 1))), 0);
}

TEST_F(CaptureScreenTest, KeysPlayPauseChangeTheSpeedAndGoBack) {
    Open(kAvi);
    UB_VideoPlayerCV& s = Screen();
    struct Case {
        Key key;
        bool playing;       // after the key
        const char* speed;  // the progress line's end
    };
    // The cases build on each other: Space pauses and then resumes, and the right bracket undoes
    // the halving of the left one.
    const Case cases[] = {{Key::Space, false, "x1.000"},
                          {Key::Space, true, "x1.000"},
                          {Key::LeftBracket, true, "x0.500"},
                          {Key::RightBracket, true, "x1.000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        Press(c.key);
        Frames(2);
        EXPECT_EQ(s.isPlaying, c.playing);
        EXPECT_TRUE(InfoEndsWith(c.speed)) << Info();
    }
    // Escape does what the back button does and returns to the file browser.
    Press(Key::Escape);
    Frames(2);
    EXPECT_EQ(ActiveScene(), "UB_FileBrowser");
}
