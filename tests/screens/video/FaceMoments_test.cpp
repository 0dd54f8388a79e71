// A video's moments with faces: the background scan of a clip whose face
// frames are known, its cache (a hit shows the marks at once; a stale or
// damaged record is scanned again), stopping mid-scan, the jumps between
// stretch starts and the gauge that pauses the scan when playback falls behind.
#include "screens/video/FaceMoments.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "detection/FaceScan.h"
#include "detection/TrackerParameters.h"
#include "platform/services/paths.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"
#include "support/VideoTestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr double kRate = 10;
constexpr int kFrames = 60;
// The frames that show the face; the others are plain grey.
const std::vector<std::pair<int, int>> kFaceFrames = {{5, 19}, {45, 54}};

// The stretches the scanner counts for `file`: every frame through one
// detector, the drawn faces fed to FaceStretchBuilder.
std::vector<FaceStretch> ScannerStretches(const fs::path& file) {
    const auto frames = testing_support::ReadFramesRgb(file);
    auto detector =
        MakeFaceDetector(frames.at(0).rows, frames.at(0).cols, DetectorSettingsFromOptions(false));
    FaceStretchBuilder builder(kRate);
    for (size_t i = 0; i < frames.size(); ++i) {
        cv::Mat frame = frames[i].clone();
        builder.Add(static_cast<long>(i),
                    static_cast<int>(ScanFrame(*detector, frame).faces.size()));
    }
    return builder.Stretches();
}

bool Same(const std::vector<FaceStretch>& a, const std::vector<FaceStretch>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].firstFrame != b[i].firstFrame || a[i].lastFrame != b[i].lastFrame ||
            a[i].mostFaces != b[i].mostFaces)
            return false;
    return true;
}

class FaceMomentsTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        UB_Options::detectorType = DetectorType::Base_haara;
        clip_ = temp_ / "moments.avi";
        testing_support::WriteFaceClip(clip_, kFrames, kRate, kFaceFrames);
    }
    void TearDown() override {
        // The clip's records go with it.
        for (const fs::path& record : records_) fs::remove(record);
        AppStateTest::TearDown();
    }
    // The screen's settings: the Haar detector (dlib finds no face as small
    // as the clip's).
    static DetectorSettings Settings() { return DetectorSettingsFromOptions(false); }
    fs::path CachePath() {
        auto key =
            FaceMomentsKey::Of(clip_, static_cast<int>(Settings().type), Settings().threshold);
        EXPECT_TRUE(key);
        return key ? FaceMomentsCachePath(*key) : fs::path();
    }
    // One whole scan of the clip; its stretches.
    std::vector<FaceStretch> ScanWhole() {
        FaceMoments moments(clip_.string(), 240, 320, Settings());
        EXPECT_TRUE(moments.scanned());
        EXPECT_TRUE(moments.WaitUntilDone(120s));
        EXPECT_EQ(moments.framesScanned(), kFrames);
        records_.push_back(CachePath());
        return moments.Stretches();
    }
    fs::path clip_;
    std::vector<fs::path> records_;
};

}  // namespace

TEST_F(FaceMomentsTest, TheScanFindsTheStretchesOfTheKnownFaceFrames) {
    const std::vector<FaceStretch> found = ScanWhole();
    // One stretch per span of face frames: it starts once the tracker shows
    // the face and ends when it stops showing it, at most its track's
    // lifetime after the face went.
    ASSERT_EQ(found.size(), kFaceFrames.size());
    const TrackerParameters tracker;
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(found[i].firstFrame, kFaceFrames[i].first);
        EXPECT_LE(found[i].firstFrame,
                  kFaceFrames[i].first + tracker.numStepsToWaitBeforeFirstShow);
        EXPECT_GE(found[i].lastFrame, kFaceFrames[i].second);
        EXPECT_LE(found[i].lastFrame, kFaceFrames[i].second + tracker.maxTrackLifetime + 1);
        EXPECT_EQ(found[i].mostFaces, 1);
    }
    // The scanner's count of the same file.
    EXPECT_TRUE(Same(found, ScannerStretches(clip_)));
}

TEST_F(FaceMomentsTest, ASecondOpeningShowsTheCachedMarksAtOnceWithoutAScan) {
    const std::vector<FaceStretch> first = ScanWhole();
    ASSERT_TRUE(fs::exists(CachePath()));
    FaceMoments again(clip_.string(), 240, 320, Settings());
    EXPECT_FALSE(again.scanned());
    EXPECT_TRUE(again.done());
    EXPECT_TRUE(Same(again.Stretches(), first));
    EXPECT_DOUBLE_EQ(again.framesPerSecond(), kRate);
    // Another sensitivity is another detector setting: no record for it.
    DetectorSettings other = Settings();
    other.threshold += 0.1;
    FaceMoments otherSetting(clip_.string(), 240, 320, other);
    EXPECT_TRUE(otherSetting.scanned());
}

TEST_F(FaceMomentsTest, AStaleOrDamagedRecordIsScannedAgainAndWrittenAnew) {
    const std::vector<FaceStretch> expected = ScanWhole();
    const fs::path cache = CachePath();
    std::string good;
    {
        std::ifstream in(cache, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(good.find("\nend\n"), std::string::npos);
    auto replaceLine = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    auto write = [&](const std::string& text) {
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << text;
    };
    const Case cases[] = {
        {"the video changed since",
         [&] {
             write(good);
             fs::last_write_time(clip_, fs::last_write_time(clip_) + 2s);
         }},
        {"cut short", [&] { write(good.substr(0, good.size() / 2)); }},
        {"no end line", [&] { write(replaceLine("end\n", "")); }},
        {"not a record", [&] { write("\x89PNG garbage\n"); }},
        {"stretches out of order",
         [&] {
             const std::string first = std::to_string(expected.at(0).firstFrame) + " ";
             write(replaceLine("\n" + first, "\n" + std::to_string(kFrames + 5) + " "));
         }},
        {"another key", [&] { write(replaceLine("key ", "key 0")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const std::vector<FaceStretch> again = ScanWhole();
        EXPECT_TRUE(Same(again, expected));
        // Written anew: the next opening hits it.
        FaceMoments third(clip_.string(), 240, 320, Settings());
        EXPECT_FALSE(third.scanned());
        EXPECT_TRUE(Same(third.Stretches(), expected));
        std::ifstream in(CachePath(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
}

TEST_F(FaceMomentsTest, LeavingMidScanStopsItAndCachesNothing) {
    {
        FaceMoments moments(clip_.string(), 240, 320, Settings());
        ASSERT_TRUE(moments.scanned());
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (moments.framesScanned() < 1 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        EXPECT_GE(moments.framesScanned(), 1);
    }  // joins the scan's thread
    EXPECT_FALSE(fs::exists(CachePath()));
}

TEST(FaceMomentJumps, GoToTheNextAndThePreviousStretchStart) {
    const std::vector<FaceStretch> stretches = {{10, 20, 1}, {40, 45, 2}, {90, 99, 1}};
    struct Case {
        long shown;
        long grace;
        std::optional<long> next, previous;
    };
    const Case cases[] = {
        {-1, 0, 10, std::nullopt},
        {0, 0, 10, std::nullopt},
        {10, 0, 40, std::nullopt},
        {11, 0, 40, 10},
        {15, 0, 40, 10},
        {40, 0, 90, 10},
        {60, 0, 90, 40},
        {90, 0, std::nullopt, 40},
        {120, 0, std::nullopt, 90},
        // Playing on through a stretch just begun: previous skips it.
        {45, 10, 90, 10},
        {55, 10, 90, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(NextStretchStart(stretches, c.shown), c.next);
        EXPECT_EQ(PreviousStretchStart(stretches, c.shown, c.grace), c.previous);
    }
    EXPECT_EQ(NextStretchStart({}, 0), std::nullopt);
    EXPECT_EQ(PreviousStretchStart({}, 50), std::nullopt);
}

TEST(FaceMomentsGauge, PlaybackBehindIsFramesSkippedOrAStalledStep) {
    using Clock = PlaybackGauge::Clock;
    struct Case {
        const char* what;
        int64_t from, to;
        bool playing;
        std::chrono::milliseconds step;
        bool behind;
        double rate = 30;  // a frame every 33 ms
    };
    const Case cases[] = {
        {"the next frame in time", 10, 11, true, 33ms, false},
        {"the same frame on a fast display", 10, 10, true, 16ms, false},
        {"a frame skipped", 10, 12, true, 16ms, true},
        {"a frame skipped in a long step", 10, 12, true, 60ms, true},
        {"frames skipped by a fast speed", 10, 13, true, 16ms, false, 120},
        {"a stalled step", 10, 11, true, 90ms, true},
        {"a seek forward", 10, 200, true, 16ms, false},
        {"a seek back", 100, 3, true, 16ms, false},
        {"paused", 10, 14, false, 500ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaybackGauge gauge;
        const Clock::time_point start{};
        EXPECT_FALSE(gauge.Step(c.from, c.playing, c.rate, start));
        EXPECT_EQ(gauge.Step(c.to, c.playing, c.rate, start + c.step), c.behind);
    }
    // The first step after a pause measures nothing.
    PlaybackGauge gauge;
    EXPECT_FALSE(gauge.Step(5, false, 30, Clock::time_point{}));
    EXPECT_FALSE(gauge.Step(6, true, 30, Clock::time_point{} + 5s));
}

TEST_F(FaceMomentsTest, PlaybackBehindPausesTheScanLongerEachTimeInARowUntilThePlayerPauses) {
    EXPECT_EQ(FaceMoments::PauseAfter(1), 500ms);
    EXPECT_EQ(FaceMoments::PauseAfter(2), 1s);
    EXPECT_EQ(FaceMoments::PauseAfter(5), 8s);
    EXPECT_EQ(FaceMoments::PauseAfter(9), 8s);
    FaceMoments moments(clip_.string(), 240, 320, Settings());
    const auto t0 = std::chrono::steady_clock::now();
    moments.Step(10, true, 30, t0);
    EXPECT_FALSE(moments.paused(t0));
    moments.Step(13, true, 30, t0 + 16ms);  // frames dropped
    EXPECT_TRUE(moments.paused(t0 + 16ms + 499ms));
    EXPECT_FALSE(moments.paused(t0 + 16ms + 501ms));
    moments.Step(14, true, 30, t0 + 2s);  // a stalled step, soon after
    EXPECT_TRUE(moments.paused(t0 + 2s + 999ms));
    EXPECT_FALSE(moments.paused(t0 + 2s + 1001ms));
    // The video paused: nothing to give way to.
    moments.Step(14, false, 30, t0 + 2s + 100ms);
    EXPECT_FALSE(moments.paused(t0 + 2s + 100ms));
}
