// End-to-end tests of `umbrascan scan`: the built binary is run as a user
// would run it, with its data and config folders in a temporary folder.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/services/models.h"
#include "support/TestSupport.h"

using testing_support::CommandResult;
using testing_support::ReadFile;
using testing_support::RunUmbrascan;
using testing_support::TempDir;
using testing_support::TestData;
using testing_support::WriteFile;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

// Kept as strings because they serve both as arguments and as the expected "file" values. The
// photo is 512x512 with one face, the second picture is 600x400 with none, and the clip is 320x240
// at 30 frames a second.
const std::string kPhoto = TestData("astronaut.png").string();
const std::string kNoFace = TestData("coffee.png").string();
const std::string kClip = TestData("astronaut_320x240.avi").string();

// The file names in `dir` (empty when it does not exist).
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    // With an error code the iterator of a missing folder is simply at its end; the overload
    // without one would throw.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// Every line of `out` parsed as one JSON object; a line that is not one fails the test.
std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> records;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // The last argument turns parse exceptions off. A broken line then gives a discarded
        // value, which is not an object, so the failure can show the line itself.
        json record = json::parse(line, nullptr, false);
        EXPECT_TRUE(record.is_object()) << "not a JSON object line: " << line;
        records.push_back(std::move(record));
    }
    // std::getline also accepts a last line without a newline, so a record cut off just before its
    // end is caught here and not in the loop.
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "the last record is not a whole line";
    return records;
}

// A video that cannot be opened leaves these defaults, so the caller's checks fail on 0 frames
// rather than on stale values.
struct VideoInfo {
    int frames = 0;
    cv::Size size;
    double fps = 0;
    std::string fourcc;
};

// Reads a video back through OpenCV, counting the frames that decode.
VideoInfo ReadVideo(const fs::path& path) {
    VideoInfo info;
    // Naming the backend keeps OpenCV from choosing another one, which could count or decode the
    // frames differently.
    cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return info;
    info.fps = capture.get(cv::CAP_PROP_FPS);
    auto code = static_cast<unsigned>(capture.get(cv::CAP_PROP_FOURCC));
    // The code packs four characters with the first in the lowest byte: for "MJPG" a shift by 0
    // gives 'M', by 8 'J', by 16 'P' and by 24 'G'.
    for (int i = 0; i < 4; ++i) info.fourcc += static_cast<char>((code >> (8 * i)) & 0xFF);
    cv::Mat frame;
    // Frames are counted by decoding them, not taken from the header, so a file whose header
    // promises more than it holds is found out. The size kept is that of the last frame read.
    while (capture.read(frame) && !frame.empty()) {
        info.size = frame.size();
        ++info.frames;
    }
    return info;
}

bool Contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

// One folder for the run's own data and config folders, one for its inputs and outputs.
class ScanCli : public ::testing::Test {
  protected:
    // Only the work folder is made here. The data and config folders are left for the program to
    // create, which lets the usage error test check that they never appear.
    void SetUp() override { fs::create_directories(work_); }

    // The tests' usual way to run a scan: the folder options are fixed and come before the command
    // word, so a test passes just what follows "scan". Tests that need standard input or relative
    // folders call RunUmbrascan themselves.
    CommandResult Scan(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--data-dir", data_.string(), "--config-dir", config_.string(),
                                     "scan"};
        all.insert(all.end(), args.begin(), args.end());
        return RunUmbrascan(all);
    }
    // Copies a test file into the work folder under `name`.
    fs::path Copy(const std::string& from, const std::string& name) {
        // copy_file throws when the target exists, so a name can be used once per test.
        fs::copy_file(from, work_ / name);
        return work_ / name;
    }

    // Members are initialised in the order they are declared, so temp_ has to stay ahead of the
    // three paths built from it.
    TempDir temp_;
    fs::path data_ = temp_ / "data";
    fs::path config_ = temp_ / "config";
    fs::path work_ = temp_ / "work";
};

}  // namespace

// Runs the detectors over a picture with one face and then over one with none, and checks the
// records field by field. The exact box is not pinned, only that it covers a known point of the
// face.
TEST_F(ScanCli, JsonReportsTheOneFaceWithItsLandmarksAndForehead) {
    // dlib's stored default of -0.4 also takes the round mission patch on the
    // suit for a face; at 0 only the face is left.
    const std::vector<std::vector<std::string>> runs = {
        {"--detector", "haar"},
        {"--detector", "dlib", "--threshold", "0"},
        {"--detector", "haar", "--contour"},
    };
    for (const auto& flags : runs) {
        // In all three runs flags[1] is the detector's name, so it labels the run here and is the
        // value expected in the record below.
        SCOPED_TRACE(flags[1] + (flags.size() > 2 ? " " + flags[2] : ""));
        std::vector<std::string> args{kPhoto, "--json"};
        args.insert(args.end(), flags.begin(), flags.end());
        CommandResult r = Scan(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> records = JsonLines(r.out);
        ASSERT_EQ(records.size(), 1u) << r.out;
        const json& record = records[0];
        EXPECT_EQ(record["file"], kPhoto);
        // A picture is reported as a single frame with number 0.
        EXPECT_EQ(record["frame"], 0);
        EXPECT_EQ(record["width"], 512);
        EXPECT_EQ(record["height"], 512);
        EXPECT_EQ(record["detector"], flags[1]);
        ASSERT_EQ(record["faces"].size(), 1u) << record.dump();
        const json& face = record["faces"][0];
        EXPECT_TRUE(face["id"].is_number_integer());
        // A single picture has no earlier frame in which the face could have been seen, so its
        // state is NEW.
        EXPECT_EQ(face["state"], "NEW");
        // The portrait's face is around (220, 130).
        cv::Rect box(face["x"].get<int>(), face["y"].get<int>(), face["w"].get<int>(),
                     face["h"].get<int>());
        EXPECT_TRUE(box.contains({220, 130})) << box;
        // The count is the same in the --contour run: that option limits what is drawn, not what
        // is reported.
        ASSERT_EQ(face["points"].size(), 73u);
        // 68 landmarks on the face, then five forehead points above the brows.
        cv::Rect around(box.x - box.width / 2, box.y - box.height, box.width * 2, box.height * 3);
        // The allowed area reaches half a box width to either side and one box height above and
        // below. A 100x100 box at (170, 80) allows x from 120 to 319 and y from -20 to 279, which
        // leaves room for the forehead above the box.
        for (const json& p : face["points"]) {
            ASSERT_EQ(p.size(), 2u);
            EXPECT_TRUE(around.contains({p[0].get<int>(), p[1].get<int>()})) << p;
        }
        // Indices 68 to 72 are the forehead points, and 19 lies on a brow in the 68-point layout.
        // Image y grows downwards, so the smaller value is the higher point.
        EXPECT_LT(face["points"][71][1].get<double>(), face["points"][19][1].get<double>())
            << "the forehead arc rises above the brows";
    }
    // Finding no face is a result, not an error: the exit code is 0 and the record is still
    // written, with an empty list.
    for (const std::string detector : {"haar", "dlib"}) {
        CommandResult r = Scan({kNoFace, "--json", "--detector", detector});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> records = JsonLines(r.out);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["faces"], json::array()) << detector;
        EXPECT_EQ(records[0]["width"], 600);
        EXPECT_EQ(records[0]["height"], 400);
    }
}

// Scanning the same file twice must give two outputs, the second under the next free number, with
// the first left byte for byte as it was.
TEST_F(ScanCli, DefaultOutputGoesBesideTheInputAndNeverOverwrites) {
    // Output lands beside the input, so the photo is copied first to keep the test data folder as
    // it is.
    fs::path input = Copy(kPhoto, "x.png");
    CommandResult first = Scan({input.string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const fs::path firstOut = work_ / "x.umbrascan.png";
    const std::string firstBytes = ReadFile(firstOut);
    ASSERT_FALSE(firstBytes.empty());
    EXPECT_TRUE(Contains(first.err, firstOut.string())) << "the output is named: " << first.err;

    CommandResult second = Scan({input.string()});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(ReadFile(firstOut), firstBytes) << "the first output was touched";
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(Listing(work_),
              (std::set<std::string>{"x.png", "x.umbrascan.png", "x.umbrascan-2.png"}));

    // The output is the input with marks on the face and nothing else changed
    // (PNG is lossless, so untouched pixels come back exactly).
    cv::Mat original = cv::imread(input.string(), cv::IMREAD_COLOR);
    for (const fs::path& out : {firstOut, work_ / "x.umbrascan-2.png"}) {
        cv::Mat marked = cv::imread(out.string(), cv::IMREAD_COLOR);
        ASSERT_EQ(marked.size(), original.size()) << out;
        ASSERT_EQ(marked.type(), original.type());
        // The first area surrounds the face and holds the point (220, 130); the second is at the
        // lower left, far from any mark.
        const cv::Rect face(150, 60, 150, 150), corner(0, 400, 100, 100);
        // The L1 norm adds up the absolute differences, so it is above 0 as soon as one pixel
        // differs and exactly 0 only when none does.
        EXPECT_GT(cv::norm(marked(face), original(face), cv::NORM_L1), 0.0)
            << "no marks on the face";
        EXPECT_EQ(cv::norm(marked(corner), original(corner), cv::NORM_L1), 0.0)
            << "pixels away from the face changed";
    }
}

// Each option is judged by its colour in the output: pixels of the exact colour are counted in the
// marked picture, less those the photo already had.
TEST_F(ScanCli, DrawingOptionsReachTheMarks) {
    cv::Mat original = cv::imread(kPhoto, cv::IMREAD_COLOR);
    // Pixels of exactly `rgb` in the output that the photo does not have.
    auto added = [&](const cv::Mat& marked, cv::Vec3b rgb) {
        cv::Mat a, b;
        // OpenCV keeps channels as blue, green, red, so the order is turned round: red (255, 0, 0)
        // becomes (0, 0, 255).
        const cv::Scalar bgr(rgb[2], rgb[1], rgb[0]);
        // With the same colour as lower and upper bound, the mask holds exact matches only. A
        // blended edge pixel of a line does not count.
        cv::inRange(marked, bgr, bgr, a);
        cv::inRange(original, bgr, bgr, b);
        return cv::countNonZero(a) - cv::countNonZero(b);
    };
    // Every run writes the same out.png, which works because a file named with -o is replaced.
    auto run = [&](const std::vector<std::string>& flags) {
        const fs::path out = work_ / "out.png";
        std::vector<std::string> args{kPhoto, "-o", out.string()};
        args.insert(args.end(), flags.begin(), flags.end());
        CommandResult r = Scan(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return cv::imread(out.string(), cv::IMREAD_COLOR);
    };
    const cv::Vec3b green(0, 255, 0), red(255, 0, 0), blue(0, 0, 255), pink(255, 128, 128),
        yellow(255, 255, 0);
    // A colour can be given by name or by number, here 2 for blue. --rects is looked for in
    // yellow, since the face marks keep the default green.
    const std::vector<std::pair<std::vector<std::string>, cv::Vec3b>> cases = {
        {{}, green},  // the stored default colour
        {{"--color", "red"}, red},
        {{"--color", "2"}, blue},
        {{"--color", "pink"}, pink},
        {{"--rects"}, yellow},  // the tracked rectangle's outline
    };
    int fullOutline = 0;
    for (const auto& [flags, rgb] : cases) {
        cv::Mat marked = run(flags);
        ASSERT_EQ(marked.size(), original.size());
        int count = added(marked, rgb);
        // A floor, not an exact count, so small changes in the landmarks do not matter while a
        // missing or wrongly coloured drawing still fails.
        EXPECT_GT(count, 200) << (flags.empty() ? "default" : flags.back());
        // Only the case without flags draws the whole face in green, so its count is the one to
        // compare the outline with.
        if (flags.empty())
            fullOutline = count;
    }
    // The outline alone draws fewer lines than the whole face.
    int contour = added(run({"--contour"}), green);
    // The lower bound is needed too: a picture with no marks at all would pass the comparison
    // below.
    EXPECT_GT(contour, 100);
    // Multiplying before dividing keeps the integer arithmetic exact enough: a full count of 1001
    // gives a limit of 900.
    EXPECT_LT(contour, fullOutline * 9 / 10);
}

// A failed run must leave the old file and nothing beside it; a good one must put the new picture
// in its place, again with nothing left over.
TEST_F(ScanCli, NamedOutputIsReplacedOnlyByASuccessfulRun) {
    const fs::path out = work_ / "out.png";
    // The old content is plain text, so it cannot be mistaken for a picture written by the scan.
    WriteFile(out, "the previous result");

    CommandResult failed = Scan({(work_ / "missing.png").string(), "-o", out.string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(Contains(failed.err, "missing.png")) << failed.err;
    EXPECT_EQ(ReadFile(out), "the previous result");
    EXPECT_EQ(Listing(work_), std::set<std::string>{"out.png"})
        << "a temporary file was left behind";

    CommandResult good = Scan({kPhoto, "-o", out.string()});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(cv::imread(out.string()).size(), cv::Size(512, 512));
    // A picture has no companion file, unlike a video, so the folder holds the output alone.
    EXPECT_EQ(Listing(work_), std::set<std::string>{"out.png"});
}

// The command line itself is well formed and the mismatch shows only against the kind of the
// input, so the exit code is 1 and not the 2 of a usage error.
TEST_F(ScanCli, OutputNameMustMatchTheKindOfInput) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {kPhoto, "out.jpg"}, {kPhoto, "out.avi"}, {kClip, "out.png"}};
    for (const auto& [input, name] : cases) {
        CommandResult r = Scan({input, "--frames", "2", "-o", (work_ / name).string()});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(Contains(r.err, name)) << r.err;
        // The message names the extension that would fit. The one .png name in the list is paired
        // with the clip, so .avi is expected there and .png in the two photo cases.
        EXPECT_TRUE(Contains(r.err, fs::path(name).extension() == ".png" ? ".avi" : ".png"))
            << r.err;
        EXPECT_EQ(Listing(work_), std::set<std::string>{}) << name;
    }
}

// With more than one input, -o names a folder, which does not exist yet. The missing file sits
// between two good ones, so the second good output shows that the run went on after the error.
TEST_F(ScanCli, SeveralInputsGoIntoTheOutputFolderAndABadOneDoesNotStopTheOthers) {
    const fs::path folder = work_ / "marked";
    CommandResult r =
        Scan({kPhoto, (work_ / "missing.png").string(), kNoFace, "-o", folder.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "missing.png")) << r.err;
    // The picture without a face gets an output as well: a file is written for each readable
    // input, not just for those with marks.
    EXPECT_EQ(Listing(folder),
              (std::set<std::string>{"astronaut.umbrascan.png", "coffee.umbrascan.png"}));
    EXPECT_EQ(cv::imread((folder / "astronaut.umbrascan.png").string()).size(), cv::Size(512, 512));
    EXPECT_EQ(cv::imread((folder / "coffee.umbrascan.png").string()).size(), cv::Size(600, 400));
}

// One run is checked through both of its results: the video is read back from disk and the records
// are taken from standard output, and the two must agree on 10 frames of 320x240.
TEST_F(ScanCli, VideoBecomesAMotionJpegAviAtTheSourceRateWithJsonPerFrame) {
    const fs::path out = work_ / "out.avi";
    CommandResult r = Scan({kClip, "--frames", "10", "-o", out.string(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    VideoInfo video = ReadVideo(out);
    EXPECT_EQ(video.frames, 10);
    EXPECT_EQ(video.size, cv::Size(320, 240));
    EXPECT_DOUBLE_EQ(video.fps, 30.0);
    EXPECT_EQ(video.fourcc, "MJPG");
    // The .xmp file next to the video tells how the output was made. Its name adds to the full
    // file name, extension included.
    EXPECT_EQ(Listing(work_), (std::set<std::string>{"out.avi", "out.avi.xmp"}));
    // Standard error is captured here and is not a terminal, so the progress line with its frame
    // rate must not appear.
    EXPECT_FALSE(Contains(r.err, "fps")) << "progress reaches a terminal only: " << r.err;

    // With -o the JSON records still have standard output to themselves.
    std::vector<json> records = JsonLines(r.out);
    ASSERT_EQ(records.size(), 10u) << r.out;
    for (size_t i = 0; i < records.size(); ++i) {
        // Frame numbers start at 0 and have no gaps, so each equals its place in the output.
        EXPECT_EQ(records[i]["frame"], i);
        EXPECT_EQ(records[i]["width"], 320);
        EXPECT_EQ(records[i]["height"], 240);
    }
}

// Asking for JSON without -o turns off the default output beside the input, for a video as well as
// for a picture.
TEST_F(ScanCli, JsonAloneWritesNoFile) {
    fs::path clip = Copy(kClip, "clip.avi");
    fs::path photo = Copy(kPhoto, "x.png");
    // Taken after both copies are in place, so any further name in the folder later comes from the
    // scans.
    const std::set<std::string> before = Listing(work_);

    CommandResult video = Scan({clip.string(), "--json", "--frames", "5"});
    ASSERT_EQ(video.exitCode, 0) << video.err;
    std::vector<json> records = JsonLines(video.out);
    ASSERT_EQ(records.size(), 5u) << video.out;
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]["file"], clip.string());
        EXPECT_EQ(records[i]["frame"], i) << "frames in order";
    }

    CommandResult picture = Scan({photo.string(), "--json"});
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    EXPECT_EQ(JsonLines(picture.out).size(), 1u);

    EXPECT_EQ(Listing(work_), before);
    // Listing gives an empty set for a missing folder too, so this holds whether or not the
    // program created the data folder.
    EXPECT_EQ(Listing(data_), std::set<std::string>{});
}

// The failures covered are a missing file, wrong or empty content, a video cut before its first
// frame, bad cameras and a folder with nothing to scan. Each must exit with 1 and name the input
// after "error: ".
TEST_F(ScanCli, UnreadableInputFailsWithALineNamingItAndWritesNothing) {
    const std::string clipBytes = ReadFile(kClip);
    struct Case {
        std::string name;
        std::string content;  // written unless `absent`
        bool absent = false;
    };
    // An empty content cannot stand for a missing file, since empty files are cases of their own;
    // hence the separate flag in the first entry.
    const std::vector<Case> cases = {
        {"missing.png", "", true},
        {"text.png", "this is not a picture\n"},
        {"text.avi", "this is not a video\n"},
        {"empty.png", ""},
        {"empty.avi", ""},
        {"header-only.avi", clipBytes.substr(0, 4096)},  // no complete frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so nothing left by one case can hide in the listing
        // of the next.
        TempDir dir;
        const fs::path input = dir / c.name;
        if (!c.absent)
            WriteFile(input, c.content);
        const std::set<std::string> before = Listing(dir.path());

        CommandResult r = Scan({input.string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(Contains(r.err, "error: " + input.string())) << r.err;
        EXPECT_EQ(r.out, "");
        // The listing before holds the input or, for the missing file, nothing. Equality rules out
        // both a partial output and a temporary file.
        EXPECT_EQ(Listing(dir.path()), before) << "an output or temporary file was created";
    }

    // Nor is a camera that is not there or not named by a number.
    for (const std::string camera : {"camera:99", "camera:front", "camera:"}) {
        // The frame limit would end the run should such a camera open after all. For "camera:" the
        // text looked for is "error: camera:: ", the input's own colon followed by that of the
        // message.
        CommandResult r = Scan({camera, "--frames", "1"});
        EXPECT_EQ(r.exitCode, 1) << camera;
        EXPECT_TRUE(Contains(r.err, "error: " + camera + ": ")) << r.err;
    }

    // Nor is a folder without pictures or videos.
    fs::create_directories(work_ / "folder.png");
    // The folder ends in .png to show that the file system decides what is a folder, not the name.
    CommandResult r = Scan({(work_ / "folder.png").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        Contains(r.err, (work_ / "folder.png").string() + ": a folder without pictures or videos"))
        << r.err;
    EXPECT_EQ(Listing(work_), std::set<std::string>{"folder.png"});
}

// A clip cut off halfway still decodes up to the cut: those frames are scanned
// and written (exit 0) and a warning says that the video ended early. A
// --frames limit within the readable part is met without a warning.
TEST_F(ScanCli, TruncatedVideoKeepsTheReadableFramesAndWarns) {
    const std::string clipBytes = ReadFile(kClip);
    const fs::path input = work_ / "half.avi";
    // Half of the bytes leaves the start of the file intact, so the video opens and the decoder
    // runs out of data partway.
    WriteFile(input, clipBytes.substr(0, clipBytes.size() / 2));

    struct Case {
        std::vector<std::string> limit;
        bool warns;
    };
    // 80 lies beyond the readable part and 5 within it, so the same file warns in one case and not
    // in the other.
    const std::vector<Case> cases = {
        {{}, true}, {{"--frames", "80"}, true}, {{"--frames", "5"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit.empty() ? "no limit" : c.limit[1]);
        const fs::path out = work_ / "out.avi";
        std::vector<std::string> args{input.string(), "-o", out.string(), "--json"};
        args.insert(args.end(), c.limit.begin(), c.limit.end());
        CommandResult r = Scan(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const size_t scanned = JsonLines(r.out).size();
        // One comparison covers both outcomes: the warning must be there or be absent as the case
        // says. The count in it is taken from the JSON records, so the two cannot drift apart.
        EXPECT_EQ(Contains(r.err, "warning: " + input.string() + ": the video ended after " +
                                      std::to_string(scanned) + " of"),
                  c.warns)
            << r.err;
        if (c.warns) {
            // Where exactly the cut falls is not pinned. The upper bound also proves that a limit
            // of 80 was out of reach, which the second case relies on.
            EXPECT_GT(scanned, 10u);
            EXPECT_LT(scanned, 80u);
        } else {
            EXPECT_EQ(scanned, 5u);
        }
        // The written video is decoded again, so a frame that was reported but not stored would
        // show up as a lower count.
        EXPECT_EQ(static_cast<size_t>(ReadVideo(out).frames), scanned)
            << "every scanned frame is written";
        // The output and its companion from the case before are replaced under the same names, so
        // the listing stays the same through all three.
        EXPECT_EQ(Listing(work_), (std::set<std::string>{"half.avi", "out.avi", "out.avi.xmp"}));
    }
}

// --demo takes no input argument and writes even with --json and no -o, unlike an ordinary input.
// The record names the photo by its bare file name.
TEST_F(ScanCli, DemoPhotoIsScannedIntoTheDataFolder) {
    for (int run = 0; run < 2; ++run) {
        CommandResult r = Scan({"--demo", "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> records = JsonLines(r.out);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["file"], "astronaut.png");
        EXPECT_EQ(records[0]["faces"].size(), 1u);
        // The app's own copy is replaced, not numbered, on the next run.
        EXPECT_EQ(Listing(data_ / "demo"), std::set<std::string>{"astronaut.umbrascan.png"});
    }
    EXPECT_EQ(cv::imread((data_ / "demo" / "astronaut.umbrascan.png").string()).size(),
              cv::Size(512, 512));
}

// The --models folder is never created, so the model cannot be found there. Both JSON and an
// output file are asked for, and the failure has to come before either is begun.
TEST_F(ScanCli, MissingCatModelFailsNamingTheFileAndWhereItWasLooked) {
    CommandResult r = Scan({"--models", (data_ / "empty").string(), kPhoto, "--detector", "cat",
                            "--json", "-o", (work_ / "out.png").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "frontal_cat_face.svm not found")) << r.err;
    // The full path is expected as well as the file name, so the user can see where the model
    // should be put.
    EXPECT_TRUE(Contains(r.err, (data_ / "empty" / "frontal_cat_face.svm").string())) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Listing(work_), std::set<std::string>{});
}

TEST_F(ScanCli, DamagedLandmarkModelFailsNamingTheFile) {
    // The data folder's models/ is searched first, so the damaged copy is the one found.
    fs::create_directories(data_ / "models");
    // The name is asked from the program's own code, so the damaged copy has exactly the name that
    // is searched for.
    const fs::path model = data_ / "models" / platform::HumanPredictorFile();
    std::string realStart(200000, '\0');
    std::ifstream real("/usr/share/dlib/shape_predictor_68_face_landmarks.dat", std::ios::binary);
    // The read succeeds only if all 200000 bytes were there. Otherwise the string shrinks to
    // nothing, which marks the case as one to skip.
    realStart.resize(real.read(realStart.data(), static_cast<std::streamsize>(realStart.size()))
                         ? realStart.size()
                         : 0);
    const std::vector<std::pair<std::string, std::string>> models = {
        {"text", "not a model at all\n"},
        {"cut-off copy", realStart},  // a plausible header followed by nothing
    };
    for (const auto& [what, bytes] : models) {
        if (bytes.empty())
            continue;  // no system model to cut from
        WriteFile(model, bytes);
        // Both detectors need the landmark model for the face points, so the damage must be
        // reported the same way whichever finds the face.
        for (const std::string detector : {"haar", "dlib"}) {
            SCOPED_TRACE(what + ", " + detector);
            CommandResult r =
                Scan({kPhoto, "--detector", detector, "-o", (work_ / "out.png").string()});
            EXPECT_EQ(r.exitCode, 1) << r.err;
            // Naming the path of the damaged copy also proves that this copy was opened and not
            // one from another folder.
            EXPECT_TRUE(Contains(r.err, "error: model file " + model.string())) << r.err;
            EXPECT_EQ(Listing(work_), std::set<std::string>{});
        }
    }
}

// Settings that cannot be parsed cost the user a warning, not the scan: defaults are used, and the
// old text is kept under another name so that it is not lost.
TEST_F(ScanCli, DamagedSettingsFileIsKeptAsideAndTheScanGoesOn) {
    fs::create_directories(config_);
    WriteFile(config_ / "settings.json", "{not json");
    CommandResult r = Scan({kPhoto, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "warning: settings file")) << r.err;
    // The bytes must be the same as before, so the settings can still be repaired by hand.
    EXPECT_EQ(ReadFile(config_ / "settings.json.damaged"), "{not json");
    std::vector<json> records = JsonLines(r.out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["detector"], "haar") << "the default detector";
    EXPECT_EQ(records[0]["faces"].size(), 1u);
}

// Flags win over the stored settings for the run they are given to, but must never be written back
// to the file.
TEST_F(ScanCli, StoredOptionsApplyAndFlagsOverrideThemForOneRunOnly) {
    fs::create_directories(config_);
    // detectorType 1 selects dlib, which is not the default, so a record naming dlib shows that
    // the file was read.
    const std::string stored = R"({"detectorType": 1, "adjust_threshold_Base_Dlib": 0.0})";
    WriteFile(config_ / "settings.json", stored);
    struct Case {
        std::vector<std::string> flags;
        std::string detector;
        // A range, because the number of false finds at a low threshold is not fixed. Equal
        // bounds, as in 1 and 1, ask for an exact count.
        size_t minFaces, maxFaces;
    };
    // dlib at the stored 0 finds only the face; at -0.8 the mission patch too.
    const std::vector<Case> cases = {
        {{}, "dlib", 1, 1},
        {{"--threshold", "-0.8"}, "dlib", 2, 5},
        {{"--detector", "haar"}, "haar", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.empty() ? "stored" : c.flags[0]);
        std::vector<std::string> args{kPhoto, "--json"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        CommandResult r = Scan(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> records = JsonLines(r.out);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["detector"], c.detector);
        EXPECT_GE(records[0]["faces"].size(), c.minFaces);
        EXPECT_LE(records[0]["faces"].size(), c.maxFaces);
    }
    // The bytes are compared after all three runs, so even rewriting the same values in another
    // layout would fail.
    EXPECT_EQ(ReadFile(config_ / "settings.json"), stored);
    EXPECT_EQ(Listing(config_), std::set<std::string>{"settings.json"});
}

// A wrong command line has to be refused before anything is done: no record, no output, and not
// even the data and config folders.
TEST_F(ScanCli, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
    const fs::path existing = work_ / "taken.png";
    // A plain file where two inputs need a folder; its name must still be the only one in the work
    // folder at the end.
    WriteFile(existing, "x");
    struct Case {
        std::vector<std::string> args;  // after "scan"
        std::string message;
    };
    // The entries cover unknown options, values out of range, values of the wrong form, missing
    // ones and ones given to plain switches. An empty value as in --output= counts as missing, and
    // the message says -o whichever spelling was used. The photo is a good input in nearly all
    // cases, so the option is the one thing wrong.
    const std::vector<Case> cases = {
        {{}, "no input"},
        {{kPhoto, "--bogus"}, "unknown option --bogus"},
        {{kPhoto, "--color", "purple"}, "purple"},
        {{kPhoto, "--color", "7"}, "--color"},
        {{kPhoto, "--detector", "foo"}, "foo"},
        {{kPhoto, "--threshold", "abc"}, "abc"},
        {{kPhoto, "--threshold", "nan"}, "--threshold"},
        {{kPhoto, "--frames", "0"}, "--frames"},
        {{kPhoto, "--frames", "2.5"}, "--frames"},
        {{kPhoto, "-o"}, "-o needs a value"},
        {{kPhoto, "--json=no"}, "--json takes no value"},
        {{kPhoto, kNoFace, "-o", existing.string()}, "names a folder"},
        {{kPhoto, "--data-dir"}, "--data-dir needs a folder"},
        {{kPhoto, "--config-dir="}, "--config-dir needs a folder"},
        {{kPhoto, "--language", "Klingon"}, "unknown language 'Klingon'"},
        {{kPhoto, "--language"}, "--language needs a language name"},
        {{kPhoto, "--output="}, "-o needs a value"},
        {{kPhoto, "--headless"}, "--headless is a window option"},
        {{kPhoto, "--size", "100x100"}, "--size is a window option"},
        {{kPhoto, "-v", "-q"}, "exclude each other"},
        {{kPhoto, "-0"}, "-0 reads the list of --files-from"},
        {{kPhoto, "--jobs", "0"}, "--jobs needs a whole number from 1 to 1024, not '0'"},
        {{kPhoto, "-j"}, "-j needs a value"},
        {{kPhoto, "--jobs=two"}, "--jobs needs a whole number"},
        {{kPhoto, "--segments", "1.5"}, "--segments needs a whole number"},
        {{kPhoto, "--segments=2000"}, "--segments needs a whole number from 1 to 1024"},
        {{kPhoto, "--shard", "0/3"}, "--shard needs K/N with K from 1 to N"},
        {{kPhoto, "--shard=4/3"}, "not '4/3'"},
        {{kPhoto, "--shard", "x/y"}, "not 'x/y'"},
        {{kPhoto, "--shard"}, "--shard needs a value"},
        {{kPhoto, "--summary=yes"}, "--summary takes no value"},
        {{kPhoto, "--no-clobber=1"}, "--no-clobber takes no value"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args{"--data-dir", data_.string(), "--config-dir",
                                      config_.string(), "scan"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommandResult r = RunUmbrascan(args);
        EXPECT_EQ(r.exitCode, 2);
        // Two lines: what is wrong, and which help tells how it is done.
        EXPECT_EQ(r.err.rfind("umbrascan scan: ", 0), 0u) << r.err;
        // Only the first line is searched, so the closing hint about --help cannot supply the
        // expected words.
        EXPECT_TRUE(Contains(r.err.substr(0, r.err.find('\n')), c.message)) << r.err;
        EXPECT_TRUE(Contains(r.err, "\ntry 'umbrascan scan --help'\n")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Listing(work_), std::set<std::string>{"taken.png"});
    // The folders are named on every command line here, so their absence shows that the arguments
    // are checked before the folders are made.
    EXPECT_FALSE(fs::exists(data_));
    EXPECT_FALSE(fs::exists(config_));
}

// The "file" of each JSON record of a run, in the order written.
std::vector<std::string> RecordFiles(const std::string& out) {
    // A vector keeps order and repeats, both of which the callers check; the set used for folder
    // listings would lose them.
    std::vector<std::string> files;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        files.push_back(nlohmann::json::parse(line).at("file").get<std::string>());
    return files;
}

// A folder is expanded into its pictures and videos by name. Hidden files, hidden folders, text
// files and the program's own earlier outputs are left out, and subfolders count only with -r.
TEST_F(ScanCli, AFolderStandsForItsPicturesAndVideos) {
    const fs::path lib = work_ / "lib";
    fs::create_directories(lib / "sub");
    fs::create_directories(lib / ".hid");
    // Extensions count in any case, so B.PNG and c.JPEG are taken. All the copies hold PNG data,
    // c.JPEG too, so the name is enough to be picked and the content is what gets decoded.
    for (const char* name : {"a.png", "B.PNG", ".hidden.png", "a.umbrascan.png",
                             "a.umbrascan-2.png", "sub/c.JPEG", ".hid/d.png"})
        fs::copy_file(kNoFace, lib / name);
    WriteFile(lib / "notes.txt", "not a picture");
    const std::string a = (lib / "a.png").string(), b = (lib / "B.PNG").string(),
                      c = (lib / "sub" / "c.JPEG").string();
    // Names are sorted by their bytes, where capitals come first: 'B' is 66 and 'a' is 97, so
    // B.PNG precedes a.png. A further input keeps its place after the folder's files.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> files;
    } cases[] = {
        {{lib.string()}, {b, a}},
        {{"-r", lib.string()}, {b, a, c}},
        {{"--recursive", lib.string(), kNoFace}, {b, a, c, kNoFace}},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.args.front());
        std::vector<std::string> args{"--json", "--detector", "haar"};
        args.insert(args.end(), c2.args.begin(), c2.args.end());
        CommandResult r = Scan(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(RecordFiles(r.out), c2.files);
    }
}

// The list can come from a file or, with "-", from standard input, split at newlines or, with -0
// or --null, at NUL bytes. Its entries are added to inputs named on the command line.
TEST_F(ScanCli, FilesFromReadsAListOrStandardInput) {
    // A newline inside a name is why NUL-separated lists exist.
    const std::string odd = Copy(kNoFace, "new\nline.png").string();
    const std::string plain = Copy(kNoFace, "plain.png").string();
    // The empty line between the names must be skipped, and the name that is given twice must be
    // scanned twice.
    WriteFile(work_ / "list.txt", plain + "\n\n" + plain + "\n");
    // An empty optional means that no standard input is supplied. The NULs are built with
    // std::string(1, '\0') because a "\0" literal would be appended as an empty C string. In the
    // last case the single name has no closing NUL and must still count.
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> input;
        std::vector<std::string> files;
    } cases[] = {
        {{"--files-from", (work_ / "list.txt").string()}, std::nullopt, {plain, plain}},
        {{"--files-from=-", "-0"},
         odd + std::string(1, '\0') + plain + std::string(1, '\0'),
         {odd, plain}},
        {{kNoFace, "--files-from", "-", "--null"}, plain, {kNoFace, plain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args{"--data-dir",     data_.string(), "--config-dir",
                                      config_.string(), "scan",         "--json",
                                      "--detector",     "haar"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Scan has no way to pass standard input, so the full command line is built here.
        CommandResult r = RunUmbrascan(args, std::nullopt, c.input);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(RecordFiles(r.out), c.files);
    }
    // A list that cannot be read is a failure of the run, with exit code 1, and not a usage error.
    CommandResult missing = Scan({"--files-from", (work_ / "none.txt").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.err, "none.txt: the list of files cannot be read")) << missing.err;
}

// File names are plain bytes, but JSON text has to be valid UTF-8. A name that does not fit is
// reported twice: readable in "file" and exact in "file_bytes".
TEST_F(ScanCli, ANameThatIsNotUtf8KeepsItsBytesInTheRecord) {
    Copy(kNoFace, "caf\xe9.png");
    const fs::path before = fs::current_path();
    // The commands inherit the working folder, so the bare name is enough and the expected values
    // do not depend on the temporary path.
    fs::current_path(work_);
    const std::vector<CommandResult> runs = {
        Scan({"--json", "--detector", "haar", "caf\xe9.png"}),
        RunUmbrascan({"info", "--json", "caf\xe9.png"}),
    };
    // Restored before the assertions, because a failed ASSERT leaves the test at once and would
    // keep later tests in the wrong folder.
    fs::current_path(before);
    for (const CommandResult& r : runs) {
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json record = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
        // The byte e9 starts a longer UTF-8 sequence that never follows, so it is replaced by
        // U+FFFD, which is EF BF BD in UTF-8.
        EXPECT_EQ(record.at("file"), "caf\xEF\xBF\xBD.png");
        // The 8 bytes of the name give 12 base64 characters, the last of them padding.
        EXPECT_EQ(record.at("file_bytes"), "Y2Fm6S5wbmc=");  // base64 of the name's bytes
    }
    // A UTF-8 name needs no second field.
    CommandResult r = Scan({"--json", "--detector", "haar", Copy(kNoFace, "café.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(nlohmann::json::parse(r.out).contains("file_bytes")) << r.out;
}

TEST_F(ScanCli, ParallelScansSharingOneOutputNeverBreakALine) {
    // Eight scans at once, as `xargs -P8` runs them, all writing into one file.
    constexpr int kScans = 8, kFrames = 30;
    std::string names;
    // The same clip is listed eight times. xargs -0 splits at the NUL bytes, and -n1 starts one
    // scan for each name.
    for (int i = 0; i < kScans; ++i) names += kClip + std::string(1, '\0');
    WriteFile(work_ / "names", names);
    const fs::path out = work_ / "all.jsonl", err = work_ / "err";
    // The shell opens the output once and all the scans inherit that one open file, so they share
    // its write position and can interleave. The time limit turns a hang into a failure.
    const std::string command = "timeout 300 xargs -0 -P" + std::to_string(kScans) + " -n1 '" +
                                std::string(UMBRASCAN_BINARY) + "' --data-dir '" + data_.string() +
                                "' --config-dir '" + config_.string() +
                                "' scan --json --detector haar --frames " +
                                std::to_string(kFrames) + " < '" + (work_ / "names").string() +
                                "' > '" + out.string() + "' 2> '" + err.string() + "'";
    // xargs returns a code other than 0 when any of its commands fails, and timeout does so when
    // the limit is reached, so one check covers all eight scans.
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(err);
    std::istringstream lines(ReadFile(out));
    int parsed = 0;
    for (std::string line; std::getline(lines, line); ++parsed) {
        // Two records mixed into one line, or one split in two, is no longer valid JSON. Stopping
        // at the first such line keeps the message short.
        ASSERT_TRUE(nlohmann::json::accept(line)) << "line " << parsed << ": " << line;
    }
    // 8 scans of 30 frames must give 240 lines, so a lost record is noticed even when every line
    // left is valid.
    EXPECT_EQ(parsed, kScans * kFrames);
}

// Long options take a value after a space or an equals sign, short ones after a space or directly
// attached, and options may stand before or after the input.
TEST_F(ScanCli, OptionsTakeTheirValuesInEveryGnuForm) {
    // A picture whose name starts with a dash is a file after "--".
    const std::string dashed = Copy(kPhoto, "-dash.png").string();
    const fs::path out = work_ / "out.png";
    const std::vector<std::vector<std::string>> cases = {
        {kPhoto, "-o", out.string()},
        {kPhoto, "-o" + out.string()},
        {kPhoto, "--output", out.string()},
        {"--output=" + out.string(), kPhoto},
        {"-o", out.string(), "--", dashed},
        {"--detector=haar", "--color=red", "--frames=1", kPhoto, "-o", out.string()},
        {"--jobs", "2", "--segments", "3", kPhoto, "-o", out.string()},
        {"--jobs=1", "--segments=1", kPhoto, "-o", out.string()},
        {"-j2", kPhoto, "-o", out.string()},
        {"-j", "4", kPhoto, "-o", out.string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + " " + args.back());
        // Without this the file left by the case before would satisfy the check below, even if the
        // present form had sent the output elsewhere.
        fs::remove(out);
        CommandResult r = Scan(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::exists(out));
    }
}

// The line that tells where the output went contains " -> "; -q must remove it, yet an error still
// has to be shown.
TEST_F(ScanCli, QuietLeavesOnlyErrorsOnStandardError) {
    const fs::path out = work_ / "out.png";
    const struct {
        std::vector<std::string> args;
        bool said;
    } cases[] = {{{kPhoto, "-o", out.string()}, true}, {{kPhoto, "-q", "-o", out.string()}, false}};
    for (const auto& c : cases) {
        CommandResult r = Scan(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Contains(r.err, " -> "), c.said) << r.err;
    }
    // No -o is needed for this one: the input is missing, so nothing gets as far as an output.
    CommandResult missing = Scan({"-q", (work_ / "missing.png").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.err, "no such file")) << missing.err;
}

// These runs only print or refuse, so they need no folders and do without the fixture. A window
// option such as --headless is refused in the name of the command it was used with.
TEST(ScanCliInfo, EachCommandHasItsOwnHelpAndItsOwnUsageErrors) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string start;  // of standard output, or of standard error when the exit code is 2
    } cases[] = {
        {{"help"}, 0, "usage: umbrascan ["},
        {{"help", "scan"}, 0, "usage: umbrascan scan INPUT"},
        {{"help", "info"}, 0, "usage: umbrascan info "},
        {{"info", "-h"}, 0, "usage: umbrascan info "},
        {{"help", "bogus"}, 2, "umbrascan: help knows"},
        {{"--headless", "info", "x.jpg"}, 2, "umbrascan info: --headless is a window option"},
        {{"info", "--video=player", "x.jpg"}, 2, "umbrascan info: --video is a window option"},
        {{"--size"}, 2, "umbrascan: --size needs a value\ntry 'umbrascan --help'\n"},
        {{"--bogus"}, 2, "umbrascan: unknown option --bogus\ntry 'umbrascan --help'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        CommandResult r = RunUmbrascan(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Searching backwards from position 0 can match at the very start only, so this is a
        // prefix test. The exit code picks the stream: help goes to standard output, refusals to
        // standard error.
        EXPECT_EQ((c.exitCode == 0 ? r.out : r.err).rfind(c.start, 0), 0u) << r.out << r.err;
    }
}

// Help and the version are what was asked for, so they go to standard output with exit code 0 and
// standard error stays empty.
TEST(ScanCliInfo, HelpAndVersionPrintToStandardOutput) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "usage: umbrascan "},
        {{"scan", "--help"}, "usage: umbrascan scan INPUT"},
        {{"--version"}, "umbrascan "},
    };
    for (const auto& [args, start] : cases) {
        CommandResult r = RunUmbrascan(args);
        EXPECT_EQ(r.exitCode, 0) << args.back();
        ASSERT_EQ(r.out.rfind(start, 0), 0u) << r.out;
        // More than the expected start and one further character, so output that ends right after
        // the program's name fails. The prefix check before it has to stop the test, since the
        // version case below reads the next character.
        EXPECT_GT(r.out.size(), start.size() + 1) << r.out;
        EXPECT_EQ(r.err, "");
        if (args[0] == "--version") {
            // std::isdigit is undefined for negative values, and char may be signed, hence the
            // cast.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(r.out[start.size()]))) << r.out;
        }
    }
}

// RunUmbrascan is called directly because Scan would pass full paths for both folders.
TEST_F(ScanCli, RelativeFoldersAreTakenFromTheWorkingFolder) {
    // The command runs in work_; "rel/data" is the data folder below it.
    const fs::path before = fs::current_path();
    fs::current_path(work_);
    CommandResult r =
        RunUmbrascan({"--data-dir", "rel/data", "--config-dir", "rel/config", "scan", "--demo"});
    // The working folder belongs to the whole test process, so it is put back before anything can
    // fail and leave.
    fs::current_path(before);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(work_ / "rel" / "data" / "demo" / "astronaut.umbrascan.png"));
    // Where it says it wrote is a full path.
    EXPECT_NE((r.out + r.err).find((work_ / "rel" / "data" / "demo").string()), std::string::npos)
        << r.out << r.err;
}

// Makes a picture and a video, reads their origin back through info, and then changes a pixel
// while keeping the metadata to see that the change is reported.
TEST_F(ScanCli, OutputsCarryHowTheyWereMadeAndInfoShowsIt) {
    const fs::path photo = work_ / "photo.png", clip = work_ / "clip.avi";
    CommandResult r = Scan({kPhoto, "-o", photo.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The clip's face is first found at its 15th frame.
    r = Scan({kClip, "--frames", "20", "-o", clip.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A video's record sits in a file of its own beside it, while the picture carries its record
    // inside, as the search for a chunk further down shows.
    EXPECT_TRUE(fs::is_regular_file(work_ / "clip.avi.xmp"));

    auto info = [&](std::vector<std::string> args) {
        std::vector<std::string> all{"--data-dir", data_.string(), "--config-dir", config_.string(),
                                     "info"};
        all.insert(all.end(), args.begin(), args.end());
        return RunUmbrascan(all);
    };
    CommandResult text = info({photo.string()});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The text stops before the threshold, so the stored default can change without breaking this
    // check.
    EXPECT_TRUE(Contains(
        text.out, "\nMade by Umbrascan " + std::string(UMBRASCAN_VERSION) + ", haar detector at "))
        << text.out;
    EXPECT_TRUE(Contains(text.out, ", 1 face\n")) << text.out;
    EXPECT_FALSE(Contains(text.out, "modified after capture")) << text.out;

    CommandResult records = info({"--json", photo.string(), clip.string()});
    ASSERT_EQ(records.exitCode, 0) << records.err;
    std::vector<json> lines = JsonLines(records.out);
    ASSERT_EQ(lines.size(), 2u);
    // These fields must be the same for both kinds of output, wherever the record is kept. Neither
    // file has been touched since it was written, so "modified" is false.
    for (const json& line : lines) {
        const json& p = line["provenance"];
        ASSERT_TRUE(p.is_object()) << line.dump();
        EXPECT_EQ(p["app"], "Umbrascan");
        EXPECT_EQ(p["detector"], "haar");
        EXPECT_EQ(p["marksDrawn"], true);
        EXPECT_EQ(p["modified"], false);
        ASSERT_GE(p["faces"].size(), 1u) << line.dump();
        EXPECT_GT(p["faces"][0]["width"].get<int>(), 0);
    }
    // For a file input, "camera" holds the path that was scanned. The SHA-256 of the pixels is 64
    // hex digits for the picture, and there is none for the video.
    EXPECT_EQ(lines[0]["provenance"]["camera"], kPhoto);
    EXPECT_EQ(lines[0]["provenance"]["pixelSha256"].get<std::string>().size(), 64u);
    EXPECT_TRUE(lines[1]["provenance"]["pixelSha256"].is_null());

    // Pixels changed by another program that kept the metadata: told apart.
    cv::Mat marked = cv::imread(photo.string(), cv::IMREAD_UNCHANGED);
    // Flips one bit in the green channel of the top left pixel, the smallest kind of change that
    // the pixel hash has to notice.
    marked.at<cv::Vec3b>(0, 0)[1] ^= 0x10;
    std::vector<uchar> reencoded;
    // OpenCV writes a fresh PNG from the pixels alone, so the record is not in it and has to be
    // carried over by hand below.
    ASSERT_TRUE(cv::imencode(".png", marked, reencoded));
    std::string bytes = ReadFile(photo);
    // In a PNG the chunk type is followed directly by the chunk's data, here the keyword, so
    // searching for both together finds the right text chunk.
    const size_t chunk = bytes.find("iTXtXML:com.adobe.xmp");
    ASSERT_NE(chunk, std::string::npos);
    // The iTXt chunk (length, type, data, CRC) goes in after the new file's IHDR.
    const size_t start = chunk - 4;
    // The four length bytes come highest first: 00 00 01 02 means 258. The casts keep bytes of 80
    // hex and above from turning negative where char is signed.
    const uint32_t length = (uint8_t(bytes[start]) << 24) | (uint8_t(bytes[start + 1]) << 16) |
                            (uint8_t(bytes[start + 2]) << 8) | uint8_t(bytes[start + 3]);
    std::string edited(reencoded.begin(), reencoded.end());
    // 33 is the 8-byte signature plus the 25 bytes of IHDR, which must come first. A chunk takes
    // 12 bytes besides its data: length, type and CRC, 4 each. The CRC covers only type and data,
    // so the chunk stays valid at its new place.
    edited.insert(33, bytes.substr(start, 12 + length));
    WriteFile(photo, edited);
    text = info({photo.string()});
    // The record is still read and still tells of one face, but its hash no longer matches the
    // pixels, which adds the last words of the line.
    EXPECT_TRUE(Contains(text.out, ", 1 face, modified after capture\n")) << text.out;
}
