// Watch mode without a window: sightings from fed tracked faces and times,
// the photo rate limit, the log's lines and file, and the clips' frames.
#include "screens/camera/WatchMode.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/services/whole_file.h"
#include "platform/video/avi_rate.h"
#include "screens/camera/WatchClip.h"
#include "screens/camera/WatchLog.h"
#include "support/TestSupport.h"
#include "support/TmpfsMount.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFps = 30;

TrackedRect Face(int id, int x = 40) {
    return TrackedRect(cv::Rect(x, 30, 60, 60), 5, 0, id, TrackedState::DISPLAYED);
}

struct Span {
    int id;
    double from, to;  // in view for from <= t < to
};

// Feeds `seconds` of frames at 30 fps with the faces of `spans` in view and
// returns the sightings made.
std::vector<WatchMode::Sighting> Feed(WatchMode& watch, const std::vector<Span>& spans,
                                      double seconds) {
    std::vector<WatchMode::Sighting> made;
    for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
        const double t = i / kFps;
        std::vector<TrackedRect> faces;
        for (const Span& s : spans)
            if (t >= s.from && t < s.to)
                faces.push_back(Face(s.id));
        WatchMode::Sighting sighting;
        if (watch.Feed(t, faces, sighting))
            made.push_back(sighting);
    }
    return made;
}

TEST(WatchModeTest, AFaceThatEntersAndLeavesTwiceIsSeenTwiceAndABriefOneNever) {
    WatchMode watch;
    watch.Start();
    // Face 1 from 1 s to 3 s, a flicker of 0.3 s, face 2 (the same face
    // back, a new tracker id) from 6 s to 8 s.
    const auto made = Feed(watch, {{1, 1.0, 3.0}, {3, 4.0, 4.3}, {2, 6.0, 8.0}}, 10);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(watch.sightings(), 2);
    const double appeared[] = {1.0, 6.0};
    const int ids[] = {1, 2};
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_NEAR(made[i].appeared, appeared[i], 1e-9);
        EXPECT_NEAR(made[i].confirmed, appeared[i] + WatchMode::kStaySeconds, 1e-9);
        EXPECT_TRUE(made[i].photo);
        EXPECT_EQ(made[i].newIds, std::vector<int>{ids[i]});
        ASSERT_EQ(made[i].faces.size(), 1u);
        EXPECT_EQ(made[i].faces[0].id, ids[i]);
    }
    // Stopped, it sees nothing; started again, it counts from 0.
    watch.Stop();
    EXPECT_TRUE(Feed(watch, {{7, 0, 2}}, 2).empty());
    watch.Start();
    EXPECT_EQ(watch.sightings(), 0);
    EXPECT_EQ(Feed(watch, {{8, 0, 2}}, 2).size(), 1u);
}

TEST(WatchModeTest, APhotoAtMostEveryThreeSeconds) {
    // Faces appear at these times (each for a second); the sighting comes
    // half a second later and has a photo when 3 s have passed since the
    // last photo.
    struct Case {
        double appears;
        bool photo;
    };
    const Case cases[] = {{0.0, true}, {1.0, false}, {2.9, false},
                          {3.6, true}, {6.0, false}, {6.7, true}};
    std::vector<Span> spans;
    int id = 10;
    for (const Case& c : cases) spans.push_back({id++, c.appears, c.appears + 1});
    WatchMode watch;
    watch.Start();
    const auto made = Feed(watch, spans, 9);
    ASSERT_EQ(made.size(), std::size(cases));
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_NEAR(made[i].appeared, cases[i].appears, 1e-9) << i;
        EXPECT_EQ(made[i].photo, cases[i].photo) << "appearing at " << cases[i].appears;
    }
}

TEST(WatchModeTest, AFaceCountsOnlyInAFrameWhereTheDetectorFoundIt) {
    WatchMode watch;
    watch.Start();
    WatchMode::Sighting sighting;
    // Tracked for a second but found only in its first frame: a false find
    // that the tracker keeps (at a slow camera's rate), then found again.
    int made = 0;
    double at = 0;
    for (int i = 0; i < 45; ++i) {
        TrackedRect face = Face(4);
        face.numFramesNotDetected = i < 30 ? i : 0;
        if (watch.Feed(i / kFps, {face}, sighting)) {
            ++made;
            at = sighting.confirmed;
        }
    }
    EXPECT_EQ(made, 1);
    EXPECT_NEAR(at, 1.0, 1e-9);
}

TEST(WatchModeTest, FacesConfirmedInOneFrameMakeOneSighting) {
    WatchMode watch;
    watch.Start();
    const auto made = Feed(watch, {{1, 1.0, 3.0}, {2, 1.0, 3.0}}, 4);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].newIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(made[0].faces.size(), 2u);
}

TEST(WatchLogTest, ALineIsOneJsonObjectWithTheSightingsFields) {
    WatchRecord record;
    // 2026-12-25 03:42:53.125 UTC.
    record.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1798170173125));
    record.photo = "Umbrascan_1.png";
    record.faces = {Face(3, 10), Face(4, 200)};
    record.detector = "dlib";
    record.sensitivity = -0.4;
    const std::string line = WatchLog::Line(record);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["time"], "2026-12-25T03:42:53.125Z");
    EXPECT_EQ(json["photo"], "Umbrascan_1.png");
    EXPECT_TRUE(json["clip"].is_null());
    ASSERT_EQ(json["faces"].size(), 2u);
    EXPECT_EQ(json["faces"][1],
              nlohmann::json({{"id", 4}, {"x", 200}, {"y", 30}, {"width", 60}, {"height", 60}}));
    EXPECT_EQ(json["detector"], "dlib");
    EXPECT_DOUBLE_EQ(json["sensitivity"].get<double>(), -0.4);

    record.photo.clear();
    record.clip = "Umbrascan_2.avi";
    const auto skipped = nlohmann::json::parse(WatchLog::Line(record));
    EXPECT_TRUE(skipped["photo"].is_null());
    EXPECT_EQ(skipped["clip"], "Umbrascan_2.avi");

    EXPECT_EQ(WatchLog::FileFor("/data", record.time), fs::path("/data/watch/2026-12-25.jsonl"));
}

TEST(WatchLogTest, LinesAreAppendedWholeAndAFullDiskIsReported) {
    testing_support::TempDir dir;
    const fs::path file = dir / "watch" / "2026-12-25.jsonl";
    std::string error;
    ASSERT_TRUE(WatchLog::Append(file, "{\"a\":1}\n", error)) << error;
    ASSERT_TRUE(WatchLog::Append(file, "{\"a\":2}\n", error)) << error;
    EXPECT_EQ(testing_support::ReadFile(file), "{\"a\":1}\n{\"a\":2}\n");

    testing_support::TmpfsMount disk(64 << 10);
    if (!disk.mounted())
        GTEST_SKIP() << disk.refusal();
    const fs::path full = disk / "watch" / "2026-12-25.jsonl";
    ASSERT_TRUE(WatchLog::Append(full, "{\"a\":1}\n", error)) << error;
    disk.Fill();
    const std::string big(64 << 10, 'x');
    EXPECT_FALSE(WatchLog::Append(full, big + "\n", error));
    EXPECT_NE(error.find("No space"), std::string::npos) << error;
    EXPECT_EQ(testing_support::ReadFile(full), "{\"a\":1}\n");
}

// A frame whose colour says its number, so that a clip's frames are told apart.
cv::Mat Frame(int n) {
    return cv::Mat(120, 160, CV_8UC4, cv::Scalar(n % 256, 80, 160, 255));
}

TEST(WatchClipTest, AClipHoldsTwoSecondsBeforeAndFiveAfterAtTheCamerasRate) {
    testing_support::TempDir dir;
    WatchClip clip(WatchClip::kBeforeSeconds + WatchMode::kStaySeconds);
    std::string error, saved;
    int frames = 0;
    // A face appears at 4 s and is confirmed at 4.5 s: the clip runs from 2 s
    // to 9 s, 7 s at 30 fps and the frame at its end.
    bool closed = false;
    for (int i = 0; i < 12 * 30 && !closed; ++i) {
        const double t = i / kFps;
        ASSERT_TRUE(clip.AddFrame(t, Frame(i), error)) << error;
        EXPECT_LE(clip.ringFrames(), 2.5 * kFps + 1);
        if (i == 135) {
            ASSERT_TRUE(clip.Sighting(4.0, (dir / "clip.avi").string(), {}, {Face(1)}, error))
                << error;
        }
        if (clip.complete()) {
            ASSERT_TRUE(clip.Close(saved, frames, error)) << error;
            closed = true;
        }
    }
    ASSERT_TRUE(closed);
    EXPECT_EQ(saved, (dir / "clip.avi").string());
    EXPECT_EQ(frames, 7 * 30 + 1);
    platform::AviFrameRate rate;
    ASSERT_TRUE(platform::ReadAviFrameRate(saved, rate, error)) << error;
    EXPECT_NEAR(rate.fps(), kFps, 1e-3);
    cv::VideoCapture capture(saved, cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_COUNT), frames);
    EXPECT_NEAR(capture.get(cv::CAP_PROP_FPS), kFps, 1e-3);
    // The first frame is the one from 2 s (frame 60), the last from 9 s.
    cv::Mat first;
    ASSERT_TRUE(capture.read(first));
    EXPECT_NEAR(first.at<cv::Vec3b>(60, 80)[2], 60, 4);
    // Nothing else is left in the folder: no temporary file.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(platform::IsTemporaryName(entry.path().filename().string()));
        ++files;
    }
    EXPECT_EQ(files, 2);  // the clip and its provenance
}

TEST(WatchClipTest, ASightingDuringAClipMakesItLastLongerUpToItsLongest) {
    // Sightings confirmed at these frames (the faces appeared 0.5 s before);
    // the clips' frame counts that follow, with clips of at most 10 s.
    struct Case {
        std::vector<int> sightings;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {{90}, {7 * 30 + 1}},       // 0.5 s to 7.5 s
        {{90, 150}, {9 * 30 + 1}},  // 0.5 s to 9.5 s
        // 0.5 s to 10.5 s, the longest; the sighting at 11 s comes after it
        // and starts a clip of its own, from 8.5 s to 15.5 s.
        {{90, 150, 210, 330}, {10 * 30 + 1, 7 * 30 + 1}},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        WatchClip clip(WatchClip::kBeforeSeconds + WatchMode::kStaySeconds, 10);
        std::string error, saved;
        std::vector<int> made;
        for (int i = 0; i < 18 * 30; ++i) {
            const double t = i / kFps;
            ASSERT_TRUE(clip.AddFrame(t, Frame(i), error)) << error;
            if (std::find(c.sightings.begin(), c.sightings.end(), i) != c.sightings.end()) {
                const std::string path = (dir / ("clip" + std::to_string(i) + ".avi")).string();
                ASSERT_TRUE(clip.Sighting(t - 0.5, path, {}, {Face(i)}, error)) << error;
            }
            if (clip.complete()) {
                int frames = 0;
                ASSERT_TRUE(clip.Close(saved, frames, error)) << error;
                made.push_back(frames);
            }
        }
        EXPECT_EQ(made, c.frames) << c.sightings.size() << " sightings";
    }
}

}  // namespace
