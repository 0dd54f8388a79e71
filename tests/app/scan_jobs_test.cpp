// `umbrascan scan --jobs` and `--segments`, run as a user runs them: inputs
// scanned side by side keep their order on standard output, a failed input's
// error stands in its place, and a video cut into segments gives the records
// and the frames of one scanned whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "support/TestSupport.h"

using testing_support::CommandResult;
using testing_support::RunUmbrascan;
using testing_support::TempDir;
using testing_support::TestData;
using testing_support::WriteFile;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

std::vector<json> Records(const std::string& out) {
    std::vector<json> records;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        json record = json::parse(line, nullptr, false);
        EXPECT_TRUE(record.is_object()) << line;
        // Runs compared here write marked copies of their own: the records
        // are the same but for the copy's name, which is left out.
        if (record.is_object() && record.contains("output")) {
            EXPECT_TRUE(record["output"].is_string()) << line;
            record.erase("output");
        }
        records.push_back(std::move(record));
    }
    EXPECT_TRUE(out.empty() || out.back() == '\n');
    return records;
}

// "file frame" of each record, or "file error" for an error record.
std::vector<std::string> Sequence(const std::vector<json>& records) {
    std::vector<std::string> seq;
    for (const json& r : records)
        seq.push_back(r.at("file").get<std::string>() + " " +
                      (r.contains("error") ? "error" : std::to_string(r.at("frame").get<int>())));
    return seq;
}

// The frames a video holds, counted by decoding them.
int DecodedFrames(const fs::path& path) {
    cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
    int frames = 0;
    for (cv::Mat frame; capture.read(frame) && !frame.empty();) ++frames;
    return frames;
}

// A clip of `frames` frames of the portrait, 320 x 320, sliding a little,
// so that the face is found in every frame; `fourcc` picks the codec (the
// container follows the name).
bool MakeClip(const fs::path& path, const char* fourcc, int frames) {
    cv::Mat portrait = cv::imread(TestData("astronaut.png").string());
    cv::resize(portrait, portrait, cv::Size(320, 320));
    cv::VideoWriter writer(path.string(), cv::CAP_FFMPEG,
                           cv::VideoWriter::fourcc(fourcc[0], fourcc[1], fourcc[2], fourcc[3]), 30,
                           portrait.size());
    cv::Mat frame;
    for (int i = 0; i < frames; ++i) {
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, i % 10, 0, 1, 0);
        cv::warpAffine(portrait, frame, shift, portrait.size());
        writer.write(frame);
    }
    return writer.isOpened();
}

class ScanJobs : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(work_); }
    CommandResult Scan(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--data-dir", (temp_ / "data").string(), "--config-dir",
                                     (temp_ / "config").string(), "scan"};
        all.insert(all.end(), args.begin(), args.end());
        return RunUmbrascan(all);
    }
    fs::path Copy(const std::string& from, const std::string& name) {
        fs::copy_file(TestData(from), work_ / name);
        return work_ / name;
    }

    TempDir temp_;
    fs::path work_ = temp_ / "work";
};

}  // namespace

TEST_F(ScanJobs, RecordsKeepTheInputOrderAndAFailedInputsErrorStandsInItsPlace) {
    std::vector<std::string> inputs = {
        Copy("astronaut.png", "a.png").string(),
        Copy("astronaut_320x240.avi", "b.avi").string(),
        Copy("coffee.png", "c.png").string(),
        (work_ / "d.png").string(),  // damaged, in the middle
        Copy("chelsea.png", "e.png").string(),
        Copy("astronaut_320x240.mp4", "f.mp4").string(),
        Copy("coffee.png", "g.png").string(),
    };
    WriteFile(inputs[3], "not a picture at all");
    std::vector<std::string> expected;
    for (const std::string& input : inputs) {
        const bool video = input.ends_with(".avi") || input.ends_with(".mp4");
        if (input.ends_with("d.png"))
            expected.push_back(input + " error");
        for (int f = 0; f < (video ? 12 : 1) && !input.ends_with("d.png"); ++f)
            expected.push_back(input + " " + std::to_string(f));
    }
    std::vector<std::vector<json>> runs;
    for (const char* jobs : {"4", "1"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const fs::path out = work_ / (std::string("out") + jobs);
        fs::create_directories(out);
        std::vector<std::string> args{"--json", "--detector", "dlib", "--frames",  "12",
                                      "--jobs", jobs,         "-o",   out.string()};
        args.insert(args.end(), inputs.begin(), inputs.end());
        CommandResult r = Scan(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        std::vector<json> records = Records(r.out);
        EXPECT_EQ(Sequence(records), expected);
        for (const json& record : records) {
            if (record.contains("error")) {
                EXPECT_NE(record["error"].get<std::string>().find("d.png"), std::string::npos);
            }
        }
        EXPECT_NE(r.err.find("d.png"), std::string::npos) << r.err;
        // Every other input was scanned and written.
        std::set<std::string> written;
        for (const auto& entry : fs::directory_iterator(out))
            written.insert(entry.path().filename().string());
        EXPECT_EQ(written, (std::set<std::string>{"a.umbrascan.png", "b.umbrascan.avi",
                                                  "b.umbrascan.avi.xmp", "c.umbrascan.png",
                                                  "e.umbrascan.png", "f.umbrascan.avi",
                                                  "f.umbrascan.avi.xmp", "g.umbrascan.png"}));
        runs.push_back(std::move(records));
    }
    // Each input has a tracker of its own: the records do not depend on the jobs.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ScanJobs, ASegmentedVideoGivesTheRecordsAndFramesOfOneScannedWhole) {
    const struct {
        std::string clip;
        const char* fourcc;
        int frames;
        std::vector<int> starts;  // where the segments start: keyframes near even cuts
    } cases[] = {
        {"motion-jpeg.avi", "MJPG", 60, {0, 20, 40}},  // every frame a keyframe
        {"mpeg4.mp4", "mp4v", 60, {0, 24, 36}},        // a keyframe every 12 frames
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const fs::path clip = work_ / c.clip;
        ASSERT_TRUE(MakeClip(clip, c.fourcc, c.frames));
        std::vector<std::vector<json>> runs;
        for (const char* segments : {"1", "3"}) {
            const fs::path out = work_ / (fs::path(c.clip).stem().string() + segments + ".avi");
            CommandResult r = Scan({"--json", "--detector", "dlib", "--threshold", "0",
                                    "--segments", segments, "-o", out.string(), clip.string()});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            runs.push_back(Records(r.out));
            EXPECT_EQ(DecodedFrames(out), c.frames);
        }
        const std::vector<json>& whole = runs[0];
        const std::vector<json>& cut = runs[1];
        ASSERT_EQ(cut.size(), whole.size());
        EXPECT_EQ(Sequence(cut), Sequence(whole));
        ASSERT_EQ(whole.size(), static_cast<size_t>(c.frames));
        // The first segment is the start of the whole scan, record for record.
        for (int f = 0; f < c.starts[1]; ++f) EXPECT_EQ(cut[f], whole[f]) << "frame " << f;
        // Each later segment's tracker starts afresh with ids of its own.
        std::vector<std::set<int>> ids(c.starts.size());
        for (int f = 0; f < c.frames; ++f) {
            size_t s = 0;
            while (s + 1 < c.starts.size() && f >= c.starts[s + 1]) ++s;
            for (const json& face : cut[f]["faces"]) {
                ids[s].insert(face["id"].get<int>());
                if (f == c.starts[s] && s > 0) {
                    EXPECT_EQ(face["state"], "NEW") << "frame " << f;
                }
            }
        }
        for (size_t s = 1; s < ids.size(); ++s) {
            ASSERT_FALSE(ids[s].empty()) << "segment " << s << " found no face";
            EXPECT_GT(*ids[s].begin(), *ids[s - 1].rbegin()) << "segment " << s;
        }
    }
}
