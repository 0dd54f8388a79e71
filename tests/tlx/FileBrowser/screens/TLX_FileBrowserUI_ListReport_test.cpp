// The scroll-list browser's face report of a video: the real scanner runs as
// a child process while the screen goes on drawing, a busy box can cancel
// it, and the finished page goes to the desktop's opener (a stand-in here).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/native/open_url.h"
#include "platform/services/compute_pool.h"
#include "platform/services/models.h"
#include "platform/services/paths.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/screens/ListBrowserFixture.h"
#include "tlx/FileBrowser/screens/VideoReportJob.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace tlx::FileBrowser;
using browser_test::ListBrowserTest;
using tlx::MsgBox::TLX_MsgStatus;

namespace {

bool Contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

// Runs the real scanner on a copy of a test video, inside the test's own data and cache folders.
// The scanner path and cache folder set here are process-wide, so TearDown puts them back for the
// tests that follow.
class ListReportTest : public ListBrowserTest {
  protected:
    void SetUp() override {
        ListBrowserTest::SetUp();
        SetCacheDir(temp_ / "cache");
        VideoReportJob::SetScannerForTests(UMBRASCAN_BINARY);
        fs::create_directories(DataDir() / "video");
        fs::copy_file(testing_support::TestData("astronaut_320x240.avi"), Video());
    }
    void TearDown() override {
        // A report still running uses the scanner and the folders, so the scene that owns it is
        // left before those settings are reset.
        if (Engine::Get().ActiveScene())
            Engine::Get().LoadScene("UB_MainMenu");  // ends a report still running
        Frames(1);
        VideoReportJob::SetScannerForTests("");
        SetCacheDir({});
        ListBrowserTest::TearDown();
    }
    fs::path Video() const { return DataDir() / "video" / "night.avi"; }
    void OpenVideos() {
        TLX_FileBrowseOption::standartType = TLX_FileStandartType::Video;
        Open(540, 960, 160, "UB_FileBrowser");
    }
    void Report() {
        Click(Part("night.avi", "action"));
        Click("ReportLabel_BTN");
    }
    // Runs frames until no report is being made, two minutes at most.
    bool AwaitReport() {
        // The limit makes a stuck scan fail the test instead of hanging it; the caller asserts the
        // returned value.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (UIL().reportRunning() && std::chrono::steady_clock::now() < limit) Frames(1);
        return !UIL().reportRunning();
    }
};

}  // namespace

TEST_F(ListReportTest, TheReportOfAVideoIsMadeWhileTheScreenRunsAndOpensInTheBrowser) {
    testing_support::ShellOnlyPath path;
    const fs::path opened = temp_ / "opened.txt";
    std::ofstream(path.bin() / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << opened.string() << "'\n";
    fs::permissions(path.bin() / "xdg-open", fs::perms::owner_all);
    OpenVideos();
    Report();
    EXPECT_TRUE(UIL().reportRunning());
    EXPECT_EQ(BoxUI().Status, TLX_MsgStatus::Show);
    EXPECT_EQ(BoxUI().msgText,
              "Making the face report of 'night.avi'...\nThe page opens in your web browser when "
              "it is ready.");
    EXPECT_EQ(Run("expect-visible Cancel_BTN\nexpect-hidden Ok_BTN\nexpect-hidden ActionPanel\n"),
              "");
    ASSERT_TRUE(AwaitReport());
    EXPECT_EQ(BoxUI().Status, TLX_MsgStatus::Hiden) << BoxUI().msgText;
    const fs::path page = fs::path(VideoReportJob::ReportFolder(Video().string())) / "index.html";
    EXPECT_TRUE(Contains(testing_support::ReadFile(page), "night.avi"));
    // The opener is a process of its own; without this wait opened.txt might not be written yet.
    WaitForOpeners();
    // printf repeats its format for each argument, so a second argument or a split path would add
    // a line and fail here.
    EXPECT_EQ(testing_support::ReadFile(opened), page.string() + "\n");
    EXPECT_FALSE(fs::exists(DataDir() / "video" / "night.umbrascan.avi")) << "no copy is made";
}

// The opener is looked for before the scan begins, so nobody waits for a page that could not be
// shown.
TEST_F(ListReportTest, WithoutTheOpenerTheBoxSaysWhatToInstallAndNothingRuns) {
    testing_support::ShellOnlyPath path;
    OpenVideos();
    Report();
    EXPECT_FALSE(UIL().reportRunning());
    EXPECT_EQ(BoxUI().msgText,
              "Opening the report needs the program 'xdg-open', which is not installed.\nInstall "
              "xdg-utils (for example: sudo apt install xdg-utils).");
    EXPECT_EQ(Run("expect-visible Ok_BTN\nexpect-hidden Cancel_BTN\n"), "");
}

TEST_F(ListReportTest, CancelEndsTheScanAndAFailedScanSaysSo) {
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& what) {
        opened.push_back(what);
        return true;
    });
    OpenVideos();
    Report();
    ASSERT_TRUE(UIL().reportRunning());
    Click("Cancel_BTN");
    EXPECT_FALSE(UIL().reportRunning());
    EXPECT_EQ(BoxUI().Status, TLX_MsgStatus::Hiden);

    // The standard command false stands in for a scanner that ends at once with status 1, the
    // number named in the box.
    VideoReportJob::SetScannerForTests("false");
    Report();
    ASSERT_TRUE(AwaitReport());
    EXPECT_EQ(
        BoxUI().msgText,
        "The face report of 'night.avi' could not be made: the scan ended with exit status 1");
    EXPECT_EQ(opened, std::vector<std::string>{});
    // The opener refers to the local vector opened, so it has to be taken out before the test
    // returns.
    SetUrlOpener({});
}

TEST_F(ListReportTest, OnlyOneVideoAtATimeIsOfferedAReport) {
    testing_support::WriteFile(DataDir() / "video" / "other.avi", "x");
    OpenVideos();
    Click(Part("night.avi", "action"));
    EXPECT_EQ(Run("expect-visible ReportLabel_BTN\nexpect-value ReportLabel_TXT Face report\n"),
              "");
    // Cancelling a single mark clears it, so the next two clicks mark exactly two videos and the
    // report button has to go.
    Click("ActionCancelBtn");
    Click(Part("other.avi", "select"));
    Click(Part("night.avi", "action"));
    EXPECT_EQ(Run("expect-hidden ReportLabel_BTN\n"), "");
    Click("ActionCancelBtn");
    Click(Part("other.avi", "select"));
    // Photos have none.
    MakePicture(PhotoDir() / "x.png");
    LaunchPhotos();
    Click(Part("x.png", "action"));
    EXPECT_EQ(Run("expect-visible PropertisLabel_BTN\nexpect-hidden ReportLabel_BTN\n"), "");
}

TEST(VideoReportJobArguments, TheRunsModelChoicesAndThreadsArePassedOnToTheScan) {
    const auto hasPair = [](const std::vector<std::string>& argv, const std::string& name,
                            const std::string& value) {
        for (size_t i = 0; i + 1 < argv.size(); ++i)
            if (argv[i] == name)
                return argv[i + 1] == value;
        return false;
    };
    const auto has = [](const std::vector<std::string>& argv, const std::string& name) {
        return std::find(argv.begin(), argv.end(), name) != argv.end();
    };
    std::vector<std::string> argv = VideoReportJob::ScannerArguments("umbrascan", "out", "v.avi");
    EXPECT_FALSE(has(argv, "--models"));
    EXPECT_FALSE(has(argv, "--predictor"));
    EXPECT_FALSE(has(argv, "--threads"));

    SetModelDir("/opt/models");
    SetPredictorOption("compact");
    SetComputeThreads(3);
    argv = VideoReportJob::ScannerArguments("umbrascan", "out", "v.avi");
    // These settings are process-wide. They are reset as soon as argv is built, so a failing check
    // below cannot leave them to other tests.
    SetModelDir({});
    SetPredictorOption("");
    SetComputeThreads(0);
    EXPECT_TRUE(hasPair(argv, "--models", "/opt/models"));
    EXPECT_TRUE(hasPair(argv, "--predictor", "compact"));
    EXPECT_TRUE(hasPair(argv, "--threads", "3"));
    // The run's options come before the command; the video is last, after "--".
    const auto scan = std::find(argv.begin(), argv.end(), "scan");
    ASSERT_NE(scan, argv.end());
    EXPECT_LT(std::find(argv.begin(), argv.end(), "--threads"), scan);
    ASSERT_GE(argv.size(), 2u);
    // By the usual convention -- ends the options, so a video whose name starts with a dash is
    // still taken as a file.
    EXPECT_EQ(argv[argv.size() - 2], "--");
    EXPECT_EQ(argv.back(), "v.avi");
}

TEST(VideoReportJobFolders, OnlyTheNewestReportsAreKeptAndNothingElseIsTouched) {
    const fs::path root = fs::path(testing::TempDir()) / "umbrascan_report_prune";
    fs::remove_all(root);
    fs::create_directories(root);
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> reports;
    for (int i = 0; i < 6; ++i) {
        char name[17];
        std::snprintf(name, sizeof name, "%016x", 0xa0 + i);
        reports.push_back(root / name);
        fs::create_directories(reports.back());
        std::ofstream(reports.back() / "index.html") << "report " << i;
        // Report 0 is the oldest, 5 the newest.
        fs::last_write_time(reports.back(), now - std::chrono::hours(10 - i));
    }
    fs::create_directories(root / "notes");  // not a report's name
    // Older than the reports, so it would be the first to go if age alone decided.
    fs::last_write_time(root / "notes", now - std::chrono::hours(100));
    // The name fits a report's pattern, but it is a file, and pruning is for folders.
    std::ofstream(root / "0000000000000abc") << "a file, not a folder";

    // Report 1 is being made again: it stays, and counts among the three kept.
    EXPECT_EQ(VideoReportJob::PruneReportFolders(root.string(), 3, reports[1].string()), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fs::exists(reports[i]), i == 1 || i >= 4) << "report " << i;
    EXPECT_TRUE(fs::exists(root / "notes"));
    EXPECT_TRUE(fs::exists(root / "0000000000000abc"));
    // A second run finds nothing more to remove, and a missing root counts as nothing to prune,
    // not as an error.
    EXPECT_EQ(VideoReportJob::PruneReportFolders(root.string(), 3, reports[1].string()), 0);
    EXPECT_EQ(VideoReportJob::PruneReportFolders((root / "missing").string(), 3, ""), 0);
    fs::remove_all(root);
}
