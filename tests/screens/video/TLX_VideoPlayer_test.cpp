/*
 * Plays real clips through the video screen's picture object in a headless engine and compares the
 * pictures it hands out with frames decoded separately from the same files. The file's extension
 * picks one of two back ends, an OpenCV capture or the engine's own player, and several tests put
 * a file of each kind through the same calls. Each test starts with a fresh engine and scene; the
 * usual order is to open, run a frame so the engine player can prepare, Play, then alternate
 * engine frames with requests for a picture. Time moves only when a frame is run, so the pace can
 * be counted in engine frames.
 */
#include "screens/video/TLX_VideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/video/video_player.h"
#include "support/TestSupport.h"
#include "support/VideoTestSupport.h"

using namespace platform;
using testing_support::MaxDifference;
using testing_support::ReadFramesRgb;
using tlx::Video::TLX_VideoPlayer;

namespace {

// Numbers in the tests follow from these clips: the AVI has 90 frames and the MP4 30, both 320x240
// at 30 fps, so they last 3 s and 1 s.
const auto kAvi = testing_support::ClipAvi();
const auto kMp4 = testing_support::ClipMp4();
const auto kWrongCount = testing_support::ClipWrongCount();

// A headless engine and the video screen's picture object: the engine's
// player and the frame-stepped player side by side. Engine frames last 1/16 s
// (longer than a 30 fps frame, so capture mode hands out a frame every engine
// frame) unless a test asks for 1/30 s (one engine-mode frame each).
class TLX_VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { StartEngine(1.0 / 16.0); }
    void TearDown() override {
        Engine::Destroy();
        // The switch is static and outlives the engine, so a test that turned it off would
        // otherwise take the engine player away from the tests after it.
        VideoPlayer::SetSupported(true);
    }
    // Tests call this again to change the frame length or drop the engine player. That replaces
    // the scene, so component pointers or references kept from before must not be used.
    void StartEngine(double frameSeconds, bool withEnginePlayer = true) {
        Engine::Destroy();
        std::string error;
        // A failed ASSERT leaves only this helper, not the test that called it; the same holds for
        // Open.
        ASSERT_TRUE(
            Engine::Create(std::make_unique<HeadlessBackend>(frameSeconds), WindowConfig{}, error))
            << error;
        // The flag is captured by value because the builder runs from LoadScene, not here. Both
        // fixture pointers are filled in at that moment.
        Engine::Get().RegisterScene("UB_VideoPlayer", [this, withEnginePlayer](Scene& s) {
            engine = withEnginePlayer ? &s.AddComponent<VideoPlayer>() : nullptr;
            player = &s.AddComponent<TLX_VideoPlayer>();
        });
        Engine::Get().LoadScene("UB_VideoPlayer");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().RunFrame();
    }
    // Opens and waits (one frame) for the engine player to prepare.
    void Open(const std::filesystem::path& file) {
        // The capture is ready as soon as open returns, while the engine player needs the frame
        // that follows; running it for both lets tests treat the two alike.
        player->open(file.string());
        Frames(1);
        ASSERT_TRUE(player->isOpen()) << file;
    }
    // Runs one frame, then asks for the frame to show.
    bool Step(cv::Mat& rgb) {
        // The frame has to come first: capture mode gives at most one picture per engine frame
        // here, so asking again without running one returns false.
        Frames(1);
        return player->getFrame(rgb);
    }

    // Both point into the current scene and are not owned here. This one stays null when the scene
    // is built without the engine player.
    VideoPlayer* engine = nullptr;
    TLX_VideoPlayer* player = nullptr;
};

TEST_F(TLX_VideoPlayerTest, StartsWithItsInitialValues) {
    EXPECT_EQ(player->MinFps, 1.0f);
    EXPECT_EQ(player->MaxFps, 100.0f);
    EXPECT_EQ(player->ErrHelper, nullptr);
    EXPECT_EQ(player->curPlayer, engine);
    EXPECT_FALSE(player->capture.isOpened());
    EXPECT_FALSE(player->isUseCV);
    // The texture exists before any file is opened, at a placeholder size of 2x2; playing a clip
    // in engine mode brings it to the clip's size.
    ASSERT_NE(player->videoFrame, nullptr);
    EXPECT_EQ(player->videoFrame->width(), 2);
    EXPECT_EQ(player->videoFrame->height(), 2);
    EXPECT_EQ(player->videoFrame->format(), TextureFormat::RGBA32);
    EXPECT_TRUE(player->rgbaMat.empty());
    EXPECT_TRUE(player->isLoop);
    EXPECT_FALSE(player->isPlay);
    EXPECT_EQ(player->nextTimeCapturaFrame, 0.0f);
    EXPECT_FALSE(player->isOpen());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(TLX_VideoPlayerTest, TheExtensionChoosesTheBackEnd) {
    struct Case {
        const char* name;
        bool capture;
    };
    // Letter case and trailing spaces do not matter, but a trailing tab does. Only the last
    // extension of the file name counts, so "clip.avi.mp4" goes to the engine player, and a dot in
    // a folder name is not taken for one.
    const Case cases[] = {
        {"clip.avi", true},         {"clip.AVI ", true},   {"clip.mov  ", true},
        {"clip.mjpeg", true},       {"clip.MJpeg", true},  {"x.mp4", false},
        {"x.mkv", false},           {"x.WEBM", false},     {"clip.avi.mp4", false},
        {"clip.mp4.avi", true},     {"clip", false},       {"clip.", false},
        {"folder.avi/clip", false}, {"clip.avi\t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        testing_support::LogCapture log;
        player->open(c.name);
        // Checked straight after open with no frame run: the choice comes from the name alone and
        // holds even if the file cannot be opened.
        EXPECT_EQ(player->isUseCV, c.capture);
        // The engine player is switched on only for its own files.
        EXPECT_EQ(engine->enabled(), !c.capture);
        // The name is logged as it was given, trailing spaces included.
        EXPECT_TRUE(log.Contains(std::string("Open video file: ") + c.name));
    }
}

TEST_F(TLX_VideoPlayerTest, CapitalsAndTrailingBlanksPlayThroughTheCapture) {
    testing_support::TempDir temp;
    std::filesystem::copy_file(kAvi, temp / "clip.AVI");
    std::filesystem::copy_file(kAvi, temp / "clip.mov");
    // The copy on disk is "clip.mov" without the blank, so the blank has to be dropped from the
    // path that is opened, not just when the extension is compared.
    for (const std::string name : {"clip.AVI", "clip.mov "}) {
        SCOPED_TRACE(name);
        player->open((temp / name).string());
        EXPECT_TRUE(player->isUseCV);
        EXPECT_TRUE(player->isOpen());
        EXPECT_EQ(player->frameCount(), 90u);
    }
    // Going from a capture file to an engine file must also release the capture, or the AVI would
    // stay open behind the MP4.
    Open(kMp4);
    EXPECT_FALSE(player->isUseCV);
    EXPECT_FALSE(player->capture.isOpened());
    EXPECT_TRUE(engine->isPrepared());
}

TEST_F(TLX_VideoPlayerTest, PropertiesAnswerFromTheBackEndInUse) {
    struct Case {
        std::filesystem::path file;
        bool capture;
        uint64_t frames;
    };
    for (const Case& c : {Case{kAvi, true, 90}, Case{kMp4, false, 30}}) {
        SCOPED_TRACE(c.file.filename().string());
        Open(c.file);
        EXPECT_EQ(player->isUseCV, c.capture);
        EXPECT_EQ(player->width(), 320u);
        EXPECT_EQ(player->height(), 240u);
        EXPECT_FLOAT_EQ(player->frameRate(), 30.0f);
        EXPECT_EQ(player->frameCount(), c.frames);
        // The length is the frame count over the rate: 90 / 30 = 3 s for the AVI and 30 / 30 = 1 s
        // for the MP4.
        EXPECT_DOUBLE_EQ(player->length(), c.frames / 30.0);
        EXPECT_EQ(player->frame(), 0);
        EXPECT_FALSE(player->isPlaying());

        player->Play();
        EXPECT_TRUE(player->isPlaying());
        // MidFps is the file's own rate and fps the pace in use; the speed is fps / MidFps.
        // Setting the speed to 0.5 therefore gives 30 * 0.5 = 15.
        EXPECT_FLOAT_EQ(player->MidFps, 30.0f);
        EXPECT_FLOAT_EQ(player->fps, 30.0f);
        EXPECT_FLOAT_EQ(player->playbackSpeed(), 1.0f);
        player->setPlaybackSpeed(0.5f);
        EXPECT_FLOAT_EQ(player->fps, 15.0f);
        EXPECT_FLOAT_EQ(player->playbackSpeed(), 0.5f);

        // Looping reaches the engine player in either mode.
        player->setIsLooping(false);
        EXPECT_FALSE(player->isLooping());
        EXPECT_FALSE(engine->isLooping());
        player->setIsLooping(true);
        EXPECT_TRUE(engine->isLooping());

        player->Pause();
        EXPECT_FALSE(player->isPlaying());
        player->Play();
        EXPECT_TRUE(player->isPlaying());
        player->Stop();
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST_F(TLX_VideoPlayerTest, CaptureModeHandsOutRgbFramesAtItsPace) {
    // The reference frames are decoded apart from the player, so comparing by index catches
    // skipped, repeated or channel-swapped pictures.
    const auto reference = ReadFramesRgb(kAvi);
    Open(kAvi);
    cv::Mat rgb;
    EXPECT_FALSE(player->getFrame(rgb));  // no pace before Play
    player->Play();
    for (int k = 0; k < 4; ++k) {
        // At 30 fps a picture is due every 0.033 s and an engine frame lasts 0.0625 s, so one is
        // always due. The pace gives one picture per engine frame and does not skip ahead to catch
        // up.
        ASSERT_TRUE(Step(rgb)) << k;
        EXPECT_EQ(rgb.type(), CV_8UC3);
        EXPECT_EQ(rgb.size(), cv::Size(320, 240));
        EXPECT_EQ(MaxDifference(rgb, reference[k]), 0) << "frame " << k;
        // A second call in the same engine frame has nothing new.
        EXPECT_FALSE(player->getFrame(rgb));
        EXPECT_EQ(player->frame(), k + 1);  // the next frame to decode
    }
    // 15 frames a second: a frame every second engine frame of 1/16 s.
    player->StepPlaySlow();
    int given = 0;
    // A picture at 15 fps lasts 0.067 s, slightly more than one engine frame of 0.0625 s, so every
    // other step comes back empty and 8 steps give 4 pictures.
    for (int i = 0; i < 8; ++i) given += Step(rgb);
    EXPECT_EQ(given, 4);
    // A slower pace delays pictures but drops none: frames 0 to 3 went out above and 4 to 7 here,
    // which leaves frame 7 in rgb.
    EXPECT_EQ(MaxDifference(rgb, reference[7]), 0);
    // Play resets the pace.
    player->Play();
    EXPECT_FLOAT_EQ(player->playbackSpeed(), 1.0f);
    given = 0;
    for (int i = 0; i < 4; ++i) given += Step(rgb);
    EXPECT_EQ(given, 4);
}

TEST_F(TLX_VideoPlayerTest, EngineModeReadsTheEnginePlayersPictureBack) {
    // With engine frames of 1/30 s the 30 fps clip moves on by exactly one frame each time, so the
    // loop counter can serve as the frame index.
    StartEngine(1.0 / 30.0);
    const auto reference = ReadFramesRgb(kMp4);
    player->open(kMp4.string());
    cv::Mat rgb;
    EXPECT_FALSE(player->getFrame(rgb));  // still preparing
    Frames(1);
    ASSERT_TRUE(player->isOpen());
    player->Play();
    // Counting starts at 1 because the first engine frame after Play already moves the video from
    // frame 0 to frame 1. Here frame() is the frame shown, whereas in capture mode it is the next
    // one to decode.
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(Step(rgb));
        EXPECT_EQ(player->frame(), k);
        EXPECT_EQ(rgb.type(), CV_8UC3);
        EXPECT_EQ(rgb.size(), cv::Size(320, 240));
        EXPECT_EQ(MaxDifference(rgb, reference[k]), 0) << "frame " << k;
    }
    EXPECT_EQ(player->videoFrame->width(), 320);
    EXPECT_EQ(player->videoFrame->height(), 240);
    // The picture is read back with four channels into rgbaMat and handed out with three.
    EXPECT_EQ(player->rgbaMat.size(), cv::Size(320, 240));
    EXPECT_EQ(player->rgbaMat.type(), CV_8UC4);
    // Every call yields the current picture, whether or not the video moved on.
    ASSERT_TRUE(player->getFrame(rgb));
    EXPECT_EQ(MaxDifference(rgb, reference[3]), 0);
    player->Pause();
    Frames(3);
    ASSERT_TRUE(player->getFrame(rgb));
    EXPECT_EQ(MaxDifference(rgb, reference[3]), 0);
}

TEST_F(TLX_VideoPlayerTest, SpeedStepsHalveAndDoubleWithinTheBounds) {
    StartEngine(1.0 / 30.0);
    for (const auto& file : {kAvi, kMp4}) {
        SCOPED_TRACE(file.filename().string());
        Open(file);
        const bool engineMode = !player->isUseCV;
        player->Play();
        // Halving 30 gives 15, 7.5, 3.75 and 1.875; the next step would be 0.9375, which MinFps
        // raises to 1, and it stays there.
        const float slow[] = {15, 7.5f, 3.75f, 1.875f, 1, 1};
        for (float pace : slow) {
            player->StepPlaySlow();
            EXPECT_FLOAT_EQ(player->fps, pace);
            if (engineMode) {
                // The engine player's speed has its own floor of 0.1: 3.75 / 30 = 0.125 passes,
                // but 1.875 / 30 = 0.0625 becomes 0.1 while fps still reads 1.875. Capture mode
                // has no such floor.
                EXPECT_FLOAT_EQ(engine->playbackSpeed(), std::max(pace / 30.0f, 0.1f));
            } else {
                EXPECT_FLOAT_EQ(player->playbackSpeed(), pace / 30.0f);
            }
        }
        player->Play();
        EXPECT_FLOAT_EQ(player->fps, 30.0f);
        player->StepPlayFaster();
        EXPECT_FLOAT_EQ(player->fps, 60.0f);
        player->StepPlayFaster();
        // Doubling 60 would give 120; MaxFps holds it at 100, and further steps change nothing.
        EXPECT_FLOAT_EQ(player->fps, 100.0f);
        player->StepPlayFaster();
        EXPECT_FLOAT_EQ(player->fps, 100.0f);
        if (engineMode) {
            EXPECT_FLOAT_EQ(engine->playbackSpeed(), 100.0f / 30.0f);
        }
    }
    // The engine player's speed stops at 10 when MaxFps allows more.
    player->MaxFps = 1000;
    player->Play();
    // The MP4 was opened last, so this runs in engine mode. Four doublings take 30 to 480, which
    // would be a speed of 16, and the engine player is given 10.
    for (int i = 0; i < 4; ++i) player->StepPlayFaster();
    EXPECT_FLOAT_EQ(player->fps, 480.0f);
    EXPECT_FLOAT_EQ(engine->playbackSpeed(), 10.0f);
}

TEST_F(TLX_VideoPlayerTest, BeforePlayTheEngineSpeedStepsFromItsCurrentValue) {
    Open(kMp4);
    // The file's rate is only taken over by Play. Until then fps / MidFps has no meaning, so the
    // steps halve and double the engine player's own speed, starting from 1.
    ASSERT_EQ(player->MidFps, 0.0f);
    player->StepPlaySlow();
    EXPECT_FLOAT_EQ(player->fps, 1.0f);  // 0 raised to MinFps
    EXPECT_FLOAT_EQ(engine->playbackSpeed(), 0.5f);
    player->StepPlayFaster();
    player->StepPlayFaster();
    // From 0.5 the two steps go to 1 and then 2.
    EXPECT_FLOAT_EQ(engine->playbackSpeed(), 2.0f);
    // Capture mode has no speed before Play.
    Open(kAvi);
    EXPECT_EQ(player->playbackSpeed(), 0.0f);
}

TEST_F(TLX_VideoPlayerTest, FilesWithoutAUsableRatePlayAtTwentyFive) {
    testing_support::TempDir temp;
    testing_support::WriteMjpegAvi(kAvi, temp / "slow.avi", 10, 1);
    testing_support::WriteRawMjpeg(kAvi, temp / "raw.mjpeg", 10);
    for (const std::string name : {"slow.avi", "raw.mjpeg"}) {
        SCOPED_TRACE(name);
        Open(temp / name);
        player->Play();
        // Without a usable rate the pace has to come from a fallback; a zero here would leave no
        // frame duration to play by.
        EXPECT_FLOAT_EQ(player->MidFps, 25.0f);
        EXPECT_FLOAT_EQ(player->fps, 25.0f);
    }
    // The raw stream reports no usable count: it ends where its pictures end.
    EXPECT_EQ(player->frameCount(), 0u);
    // Looping is on by default and would start the stream over, so more than ten pictures would be
    // counted. The raw stream is the file still open after the loop.
    player->setIsLooping(false);
    cv::Mat rgb;
    int given = 0;
    // At 25 fps a picture lasts 0.04 s, less than an engine frame, so the ten pictures take ten
    // steps and the other five find the stream ended.
    for (int i = 0; i < 15; ++i) given += Step(rgb);
    EXPECT_EQ(given, 10);
    Frames(1);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(TLX_VideoPlayerTest, CaptureModeStopsOrLoopsAtTheEnd) {
    const auto reference = ReadFramesRgb(kAvi);
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        Open(kAvi);
        player->setIsLooping(loop);
        player->Play();
        cv::Mat rgb;
        for (int k = 0; k < 90; ++k) ASSERT_TRUE(Step(rgb)) << k;
        EXPECT_EQ(MaxDifference(rgb, reference[89]), 0);
        Frames(1);  // the end is handled in the frame after the last was read
        if (loop) {
            EXPECT_TRUE(player->isPlaying());
            EXPECT_EQ(player->frame(), 0);
            // The first picture of the new round is available in the same engine frame that
            // handles the end, so a loop leaves no empty frame.
            ASSERT_TRUE(player->getFrame(rgb));
            EXPECT_EQ(MaxDifference(rgb, reference[0]), 0);
        } else {
            EXPECT_FALSE(player->isPlaying());
            EXPECT_FALSE(player->getFrame(rgb));
        }
    }
}

// An AVI cut short still claims the 90 frames of its header: the first grab
// that fails is the end.
TEST_F(TLX_VideoPlayerTest, AWrongFrameCountStillEndsTheCapture) {
    testing_support::TempDir temp;
    const auto cut = temp / "cut.avi";
    testing_support::WriteTruncatedCopy(kAvi, cut, 500000);
    const auto reference = ReadFramesRgb(cut);
    const int real = static_cast<int>(reference.size());
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        Open(cut);
        // Opening the file again reads the header again, so the second pass starts from 90
        // although the first pass had corrected the count.
        ASSERT_EQ(player->frameCount(), 90u);
        // Guards the test itself: if the cut removed no whole frame, the failing grab would never
        // be reached.
        ASSERT_LT(real, 90);
        player->setIsLooping(loop);
        player->Play();
        cv::Mat rgb;
        for (int k = 0; k < real; ++k) ASSERT_TRUE(Step(rgb)) << k;
        // This step is empty even when looping, because the end is only discovered by the failed
        // grab. The jump back to the start happens in the engine frame after it.
        EXPECT_FALSE(Step(rgb));  // nothing after the last picture
        // The count is now the frames the file has.
        EXPECT_EQ(player->frameCount(), static_cast<uint64_t>(real));
        Frames(1);
        EXPECT_EQ(player->isPlaying(), loop);
        if (loop) {
            EXPECT_EQ(player->frame(), 0);
            ASSERT_TRUE(player->getFrame(rgb));
            EXPECT_EQ(MaxDifference(rgb, reference[0]), 0);
        }
    }
}

TEST_F(TLX_VideoPlayerTest, SettingTheFrameSeeksInBothModes) {
    StartEngine(1.0 / 30.0);
    const auto avi = ReadFramesRgb(kAvi);
    Open(kAvi);
    player->setFrame(45);
    EXPECT_EQ(player->frame(), 45);
    player->Play();
    cv::Mat rgb;
    // No engine frame is needed in between: the first picture after Play is due at once. It is
    // frame 45, and the position then moves to 46.
    ASSERT_TRUE(player->getFrame(rgb));
    EXPECT_EQ(MaxDifference(rgb, avi[45]), 0);
    EXPECT_EQ(player->frame(), 46);

    const auto mp4 = ReadFramesRgb(kMp4);
    Open(kMp4);
    player->setFrame(20);
    EXPECT_EQ(player->frame(), 20);
    // The engine player gets one frame to bring the sought picture up. Play was never called, so
    // that frame does not move the video on from 20.
    Frames(1);
    ASSERT_TRUE(player->getFrame(rgb));
    // A difference of up to 2 is accepted after a seek, where frames reached by playing on must
    // match exactly.
    EXPECT_LE(MaxDifference(rgb, mp4[20]), 2);
}

// Looping and the end are the engine player's own business; the Matroska
// clip claims 75 frames (from its longer sound track) and has 30.
TEST_F(TLX_VideoPlayerTest, EngineModeEndIsTheEnginePlayersOwn) {
    StartEngine(1.0 / 30.0);
    struct Case {
        std::filesystem::path file;
        uint64_t reported;
    };
    for (const Case& c : {Case{kMp4, 30}, Case{kWrongCount, 75}}) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(c.file.filename().string() + (loop ? " looping" : ""));
            player->isLoop = loop;  // handed over when the file opens
            Open(c.file);
            EXPECT_EQ(player->frameCount(), c.reported);
            player->Play();
            // From frame 0, 29 engine frames of 1/30 s lead to frame 29, the last one. The 30th
            // passes the end: back to 0 when looping, otherwise held at 29.
            Frames(29);
            EXPECT_EQ(player->frame(), 29);
            Frames(1);
            EXPECT_EQ(player->isPlaying(), loop);
            EXPECT_EQ(player->frame(), loop ? 0 : 29);
            // Reaching the end replaces a wrong count by the real one, and the length follows: 30
            // / 30 = 1 s where 75 frames had been reported.
            EXPECT_EQ(player->frameCount(), 30u);
            EXPECT_DOUBLE_EQ(player->length(), 1.0);
        }
    }
}

TEST_F(TLX_VideoPlayerTest, FilesThatCannotOpenFailCleanly) {
    testing_support::TempDir temp;
    // A run of identical bytes exists as a file but is no video, so opening fails at a later point
    // than for a missing file. Each back end gets both kinds.
    testing_support::WriteFile(temp / "noise.avi", std::string(5000, '\x13'));
    testing_support::WriteFile(temp / "noise.mp4", std::string(5000, '\x13'));
    for (const std::string name : {"missing.avi", "noise.avi", "missing.mp4", "noise.mp4"}) {
        SCOPED_TRACE(name);
        testing_support::LogCapture log;
        player->open((temp / name).string());
        // The engine player reports a failure only while preparing, after open has returned, so
        // frames must run before the result is checked.
        Frames(2);
        EXPECT_FALSE(player->isOpen());
        player->Play();
        cv::Mat rgb;
        EXPECT_FALSE(Step(rgb));
        EXPECT_TRUE(rgb.empty());
        EXPECT_EQ(player->width(), 0u);
        EXPECT_EQ(player->frameCount(), 0u);
        // With no frames and no rate the length must be a plain 0; a bare 0 / 0 would be NaN and
        // fail this comparison.
        EXPECT_EQ(player->length(), 0.0);
        // Each of these must do nothing on a file that did not open, and must not log again, or
        // the counts below would be off.
        player->StepPlaySlow();
        player->setFrame(4);
        player->Stop();
        // The routine opening line, and one warning on the failure.
        EXPECT_EQ(log.Count(LogLevel::Info), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
}

TEST_F(TLX_VideoPlayerTest, WithoutTheEnginePlayerOnlyCaptureFilesPlay) {
    for (bool absent : {false, true}) {
        SCOPED_TRACE(absent ? "no engine player" : "engine player switched off");
        if (absent) {
            StartEngine(1.0 / 16.0, false);
            EXPECT_EQ(player->curPlayer, nullptr);
        } else {
            // This takes effect on the scene SetUp already built, and it stays off for the second
            // pass too, until TearDown.
            VideoPlayer::SetSupported(false);
        }
        player->open(kMp4.string());
        Frames(2);
        EXPECT_FALSE(player->isOpen());
        player->Play();
        cv::Mat rgb;
        EXPECT_FALSE(Step(rgb));
        // With curPlayer null, a speed step must not reach for the engine player.
        player->StepPlayFaster();

        Open(kAvi);
        player->Play();
        EXPECT_TRUE(Step(rgb));
        EXPECT_EQ(rgb.size(), cv::Size(320, 240));
    }
}

}  // namespace
