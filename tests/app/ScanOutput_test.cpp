// Output naming, committing and JSON records of `umbrascan scan`, for the
// cases the end-to-end tests cannot set up: name clashes within one run, a
// file appearing between planning and committing, exact record layout.
#include "app/cli/ScanOutput.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {
namespace fs = std::filesystem;
using cli::MediaKind;
using cli::OutputPlanner;
using cli::OutputTarget;

// A refused plan is recorded as a failure but does not end the test: the caller goes on with a
// default OutputTarget instead of reading an empty optional.
OutputTarget PlanOrFail(OutputPlanner& planner, const fs::path& input, MediaKind kind) {
    std::string error;
    auto target = planner.Plan(input.string(), kind, error);
    EXPECT_TRUE(target) << input << ": " << error;
    return target.value_or(OutputTarget{});
}

}  // namespace

// Nothing planned here is ever written to disk. So x.umbrascan-4.png for x.jpg can come only from
// the planner remembering that it gave -3 to x.png.
TEST(OutputPlanner, BesideTheInputSkipsTakenNamesAndNamesGivenEarlierInTheRun) {
    TempDir dir;
    WriteFile(dir / "x.umbrascan.png", "taken");
    // fs::exists() follows links and would call this name free, so the planner has to look at the
    // link itself.
    fs::create_symlink(dir / "nowhere", dir / "x.umbrascan-2.png");  // a dangling link is taken too
    // No -o is given, hence std::nullopt; 3 is the number of inputs in the run.
    OutputPlanner planner(std::nullopt, 3);

    // x.png and x.jpg share a stem; x.avi does not share the extension.
    const std::pair<const char*, const char*> expected[] = {{"x.png", "x.umbrascan-3.png"},
                                                            {"x.jpg", "x.umbrascan-4.png"},
                                                            {"x.avi", "x.umbrascan.avi"}};
    for (const auto& [input, output] : expected) {
        MediaKind kind =
            fs::path(input).extension() == ".avi" ? MediaKind::Video : MediaKind::Picture;
        OutputTarget target = PlanOrFail(planner, dir / input, kind);
        EXPECT_EQ(target.path, dir / output) << input;
        // Beside the input nothing may be overwritten, so the target must not carry leave to
        // replace a file.
        EXPECT_FALSE(target.replace);
    }
    // Planning alone must leave the file that holds the wanted name as it was.
    EXPECT_EQ(ReadFile(dir / "x.umbrascan.png"), "taken");
}

// The inputs a/x.png and b/x.png are never created, so the names are worked out from the paths
// alone.
TEST(OutputPlanner, OutputFolderGetsDistinctNamesForInputsWithTheSameStem) {
    TempDir dir;
    const fs::path folder = dir / "out" / "nested";
    OutputPlanner planner(folder, 3);
    EXPECT_EQ(PlanOrFail(planner, dir / "a" / "x.png", MediaKind::Picture).path,
              folder / "x.umbrascan.png");
    OutputTarget second = PlanOrFail(planner, dir / "b" / "x.png", MediaKind::Picture);
    EXPECT_EQ(second.path, folder / "x.umbrascan-2.png");
    EXPECT_TRUE(second.replace) << "-o allows replacing what a previous run left there";
    // The stem x has been used twice by now, but with .png. Whole file names are what must differ,
    // so the video still gets the plain name.
    EXPECT_EQ(PlanOrFail(planner, dir / "x.avi", MediaKind::Video).path,
              folder / "x.umbrascan.avi");
    // Neither out nor out/nested existed before, so planning itself creates the whole path.
    EXPECT_TRUE(fs::is_directory(folder));
}

// With one input, -o can name a file. The extension is compared without regard to case, and the
// path keeps the spelling that was given: OUT.PNG stays OUT.PNG.
TEST(OutputPlanner, OutputFileMustEndInTheExtensionOfItsKind) {
    TempDir dir;
    struct Case {
        const char* name;
        MediaKind kind;
        bool accepted;
    };
    // out.png is accepted for a picture and refused for a video, so the kind decides. out.png.tmp
    // shows that the last extension is the one that counts.
    const Case cases[] = {
        {"out.png", MediaKind::Picture, true},  {"OUT.PNG", MediaKind::Picture, true},
        {"out.jpg", MediaKind::Picture, false}, {"out.png.tmp", MediaKind::Picture, false},
        {"out.avi", MediaKind::Video, true},    {"out.png", MediaKind::Video, false},
        {"out", MediaKind::Video, false}};
    for (const Case& c : cases) {
        OutputPlanner planner(dir / c.name, 1);
        std::string error;
        // The input is in.png even in the video cases: the kind passed in, not the input's own
        // extension, sets which output extension is wanted.
        auto target = planner.Plan((dir / "in.png").string(), c.kind, error);
        ASSERT_EQ(target.has_value(), c.accepted) << c.name;
        if (target) {
            EXPECT_EQ(target->path, dir / c.name);
            EXPECT_TRUE(target->replace);
        } else {
            // A refusal has to tell the extension that would have been accepted.
            EXPECT_NE(error.find(cli::OutputExtension(c.kind)), std::string::npos) << error;
        }
    }
    // With one input, -o naming an existing folder writes into it.
    fs::create_directories(dir / "folder");
    OutputPlanner planner(dir / "folder", 1);
    EXPECT_EQ(PlanOrFail(planner, dir / "in.png", MediaKind::Picture).path,
              dir / "folder" / "in.umbrascan.png");
}

// The dumped text is compared, not parsed values, so a change of key order or number format fails
// here. The values show the rounding: 1.234 gives 1.23, 5.678 gives 5.68, 0.125 goes up to 0.13,
// and 100.5 gets no trailing zero.
TEST(FrameRecord, FixedKeyOrderAndPointsRoundedToHundredths) {
    // The fourth argument, 7 and 8, is the one that comes out as "id".
    const std::vector<TrackedRect> faces = {
        TrackedRect(cv::Rect(10, 20, 30, 40), 5, 0, 7, TrackedState::DISPLAYED),
        TrackedRect(cv::Rect(1, 2, 3, 4), 1, 0, 8, TrackedState::NEW)};
    // The second face has no point list: it is reported with an empty one.
    const std::vector<std::vector<cv::Point2f>> points = {{{1.234f, 5.678f}, {100.5f, 0.125f}}};
    EXPECT_EQ(
        cli::FrameRecord("a b\".png", 3, 640, 480, "dlib", faces, points).dump(),
        R"({"file":"a b\".png","frame":3,"width":640,"height":480,"detector":"dlib","faces":[)"
        R"({"id":7,"state":"DISPLAYED","x":10,"y":20,"w":30,"h":40,"points":[[1.23,5.68],[100.5,0.13]]},)"
        R"({"id":8,"state":"NEW","x":1,"y":2,"w":3,"h":4,"points":[]}]})");
    // A frame without faces still gives a complete record, with an empty array for the faces.
    EXPECT_EQ(cli::FrameRecord("c.avi", 0, 1, 1, "haar", {}, {}).dump(),
              R"({"file":"c.avi","frame":0,"width":1,"height":1,"detector":"haar","faces":[]})");
}
