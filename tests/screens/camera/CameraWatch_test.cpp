// The camera screen's watch mode at work, fed frames without a window: the
// photos asked for, the day's log in the app data folder, the clip named in
// the log and saved whole when watch mode ends, and a full disk reported once.
#include "screens/camera/CameraWatch.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/videoio.hpp>

#include "platform/services/paths.h"
#include "platform/services/whole_file.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"
#include "support/TmpfsMount.h"

namespace fs = std::filesystem;

namespace {

class CameraWatchTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        UB_Options::init();
        UB_Options::initDir();
    }
    // Feeds frames at 30 fps from `from` to `to` seconds with face `id` in
    // view from `in` to `out` (id 0: none).
    void Feed(CameraWatch& watch, double from, double to, int id, double in, double out) {
        const cv::Mat frame(120, 160, CV_8UC4, cv::Scalar(90, 80, 70, 255));
        for (int i = static_cast<int>(from * 30); i < static_cast<int>(to * 30); ++i) {
            const double t = i / 30.0;
            std::vector<TrackedRect> faces;
            if (id > 0 && t >= in && t < out)
                faces.push_back(TrackedRect({20, 20, 50, 50}, 3, 0, id, TrackedState::DISPLAYED));
            now_ = t;
            watch.Frame(t, frame, faces, "face.mp4");
        }
    }
    std::vector<nlohmann::json> LogLines() {
        std::vector<nlohmann::json> lines;
        const fs::path folder = platform::DataDir() / "watch";
        if (!fs::exists(folder))
            return lines;
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().extension(), ".jsonl");
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                lines.push_back(nlohmann::json::parse(line));
        }
        return lines;
    }
    std::vector<std::string> reports_;
    int photos_ = 0;
    double now_ = 0;  // the fed frame's time, as seconds after kStart
    // 2026-12-25 03:42:50 UTC.
    const std::chrono::system_clock::time_point kStart{std::chrono::seconds(1798170170)};
    CameraWatch MakeWatch() {
        return CameraWatch(
            [this](const cv::Mat&) {
                return "/photos/Umbrascan_" + std::to_string(++photos_) + ".png";
            },
            [this](const std::string& text) { reports_.push_back(text); },
            [this] {
                return kStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    std::chrono::duration<double>(now_));
            });
    }
};

TEST_F(CameraWatchTest, SightingsGetAPhotoALogLineAndAClipSavedWhenWatchEnds) {
    CameraWatch watch = MakeWatch();
    watch.Start();
    watch.SetClips(true);
    // Face 1 in view from 1 s to 3 s, face 2 from 3.5 s on; watch mode ends
    // at 5 s, in the middle of the clip.
    Feed(watch, 0, 3.5, 1, 1, 3);
    Feed(watch, 3.5, 5, 2, 3.5, 9);
    EXPECT_EQ(watch.sightings(), 2);
    EXPECT_TRUE(watch.recordingClip());
    watch.Stop();
    EXPECT_FALSE(watch.recordingClip());
    EXPECT_TRUE(reports_.empty()) << reports_.front();

    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    // The first photo, then none: 3 s had not passed.
    EXPECT_EQ(lines[0]["photo"], "Umbrascan_1.png");
    EXPECT_TRUE(lines[1]["photo"].is_null());
    EXPECT_EQ(photos_, 1);
    // The times the faces appeared, in the day's file.
    EXPECT_EQ(lines[0]["time"], "2026-12-25T03:42:51.000Z");
    EXPECT_EQ(lines[1]["time"], "2026-12-25T03:42:53.500Z");
    EXPECT_TRUE(fs::exists(platform::DataDir() / "watch" / "2026-12-25.jsonl"));
    EXPECT_EQ(lines[0]["faces"][0]["id"], 1);
    EXPECT_EQ(lines[1]["faces"][0]["id"], 2);
    // One clip, from 2 s before the first face to the end of watch mode.
    ASSERT_TRUE(lines[0]["clip"].is_string());
    EXPECT_EQ(lines[1]["clip"], lines[0]["clip"]);
    const fs::path clip =
        fs::path(UB_Options::getNewFileNameForVideo()).parent_path() / lines[0]["clip"];
    cv::VideoCapture capture(clip.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened()) << clip;
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_COUNT), 5 * 30);
    for (const auto& entry : fs::directory_iterator(clip.parent_path()))
        EXPECT_FALSE(platform::IsTemporaryName(entry.path().filename().string()));
}

TEST_F(CameraWatchTest, APauseEndsAClipWithTheFramesBeforeIt) {
    CameraWatch watch = MakeWatch();
    watch.Start();
    watch.SetClips(true);
    // A face from 1 s; the picture is paused from 3 s to 8 s.
    Feed(watch, 0, 3, 1, 1, 9);
    EXPECT_TRUE(watch.recordingClip());
    Feed(watch, 8, 9, 1, 1, 9);
    EXPECT_FALSE(watch.recordingClip());
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const fs::path clip =
        fs::path(UB_Options::getNewFileNameForVideo()).parent_path() / lines[0]["clip"];
    cv::VideoCapture capture(clip.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened()) << clip;
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_COUNT), 3 * 30);
    EXPECT_NEAR(capture.get(cv::CAP_PROP_FPS), 30, 1e-3);
}

TEST_F(CameraWatchTest, AFullDiskIsReportedOnceAndTheSightingsStillCount) {
    testing_support::TmpfsMount disk(64 << 10, platform::DataDir() / "watch");
    if (!disk.mounted())
        GTEST_SKIP() << disk.refusal();
    disk.Fill();
    CameraWatch watch = MakeWatch();
    watch.Start();
    Feed(watch, 0, 10, 1, 1, 2);
    Feed(watch, 10, 20, 2, 11, 12);
    EXPECT_EQ(watch.sightings(), 2);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("No space left on device"), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find("watch log"), std::string::npos) << reports_[0];
}

}  // namespace
