// End-to-end tests of `umbrascan scan --report DIR`: the built binary writes
// the report of a clip with known face frames and of photos with hostile
// names; the page is checked with xmllint and drawn by a headless browser
// where one is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "detection/FaceStretches.h"
#include "detection/TrackerParameters.h"
#include "platform/native/child_process.h"
#include "support/TestSupport.h"
#include "support/TmpfsMount.h"

using testing_support::CommandResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunUmbrascan;
using testing_support::TempDir;
using testing_support::TestData;
using testing_support::TmpfsMount;
using testing_support::WriteFile;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr double kFps = 30.0;

bool Contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

// A 320x240 clip at 30 fps of runs of frames: the test portrait (`face`
// true, 240 px high in the middle) or black.
void WriteClip(const fs::path& path, const std::vector<std::pair<bool, int>>& runs) {
    const cv::Mat portrait = cv::imread(TestData("astronaut.png").string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(portrait.empty());
    const cv::Size size(320, 240);
    cv::Mat face = cv::Mat::zeros(size, CV_8UC3), black = face.clone();
    cv::resize(portrait, face(cv::Rect(40, 0, 240, 240)), cv::Size(240, 240), 0, 0, cv::INTER_AREA);
    cv::VideoWriter writer(path.string(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFps, size);
    ASSERT_TRUE(writer.isOpened());
    for (const auto& [withFace, length] : runs) {
        for (int i = 0; i < length; ++i) writer.write(withFace ? face : black);
    }
}

// The value after each `prefix` in `page`, up to the next quote.
std::vector<std::string> ValuesAfter(const std::string& page, const std::string& prefix) {
    std::vector<std::string> values;
    for (size_t at = page.find(prefix); at != std::string::npos; at = page.find(prefix, at)) {
        at += prefix.size();
        values.push_back(page.substr(at, page.find('"', at) - at));
    }
    return values;
}

// The stretches the page's timeline draws: (first frame, last frame) in order.
std::vector<std::pair<long, long>> TimelineStretches(const std::string& page) {
    const auto first = ValuesAfter(page, "data-first-frame=\""),
               last = ValuesAfter(page, "data-last-frame=\"");
    std::vector<std::pair<long, long>> stretches;
    for (size_t i = 0; i < first.size() && i < last.size(); ++i)
        stretches.emplace_back(std::stol(first[i]), std::stol(last[i]));
    EXPECT_EQ(first.size(), last.size());
    return stretches;
}

// Every `<img src="...">` of the page.
std::vector<std::string> Images(const std::string& page) {
    return ValuesAfter(page, "<img src=\"");
}

// The hidden folders a report build leaves beside `dir` (none when it is tidy).
std::vector<std::string> BuildLeftovers(const fs::path& dir) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (Contains(name, ".report-"))
            left.push_back(name);
    }
    return left;
}

// xmllint's complaint about `file`, "" when it is well-formed.
std::string XmlProblems(const fs::path& file) {
    CommandResult r = RunProgram({"xmllint", "--noout", file.string()}, std::chrono::minutes(1));
    return r.exitCode == 0 ? "" : "exit " + std::to_string(r.exitCode) + ": " + r.err;
}

#define SKIP_UNLESS_INSTALLED(tool)                                                          \
    do {                                                                                     \
        if (!platform::native::IsInstalled(tool))                                            \
            GTEST_SKIP() << "'" << tool << "' is not installed (scripts/setup installs it)"; \
    } while (0)

class ScanReport : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(work_); }

    CommandResult Scan(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--data-dir", data_.string(), "--config-dir", config_.string(),
                                     "scan",       "--detector",   "haar"};
        all.insert(all.end(), args.begin(), args.end());
        return RunUmbrascan(all, std::chrono::minutes(5));
    }

    TempDir temp_;
    fs::path data_ = temp_ / "data";
    fs::path config_ = temp_ / "config";
    fs::path work_ = temp_ / "work";
};

// Face frames 0-19 and 65-99 with a gap of 1.5 s: two stretches, each
// starting where a new face appeared.
TEST_F(ScanReport, TimelineAndContactSheetFollowTheClipsFaceFrames) {
    const fs::path clip = work_ / "night.avi";
    WriteClip(clip, {{true, 20}, {false, 45}, {true, 35}});
    const fs::path dir = work_ / "report";
    CommandResult r = Scan({clip.string(), "--report", dir.string(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(work_ / "night.umbrascan.avi")) << "--report alone writes no copy";
    const std::string page = ReadFile(dir / "index.html");

    // The faces the scan reports per frame give the same stretches.
    FaceStretchBuilder fromJson(kFps);
    std::istringstream lines(r.out);
    std::string line;
    long frames = 0;
    while (std::getline(lines, line)) {
        json record = json::parse(line);
        fromJson.Add(record["frame"].get<long>(), static_cast<int>(record["faces"].size()));
        ++frames;
    }
    ASSERT_EQ(frames, 100);
    std::vector<std::pair<long, long>> expected;
    for (const FaceStretch& s : fromJson.Stretches())
        expected.emplace_back(s.firstFrame, s.lastFrame);
    const auto drawn = TimelineStretches(page);
    EXPECT_EQ(drawn, expected);
    // And they are the clip's own face frames; the tracker holds a lost face
    // for a few frames and may need a frame or two to take a new one.
    const TrackerParameters tracker;
    const int held = tracker.numStepsToShowWithoutDetecting + tracker.maxTrackLifetime;
    ASSERT_EQ(drawn.size(), 2u) << page;
    EXPECT_LE(drawn[0].first, 2);
    EXPECT_GE(drawn[0].second, 19);
    EXPECT_LE(drawn[0].second, 19 + held);
    EXPECT_GE(drawn[1].first, 65);
    EXPECT_LE(drawn[1].first, 65 + 2);
    EXPECT_EQ(drawn[1].second, 99);
    EXPECT_TRUE(Contains(page, "<polyline class=\"count\"")) << "the count is plotted";

    // One contact-sheet frame per stretch, each a marked JPEG thumbnail that
    // the stretch's band links to.
    const auto images = Images(page);
    ASSERT_EQ(images.size(), 2u) << page;
    for (size_t i = 0; i < images.size(); ++i) {
        const std::string anchor = "v1-f" + std::to_string(drawn[i].first);
        EXPECT_TRUE(Contains(page, "<a href=\"#" + anchor + "\">")) << anchor;
        EXPECT_TRUE(Contains(page, "<figure id=\"" + anchor + "\">")) << anchor;
        cv::Mat thumb = cv::imread((dir / images[i]).string(), cv::IMREAD_COLOR);
        ASSERT_FALSE(thumb.empty()) << images[i] << " does not decode";
        EXPECT_EQ(thumb.size(), cv::Size(320, 240));
        EXPECT_TRUE(Contains(page, "src=\"" + images[i] + "\" width=\"320\" height=\"240\""));
    }
    EXPECT_TRUE(Contains(page, "<td class=\"n\">2</td><td>stretches with faces</td>"));
    EXPECT_TRUE(Contains(page, "<td class=\"n\">2</td><td>faces seen</td>"));
    SKIP_UNLESS_INSTALLED("xmllint");
    EXPECT_EQ(XmlProblems(dir / "index.html"), "");
}

TEST_F(ScanReport, HostileNamesAreEscapedAndPhotosGroupedByFolder) {
    const fs::path folder = work_ / "attic & <cellar>";
    fs::create_directories(folder);
    const std::string hostile = "a<b&\"c'.png";
    const std::string notUtf8 = "\xff\xfe ghost.png";
    const std::string control = "\x1b[31mred.png";  // XML allows no escape character at all
    fs::copy_file(TestData("astronaut.png"), folder / hostile);
    fs::copy_file(TestData("astronaut.png"), folder / notUtf8);
    fs::copy_file(TestData("astronaut.png"), folder / control);
    fs::copy_file(TestData("coffee.png"), folder / "coffee.png");
    const fs::path dir = work_ / "report";
    CommandResult r = Scan({folder.string(), "--report", dir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string page = ReadFile(dir / "index.html");
    EXPECT_TRUE(Contains(page, "attic &amp; &lt;cellar&gt;</h2>")) << page;
    EXPECT_TRUE(Contains(page, "a&lt;b&amp;&quot;c&#39;.png, 1 face"));
    EXPECT_TRUE(Contains(page, "\xEF\xBF\xBD\xEF\xBF\xBD ghost.png, 1 face"));
    EXPECT_TRUE(Contains(page, "\xEF\xBF\xBD[31mred.png, 1 face"));
    EXPECT_FALSE(Contains(page, "\xff")) << "a byte that is not UTF-8 reached the page";
    EXPECT_FALSE(Contains(page, "\x1b"));
    EXPECT_TRUE(Contains(page, "<p>3 of 4 photos with faces.</p>"));
    for (const std::string& image : Images(page))
        EXPECT_FALSE(cv::imread((dir / image).string()).empty()) << image;
    EXPECT_EQ(Images(page).size(), 3u);
    SKIP_UNLESS_INSTALLED("xmllint");
    EXPECT_EQ(XmlProblems(dir / "index.html"), "");
}

// What --report does with the folder it is given.
TEST_F(ScanReport, TheFolderIsNewEmptyOrAnEarlierReportAndNothingElse) {
    const std::string photo = TestData("astronaut.png").string();
    const fs::path other = work_ / "again.png";
    fs::copy_file(TestData("astronaut.png"), other);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        int exitCode;
        const char* message;  // on standard error
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, 0, "report -> "},
        {"empty", [](const fs::path& d) { fs::create_directory(d); }, 0, "report -> "},
        {"a file", [](const fs::path& d) { WriteFile(d, "mine"); }, 2, "is a file"},
        {"a folder of the user's",
         [](const fs::path& d) {
             fs::create_directory(d);
             WriteFile(d / "notes.txt", "mine");
         },
         2, "a folder with other files in it"},
        {"below a missing folder", [](const fs::path&) {}, 2, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = std::string(c.what) == "below a missing folder"
                                 ? work_ / "nowhere" / "report"
                                 : work_ / (std::string("report ") + c.what);
        c.prepare(dir);
        CommandResult r = Scan({photo, "--report", dir.string()});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        if (c.exitCode == 0) {
            EXPECT_TRUE(fs::exists(dir / "index.html"));
        } else if (fs::exists(dir)) {
            EXPECT_TRUE(fs::is_regular_file(dir) ? ReadFile(dir) == "mine"
                                                 : ReadFile(dir / "notes.txt") == "mine");
        }
        if (fs::exists(dir.parent_path())) {
            EXPECT_EQ(BuildLeftovers(dir), std::vector<std::string>{});
        }
    }
    // An earlier report is replaced whole by the new one.
    const fs::path dir = work_ / "report missing";
    CommandResult r = Scan({other.string(), "--report", dir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string page = ReadFile(dir / "index.html");
    EXPECT_TRUE(Contains(page, "again.png"));
    EXPECT_FALSE(Contains(page, "astronaut.png"));
    EXPECT_EQ(BuildLeftovers(dir), std::vector<std::string>{});
}

TEST_F(ScanReport, AFullDiskWritesNoReportAndSaysWhy) {
    TmpfsMount disk(256 << 10);
    SKIP_UNLESS_MOUNTED(disk);
    const fs::path dir = disk / "report";
    disk.Fill(8 << 10);
    CommandResult r = Scan({TestData("astronaut.png").string(), TestData("chelsea.png").string(),
                            "--report", dir.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "cannot write the report")) << r.err;
    EXPECT_TRUE(Contains(r.err, "No space left on device")) << r.err;
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(BuildLeftovers(dir), std::vector<std::string>{});
}

// The page as a browser draws it: the plot and the thumbnails are on screen.
TEST_F(ScanReport, AHeadlessBrowserDrawsThePlotAndTheThumbnails) {
    SKIP_UNLESS_INSTALLED("chromium");
    const fs::path clip = work_ / "hall.avi";
    WriteClip(clip, {{false, 15}, {true, 30}, {false, 15}});
    const fs::path dir = work_ / "report";
    CommandResult r =
        Scan({clip.string(), TestData("astronaut.png").string(), "--report", dir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path shot = work_ / "shot.png";
    CommandResult browser =
        RunProgram({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--force-device-scale-factor=1", "--window-size=1000,1400",
                    "--user-data-dir=" + (temp_ / "browser").string(),
                    "--screenshot=" + shot.string(), "file://" + (dir / "index.html").string()},
                   std::chrono::minutes(3));
    ASSERT_FALSE(browser.timedOut) << "the browser did not end";
    cv::Mat page = cv::imread(shot.string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(page.empty()) << "no screenshot: " << browser.err;

    // The plot's count line (#ff5a4e) and a stretch band (#ffc83d at 35% on
    // the plot's #1d2027) are drawn.
    auto pixelsNear = [&page](cv::Scalar bgr) {
        cv::Mat mask;
        cv::inRange(page, bgr - cv::Scalar::all(12), bgr + cv::Scalar::all(12), mask);
        return cv::countNonZero(mask);
    };
    EXPECT_GT(pixelsNear({78, 90, 255}), 200) << "no count line in " << shot;
    EXPECT_GT(pixelsNear({47, 91, 108}), 2000) << "no stretch band in " << shot;
    // Each thumbnail is found in the screenshot as it is in its file.
    const auto images = Images(ReadFile(dir / "index.html"));
    ASSERT_EQ(images.size(), 2u);
    for (const std::string& image : images) {
        cv::Mat thumb = cv::imread((dir / image).string(), cv::IMREAD_COLOR), score;
        ASSERT_FALSE(thumb.empty());
        if (thumb.rows > page.rows || thumb.cols > page.cols) {
            ADD_FAILURE() << image << " is larger than the screenshot";
            continue;
        }
        cv::matchTemplate(page, thumb, score, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::minMaxLoc(score, nullptr, &best);
        EXPECT_GT(best, 0.95) << image << " is not visible in " << shot;
    }
}

}  // namespace
