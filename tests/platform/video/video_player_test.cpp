/*
 * Drives a video player through a headless engine one frame at a time and compares the picture in
 * its texture with frames decoded separately by the test support code. The engine clock moves by
 * one video frame per engine frame, so the expected positions follow from counting. A test
 * normally sets a url, prepares, runs a frame for the result to arrive and then plays. The engine
 * is shared global state, so it is created and destroyed around each test.
 */
#include "platform/video/video_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "platform/engine/engine.h"
#include "platform/gui/texture.h"
#include "platform/headless/headless_backend.h"
#include "support/TestSupport.h"
#include "support/VideoTestSupport.h"

using namespace platform;
using testing_support::MaxDifference;

namespace {

// The tests rely on the lengths of these 30 fps clips: 90 frames in kAvi, 30 in kMp4, and 30 in
// kWrongCount although it reports 75.
const auto kAvi = testing_support::ClipAvi();
const auto kMp4 = testing_support::ClipMp4();
const auto kWrongCount = testing_support::ClipWrongCount();

// A headless engine whose frames last exactly one frame of a 30 fps video,
// with one scene holding the player.
class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here keeps the test body from running, so no test goes on without an
        // engine.
        ASSERT_TRUE(
            Engine::Create(std::make_unique<HeadlessBackend>(1.0 / 30.0), WindowConfig{}, error))
            << error;
        // Loading the scene runs this builder, which fills in `player` before the test body
        // starts.
        Engine::Get().RegisterScene("Video",
                                    [this](Scene& s) { player = &s.AddComponent<VideoPlayer>(); });
        Engine::Get().LoadScene("Video");
    }
    void TearDown() override {
        Engine::Destroy();
        // The switch is static and outlives the engine. Resetting it here keeps a test that
        // stopped early from leaving video off for the tests after it.
        VideoPlayer::SetSupported(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().RunFrame();
    }
    // Opens a file, which may replace the one already open, and leaves it paused on its first
    // frame. One engine frame is enough because the engine waits for the decoder unless told not
    // to. A failed assertion leaves only this helper, so the calling test carries on.
    void Open(const std::filesystem::path& file, bool loop = false) {
        player->url = file.string();
        player->setIsLooping(loop);
        player->Prepare();
        Frames(1);
        ASSERT_TRUE(player->isPrepared()) << player->error();
    }
    // Reads the texture back and drops its alpha to match the three-channel reference frames. The
    // player must have a texture, as the pointer is dereferenced unchecked.
    cv::Mat Shown() const {
        cv::Mat rgba, rgb;
        TextureToMat(*player->texture(), rgba);
        cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
        return rgb;
    }
    // Owned by the scene, so it is valid only until TearDown destroys the engine.
    VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, PreparesInTheBackgroundAndReportsTheFile) {
    struct Case {
        std::filesystem::path file;
        uint64_t frames;
    };
    // Both files go through the same player, so the second turn also shows that Prepare drops the
    // earlier file's texture and prepared state at once.
    for (const Case& c : {Case{kAvi, 90}, Case{kMp4, 30}}) {
        SCOPED_TRACE(c.file.filename().string());
        int prepared = 0;
        player->prepareCompleted = [&](VideoPlayer&) { ++prepared; };
        player->url = c.file.string();
        player->Prepare();
        EXPECT_FALSE(player->isPrepared());
        EXPECT_EQ(player->texture(), nullptr);
        Frames(1);
        ASSERT_TRUE(player->isPrepared()) << player->error();
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(player->width(), 320u);
        EXPECT_EQ(player->height(), 240u);
        EXPECT_FLOAT_EQ(player->frameRate(), 30.0f);
        EXPECT_EQ(player->frameCount(), c.frames);
        // 90 frames give 3 seconds and 30 frames give 1.
        EXPECT_DOUBLE_EQ(player->length(), c.frames / 30.0);
        EXPECT_FALSE(player->isPlaying());
        // The first frame is in the texture, the right way up.
        EXPECT_EQ(player->frame(), 0);
        ASSERT_NE(player->texture(), nullptr);
        EXPECT_EQ(player->texture()->format(), TextureFormat::RGBA32);
        const auto reference = testing_support::ReadFramesRgb(c.file);
        // A difference of zero also rules out a flipped picture or swapped colour channels.
        EXPECT_EQ(MaxDifference(Shown(), reference[0]), 0);
    }
}

TEST_F(VideoPlayerTest, PacesFramesOnTheEngineClockAtTheChosenSpeed) {
    const auto reference = testing_support::ReadFramesRgb(kAvi);
    Open(kAvi);
    // Between frames, Play counts from the frame just run: the next one shows frame 1.
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->frame(), 0);
    for (int k = 1; k <= 5; ++k) {
        Frames(1);
        ASSERT_EQ(player->frame(), k);
        EXPECT_EQ(MaxDifference(Shown(), reference[k]), 0) << "frame " << k;
    }
    player->setPlaybackSpeed(2);
    // Three engine frames at double speed advance six video frames, from 5 to 11.
    Frames(3);
    EXPECT_EQ(player->frame(), 11);
    EXPECT_EQ(MaxDifference(Shown(), reference[11]), 0);
    player->setPlaybackSpeed(0.5f);
    // Four engine frames at half speed advance two, from 11 to 13.
    Frames(4);
    EXPECT_EQ(player->frame(), 13);
    player->setPlaybackSpeed(-3);
    // A negative speed is clamped to zero, which holds the picture instead of playing backwards.
    EXPECT_EQ(player->playbackSpeed(), 0.0f);
    Frames(3);
    EXPECT_EQ(player->frame(), 13);
}

TEST_F(VideoPlayerTest, PauseHoldsTheFrameAndStopGoesBackToTheStart) {
    Open(kAvi);
    player->Play();
    Frames(10);
    EXPECT_EQ(player->frame(), 10);
    player->Pause();
    EXPECT_FALSE(player->isPlaying());
    Frames(5);
    EXPECT_EQ(player->frame(), 10);
    player->Play();
    Frames(2);
    // The five paused engine frames do not count: playback goes on from 10 to 12, not to 17.
    EXPECT_EQ(player->frame(), 12);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    // The position is reset within the call; the picture is checked below, after engine frames
    // have run.
    EXPECT_EQ(player->frame(), 0);
    Frames(3);
    EXPECT_EQ(player->frame(), 0);
    const auto reference = testing_support::ReadFramesRgb(kAvi);
    EXPECT_EQ(MaxDifference(Shown(), reference[0]), 0);
}

TEST_F(VideoPlayerTest, EndStopsOnTheLastFrameOrLoopsToTheFirst) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        Open(kMp4, loop);
        int ends = 0;
        player->loopPointReached = [&](VideoPlayer&) { ++ends; };
        player->Play();
        // The clip has frames 0 to 29, so 29 steps reach the last one, still playing. The next
        // step passes the end and raises the event once, in both modes.
        Frames(29);
        EXPECT_EQ(player->frame(), 29);
        EXPECT_TRUE(player->isPlaying());
        Frames(1);
        EXPECT_EQ(ends, 1);
        if (loop) {
            EXPECT_TRUE(player->isPlaying());
            EXPECT_EQ(player->frame(), 0);
            Frames(1);
            EXPECT_EQ(player->frame(), 1);
        } else {
            EXPECT_FALSE(player->isPlaying());
            EXPECT_EQ(player->frame(), 29);
            Frames(3);
            EXPECT_EQ(player->frame(), 29);
            // Play after the end starts again from the first frame.
            player->Play();
            // This first engine frame only brings frame 0 back, so frame 1 comes one step later
            // than it does after a fresh Open.
            Frames(1);
            EXPECT_EQ(player->frame(), 0);
            Frames(1);
            EXPECT_EQ(player->frame(), 1);
        }
    }
}

// Matroska without a frame count (the count comes from the longer sound
// track) and an AVI cut short keep the count of their headers; the end is
// the first frame that cannot be decoded, and the count is corrected.
TEST_F(VideoPlayerTest, AWrongFrameCountDoesNotBreakTheEnd) {
    testing_support::TempDir temp;
    const auto truncated = temp / "cut.avi";
    testing_support::WriteTruncatedCopy(kAvi, truncated, 500000);
    // The real count is measured by decoding, so the test does not depend on how many frames the
    // cut leaves.
    const size_t truncatedFrames = testing_support::ReadFramesRgb(truncated).size();
    // Without this check a cut that lost no frames would let the test pass without testing
    // anything.
    ASSERT_LT(truncatedFrames, 90u);
    struct Case {
        std::filesystem::path file;
        uint64_t reported, real;
    };
    for (const Case& c : {Case{kWrongCount, 75, 30}, Case{truncated, 90, truncatedFrames}}) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(c.file.filename().string() + (loop ? " looping" : ""));
            Open(c.file, loop);
            // The second turn sees the header's count again, so the correction lasts only while
            // the file is open.
            EXPECT_EQ(player->frameCount(), c.reported);
            player->Play();
            // After this many steps the first missing frame is due. For kWrongCount that is frame
            // 30: the count drops from 75 to 30, and the player either stays on 29 or loops to 0.
            Frames(static_cast<int>(c.real));
            EXPECT_EQ(player->frameCount(), c.real);
            EXPECT_EQ(player->isPlaying(), loop);
            EXPECT_EQ(player->frame(), loop ? 0 : static_cast<int64_t>(c.real) - 1);
        }
    }
}

TEST_F(VideoPlayerTest, SettingTheFrameSeeksAndClamps) {
    const auto reference = testing_support::ReadFramesRgb(kAvi);
    Open(kAvi);
    player->setFrame(45);
    EXPECT_EQ(player->frame(), 45);  // at once, before the picture arrives
    Frames(1);
    EXPECT_EQ(player->frame(), 45);
    EXPECT_EQ(MaxDifference(Shown(), reference[45]), 0);
    EXPECT_FALSE(player->isPlaying());

    // Backwards while playing: playback goes on from there.
    player->Play();
    Frames(2);
    EXPECT_EQ(player->frame(), 47);
    player->setFrame(3);
    // The first engine frame after a seek shows the target itself, not the one after it. Playback
    // advances from there, so 4 follows on the next step.
    Frames(1);
    EXPECT_EQ(player->frame(), 3);
    EXPECT_EQ(MaxDifference(Shown(), reference[3]), 0);
    Frames(1);
    EXPECT_EQ(player->frame(), 4);
    EXPECT_EQ(MaxDifference(Shown(), reference[4]), 0);

    player->Pause();
    // Positions are clamped to the range from 0 to the frame count less one, here 89.
    player->setFrame(1000);
    EXPECT_EQ(player->frame(), 89);
    player->setFrame(-5);
    EXPECT_EQ(player->frame(), 0);
    // Two seeks were made with no engine frame between them, and the picture must be that of the
    // later one.
    Frames(1);
    EXPECT_EQ(MaxDifference(Shown(), reference[0]), 0);

    // The compressed clip seeks to the same pictures as reading in order.
    const auto mp4Frames = testing_support::ReadFramesRgb(kMp4);
    Open(kMp4);
    player->setFrame(17);
    Frames(1);
    // A difference of up to 2 is accepted for this clip, while the AVI pictures have to match
    // exactly.
    EXPECT_LE(MaxDifference(Shown(), mp4Frames[17]), 2);
}

TEST_F(VideoPlayerTest, FilesThatCannotPlayFailWithOneWarning) {
    testing_support::TempDir temp;
    testing_support::WriteFile(temp / "noise.mp4", std::string(4000, '\x5a'));
    testing_support::WriteFile(temp / "empty.mkv", "");
    // In turn: a file that does not exist, one whose content is no video, an empty one, no url at
    // all, and a network address that yields no clip.
    for (const std::string& url : {(temp / "missing.mp4").string(), (temp / "noise.mp4").string(),
                                   (temp / "empty.mkv").string(), std::string(),
                                   std::string("http://127.0.0.1:9/clip.mp4")}) {
        SCOPED_TRACE(url);
        testing_support::LogCapture log;
        std::string reported;
        player->errorReceived = [&](VideoPlayer&, const std::string& m) { reported = m; };
        player->url = url;
        player->Prepare();
        // Play is requested before the failure is known, and the failure has to cancel it. The
        // single warning counted below shows that neither this call nor the later frames report it
        // again.
        player->Play();
        Frames(3);
        EXPECT_FALSE(player->isPrepared());
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->error().empty());
        EXPECT_EQ(reported, player->error());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(player->texture(), nullptr);
        // With no file open the position is -1, and the seek below must be ignored rather than
        // remembered.
        EXPECT_EQ(player->frame(), -1);
        EXPECT_EQ(player->frameCount(), 0u);
        player->setFrame(3);
        EXPECT_EQ(player->frame(), -1);
    }
    // The next good file plays as usual.
    Open(kMp4);
    // A successful open clears the error left by the last failure.
    EXPECT_TRUE(player->error().empty());
}

TEST_F(VideoPlayerTest, SwitchedOffThePlayerPlaysNothing) {
    VideoPlayer::SetSupported(false);
    player->url = kMp4.string();
    player->Prepare();
    Frames(2);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_NE(player->error().find("switched off"), std::string::npos);
    // Has to come before the next Open, which would otherwise fail in the same way.
    VideoPlayer::SetSupported(true);

    // Switching the component off closes its file.
    Open(kMp4);
    player->Play();
    Frames(2);
    player->SetEnabled(false);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->texture(), nullptr);
    player->SetEnabled(true);
    // Enabling the component does not reopen the file, so it is prepared again from its url.
    Open(kMp4);
}

// In a real window the main thread does not wait: the frames come when the
// decoder has them, and the player shows the one that is due.
TEST_F(VideoPlayerTest, WithoutWaitingTheDecoderStillDeliversFrames) {
    player->SetAwaitDecoder(false);
    player->url = kAvi.string();
    // Play works without a call to Prepare: it starts the preparation itself, and playback begins
    // once the file is ready.
    player->Play();
    // A limit in real time, so that a decoder that never delivers fails the checks below instead
    // of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player->frame() < 5 && std::chrono::steady_clock::now() < deadline) {
        Frames(1);
        // The headless clock does not wait for real time, so the pause gives the decoder's thread
        // a chance to work.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(player->isPrepared());
    // The position may jump past 5, because the player shows the frame that is due and not each
    // one in turn.
    EXPECT_GE(player->frame(), 5);
    EXPECT_TRUE(player->isPlaying());
}

}  // namespace
