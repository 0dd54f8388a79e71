// The video screen's moments with faces, driven headless: the progress bar's
// marks as the background scan finds them, the jump buttons and keys, a
// second opening that shows the cached marks at once, and leaving mid-scan;
// the capture variant's marks and jumps.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/input.h"
#include "platform/ui/text.h"
#include "screens/video/FaceMoments.h"
#include "screens/video/TLX_VideoPlayer.h"
#include "screens/video/UB_ButtonBihaviour.h"
#include "screens/video/UB_VideoPlayer.h"
#include "screens/video/UB_VideoPlayerCV.h"
#include "screens/video/VideoScreenFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Key;

namespace {

class VideoMomentsTest : public video_testing::VideoScreenTest {
  protected:
    void SetUp() override {
        VideoScreenTest::SetUp();
        UB_Options::detectorType = DetectorType::Base_haara;
        // Two stretches of a 10 fps clip, 3 s apart.
        clip_ = temp_ / "moments.avi";
        testing_support::WriteFaceClip(clip_, 80, 10, {{5, 19}, {50, 64}});
    }
    void TearDown() override {
        for (const fs::path& clip : {clip_, temp_ / "faceless.avi"})
            if (auto key = Key(clip))
                fs::remove(FaceMomentsCachePath(*key));
        VideoScreenTest::TearDown();
    }
    static std::optional<FaceMomentsKey> Key(const fs::path& clip) {
        const DetectorSettings settings = DetectorSettingsFromOptions(false);
        return FaceMomentsKey::Of(clip, static_cast<int>(settings.type), settings.threshold);
    }
    UB_VideoPlayer& Screen() {
        auto* screen = Find<UB_VideoPlayer>();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Runs engine frames until the background scan is through the clip (by
    // the steady clock, at most a minute); false when it is not.
    bool RunUntilScanned() {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < limit) {
            Frames(1);
            if (Screen().moments() && Screen().moments()->done())
                return true;
        }
        return false;
    }
    // The bar's marks as (first frame, end) pairs.
    std::vector<std::pair<float, float>> Marks() { return Screen().Slider_ProgresBar->marks; }
    fs::path clip_;
};

}  // namespace

TEST_F(VideoMomentsTest, TheBarMarksTheStretchesAndTheJumpsGoToTheirStarts) {
    Open(clip_);
    ASSERT_TRUE(Screen().moments());
    EXPECT_TRUE(Screen().moments()->scanned());
    EXPECT_EQ(Run("click Btn_NoScaneFace\nclick Btn_Pause\nwait 2\nexpect-visible Btn_Play\n"), "");
    ASSERT_TRUE(RunUntilScanned());
    EXPECT_EQ(Run("expect-visible Btn_PrevMoment\nexpect-visible Btn_NextMoment\n"), "");
    const std::vector<FaceStretch> stretches = Screen().moments()->Stretches();
    ASSERT_EQ(stretches.size(), 2u);
    const auto marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_FLOAT_EQ(marks[i].first, static_cast<float>(stretches[i].firstFrame));
        EXPECT_FLOAT_EQ(marks[i].second, static_cast<float>(stretches[i].lastFrame + 1));
    }
    const long first = stretches[0].firstFrame;
    const long second = stretches[1].firstFrame;

    struct Step {
        const char* what;
        std::function<void()> act;
        long shown;  // the frame shown after it, paused
    };
    const Step steps[] = {
        {"next button", [&] { EXPECT_EQ(Run("click Btn_NextMoment\n"), ""); }, first},
        {"next button again", [&] { EXPECT_EQ(Run("click Btn_NextMoment\n"), ""); }, second},
        {"next past the last", [&] { EXPECT_EQ(Run("click Btn_NextMoment\n"), ""); }, second},
        {"previous button", [&] { EXPECT_EQ(Run("click Btn_PrevMoment\n"), ""); }, first},
        {"period key", [&] { Press(Key::Period); }, second},
        {"comma key", [&] { Press(Key::Comma); }, first},
        {"comma before the first", [&] { Press(Key::Comma); }, first},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Run("wait 3\nwait-until 10 expect-visible Btn_Play\n"), "");
        EXPECT_EQ(Screen().ShownFrame(), step.shown);
        EXPECT_FALSE(Screen().isPlaying);
    }
    // The brackets still step the speed.
    Press(Key::LeftBracket);
    EXPECT_FLOAT_EQ(Screen().curPlayer->playbackSpeed(), 0.5f);
}

TEST_F(VideoMomentsTest, ASecondOpeningShowsTheMarksAtOnceAndLeavingMidScanIsClean) {
    Open(clip_);
    EXPECT_EQ(Run("click Btn_NoScaneFace\n"), "");
    ASSERT_TRUE(RunUntilScanned());
    const std::vector<FaceStretch> stretches = Screen().moments()->Stretches();
    platform::Engine::Destroy();

    Open(clip_);
    ASSERT_TRUE(Screen().moments());
    EXPECT_FALSE(Screen().moments()->scanned());
    EXPECT_EQ(Marks().size(), stretches.size());
    platform::Engine::Destroy();

    // A video without faces: no marks, and no jump buttons.
    const fs::path faceless = temp_ / "faceless.avi";
    testing_support::WriteFaceClip(faceless, 20, 10, {});
    Open(faceless);
    ASSERT_TRUE(RunUntilScanned());
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(Run("expect-hidden Btn_PrevMoment\nexpect-hidden Btn_NextMoment\n"), "");
    platform::Engine::Destroy();

    // Another file mid-scan: the screen goes, and its scan with it.
    const fs::path other = temp_ / "other.avi";
    testing_support::WriteFaceClip(other, 300, 10, {{0, 299}});
    Open(other);
    ASSERT_TRUE(Screen().moments());
    EXPECT_TRUE(Screen().moments()->scanned());
    EXPECT_FALSE(Screen().moments()->done());
    platform::Engine::Get().LoadScene("UB_FileBrowser");
    Frames(2);
    EXPECT_EQ(UB_VideoPlayer::me1, nullptr);
    const auto key = Key(other);
    ASSERT_TRUE(key);
    EXPECT_FALSE(fs::exists(FaceMomentsCachePath(*key)));
}

TEST_F(VideoMomentsTest, TheCaptureVariantMarksTheStretchesAndJumpsToThem) {
    platform::SetVideoScreenOption(VideoPlayerLayout::kCaptureVariant);
    Open(clip_);
    auto* screen = Find<UB_VideoPlayerCV>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->moments());
    EXPECT_EQ(Run("click Btn_Pause\nwait 2\nexpect-visible Btn_Play\n"), "");
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!screen->moments()->done() && std::chrono::steady_clock::now() < limit) Frames(1);
    ASSERT_TRUE(screen->moments()->done());
    Frames(1);
    const std::vector<FaceStretch> stretches = screen->moments()->Stretches();
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(screen->Slider_ProgresBar->marks.size(), 2u);
    // The progress line shows the index of the next frame to decode.
    auto shown = [&] { return std::stol(screen->InfoText->text) - 1; };
    EXPECT_EQ(Run("click Btn_NextMoment\nwait 2\n"), "");
    EXPECT_EQ(shown(), stretches[0].firstFrame);
    Press(Key::Period);
    EXPECT_EQ(shown(), stretches[1].firstFrame);
    EXPECT_EQ(Run("click Btn_PrevMoment\nwait 2\n"), "");
    EXPECT_EQ(shown(), stretches[0].firstFrame);
    EXPECT_FALSE(screen->isPlaying);
}
