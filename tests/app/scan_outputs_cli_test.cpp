// End-to-end tests of what `umbrascan scan` hands back for whole libraries:
// shards of the input list, outputs below an -o folder that never collide,
// the "output" of each record, the per-input summary and the progress line
// on a terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/cli/JsonRecords.h"
#include "support/TestSupport.h"

// Each test runs the built binary as a child process and judges only what a user could see: exit
// code, text on the two output streams and files on disk. A shared fixture gives every test its
// own temporary data, config and work folders, puts the global options in front of the subcommand
// and makes the input files. JSON output is parsed line by line, and folders are listed as sets of
// relative paths so that a stray file fails a comparison just as a missing one does. The progress
// line needs a real terminal, so a separate runner spawns the binary on a pseudo-terminal and
// reads until the child has ended and the terminal is drained.
extern char** environ;

using testing_support::CommandResult;
using testing_support::ReadFile;
using testing_support::RunUmbrascan;
using testing_support::TempDir;
using testing_support::TestData;
using testing_support::WriteFile;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

// The tests rely on this picture being 600 x 400 and on the haar detector finding no face in it.
const std::string kNoFace = TestData("coffee.png").string();
const std::string kClip = TestData("astronaut_320x240.avi").string();

// One record per line. A line that is not JSON makes parse throw, so stray text on standard output
// fails the calling test; empty output gives an empty list.
std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> records;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) records.push_back(json::parse(line));
    return records;
}

// Every file below `dir`, as paths relative to it.
std::set<std::string> Tree(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    // If `dir` does not exist, the constructor sets ec and the result is an empty set, not an
    // exception.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != decltype(it)(); ++it) {
        if (it->is_regular_file())
            names.insert(fs::relative(it->path(), dir).string());
    }
    return names;
}

bool Contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

// The exit code stays -1 when no terminal could be opened or the program could not be started, so
// a check for 0 fails as well.
struct TtyResult {
    int exitCode = -1;
    std::string err;  // what reached the terminal
    double seconds = 0;
};

// Runs umbrascan with its standard error on a new pseudo-terminal (standard
// output to /dev/null) and collects what the terminal shows; the run is
// killed after two minutes of the steady clock.
TtyResult RunOnTerminal(const std::vector<std::string>& args) {
    TtyResult result;
    // O_NOCTTY here and on the other end keeps the new terminal from becoming the controlling
    // terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // grantpt and unlockpt have to succeed before the other end can be opened by its name below.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child before the program starts: descriptor 1 is opened on /dev/null,
    // then the terminal is duplicated onto descriptor 2.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    std::vector<std::string> strings{UMBRASCAN_BINARY};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv holds pointers into the strings themselves, so it is filled only after the last insert;
    // growing `strings` later would leave them dangling.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    // posix_spawn returns the error number itself, 0 for success, hence the comparison with 0
    // below.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The child has its own copy of the terminal by now, so this process gives up both the actions
    // and its copy, and keeps only the master end to read from.
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    if (spawned != 0) {
        ::close(master);
        ADD_FAILURE() << "cannot start " << strings[0];
        return result;
    }
    int status = 0;
    bool ended = false;
    const auto limit = start + std::chrono::minutes(2);
    while (true) {
        // The 50 ms wait keeps the loop from spinning while the child is silent, and still lets
        // its end be noticed soon.
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            // After the child is gone, poll can report a hang-up with nothing to read. read then
            // returns no bytes, and control falls through to the exit checks below.
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                result.err.append(buffer, static_cast<size_t>(n));
                continue;
            }
        }
        // WNOHANG returns 0 while the child runs. Once it has been reaped, `ended` prevents a
        // second wait for a pid that no longer belongs to this process.
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            result.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            continue;  // what the terminal still holds is read before the end
        }
        if (ended)
            break;
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after two minutes";
            break;
        }
    }
    ::close(master);
    // A death by signal is told apart from a normal exit the way shells do it: SIGKILL, signal 9,
    // becomes 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

class ScanOutputs : public ::testing::Test {
  protected:
    // Only the work folder is made here; the data and config paths are handed to the program
    // without being created first.
    void SetUp() override { fs::create_directories(work_); }

    // The global options have to stand before "scan", and the test's own arguments follow it.
    // RunOnTerminal gets the same list, so both ways of running use the same folders.
    std::vector<std::string> Args(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"--data-dir", data_.string(), "--config-dir", config_.string(),
                                     "scan"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    CommandResult Scan(const std::vector<std::string>& args) { return RunUmbrascan(Args(args)); }
    // copy_file throws when the target exists, so a test can place each name only once.
    fs::path Place(const std::string& from, const std::string& name) {
        const fs::path to = work_ / name;
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to);
        return to;
    }
    // A 30 fps clip of 320 x 240 whose face frames are known: the test
    // portrait for `face` frames, a grey frame for `blank`, then the portrait
    // for `face` frames again.
    fs::path KnownClip(int face, int blank) {
        const fs::path path = work_ / "known.avi";
        cv::Mat portrait;
        cv::resize(cv::imread(TestData("astronaut.png").string()), portrait, cv::Size(320, 240));
        // Mat takes rows first and Size takes width first, so 240, 320 here is the same shape as
        // Size(320, 240). Both kinds of frame must match the size the writer was opened with.
        const cv::Mat grey(240, 320, CV_8UC3, cv::Scalar(128, 128, 128));
        cv::VideoWriter writer(path.string(), cv::CAP_OPENCV_MJPEG,
                               cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0,
                               cv::Size(320, 240), true);
        EXPECT_TRUE(writer.isOpened());
        for (int i = 0; i < face; ++i) writer.write(portrait);
        for (int i = 0; i < blank; ++i) writer.write(grey);
        for (int i = 0; i < face; ++i) writer.write(portrait);
        return path;
    }

    // Must stay the first member: the three paths below are initialised from it, in order of
    // declaration.
    TempDir temp_;
    fs::path data_ = temp_ / "data";
    fs::path config_ = temp_ / "config";
    fs::path work_ = temp_ / "work";
};

}  // namespace

TEST_F(ScanOutputs, ShardsScanDisjointSlicesThatJoinIntoTheWholeRun) {
    // Six copies of one picture, so the records differ in their names, and "file" can serve as the
    // key of the maps below.
    for (int i = 0; i < 6; ++i) Place(kNoFace, "lib/p" + std::to_string(i) + ".png");
    const std::string lib = (work_ / "lib").string();
    CommandResult whole = Scan({"--json", "--detector", "haar", lib});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    std::map<std::string, json> wanted;
    for (const json& record : JsonLines(whole.out)) wanted[record.at("file")] = record;
    ASSERT_EQ(wanted.size(), 6u);

    // The shards' outputs concatenated hold every record of the whole run once.
    std::map<std::string, json> joined;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        CommandResult r = Scan({"--json", "--detector", "haar", "--shard", shard, lib});
        ASSERT_EQ(r.exitCode, 0) << shard << ": " << r.err;
        // emplace reports false for a key already present, which exposes an input scanned by two
        // shards. The comparison of the maps then catches an input that no shard took or whose
        // record differs.
        for (const json& record : JsonLines(r.out))
            EXPECT_TRUE(joined.emplace(record.at("file"), record).second)
                << record.at("file") << " is in two shards";
    }
    EXPECT_EQ(joined, wanted);
}

TEST_F(ScanOutputs, TheNewOptionsTakeTheirValuesInEveryGnuForm) {
    // With a shard, -o names a folder even for one input: a slice of one is chance.
    const fs::path out = work_ / "out";
    const struct {
        std::vector<std::string> args;
        bool summary;
    } cases[] = {
        {{"--shard", "1/1", "--no-clobber", "--summary", kNoFace, "-o" + out.string()}, true},
        {{"--shard=1/1", "--summary", kNoFace, "--output=" + out.string()}, true},
        {{"-o", out.string(), "--shard", "1/1", "--", kNoFace}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        // Each case starts without the folder, so the output found afterwards was written by that
        // case.
        fs::remove_all(out);
        std::vector<std::string> args{"--detector", "haar"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommandResult r = Scan(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::exists(out / "coffee.umbrascan.png"));
        // Compared with the flag and not just expected, so a summary printed without --summary
        // fails too.
        EXPECT_EQ(Contains(r.out, "  frames scanned: 1\n"), c.summary) << r.out;
    }
}

TEST_F(ScanOutputs, TwoInputsForOneOutputNameAreRefusedBeforeAnythingIsScanned) {
    const fs::path a = Place(kNoFace, "d1/a.png"), b = Place(kNoFace, "d2/a.png");
    const fs::path out = work_ / "out";
    // Both names lead to x.umbrascan.png, so inputs that differ only in their extension clash as
    // well.
    const fs::path x = Place(kNoFace, "x.png"), y = Place(kNoFace, "x.jpg");
    const struct {
        std::vector<std::string> inputs;
        std::string clash;  // the two names the error gives
    } cases[] = {
        {{a.string(), b.string()}, a.string() + " and " + b.string()},
        // A folder's file given once more on its own.
        {{(work_ / "d1").string(), a.string()}, a.string() + " and " + a.string()},
        {{x.string(), y.string()}, x.string() + " and " + y.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clash);
        std::vector<std::string> args{"--json", "--detector", "haar", "-o", out.string()};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        CommandResult r = Scan(args);
        // A clash ends with 2, unlike the 1 that a single kept output gives in the --no-clobber
        // test.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Contains(r.err, c.clash + " would both be written as " +
                                        (out / "a.umbrascan.png").string()) ||
                    Contains(r.err, c.clash + " would both be written as " +
                                        (out / "x.umbrascan.png").string()))
            << r.err;
        EXPECT_EQ(r.out, "") << "nothing is scanned";
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(ScanOutputs, FolderInputsKeepTheirSubfoldersBelowTheOutputFolder) {
    for (const char* name :
         {"lib/a.png", "lib/sub/b.png", "other/a.png", "other/deep/er/c.png", "one/d.png"})
        Place(kNoFace, name);
    // The trailing slash on `other` is deliberate: its files must still land below "other/".
    const std::string lib = (work_ / "lib").string(), other = (work_ / "other").string() + "/";
    const struct {
        std::vector<std::string> inputs;
        std::set<std::string> tree;
    } cases[] = {
        {{lib}, {"a.umbrascan.png", "sub/b.umbrascan.png"}},
        // A folder of one file, or a shard of one, still writes into the -o folder.
        {{(work_ / "one").string()}, {"d.umbrascan.png"}},
        {{"--shard=1/1", kNoFace}, {"coffee.umbrascan.png"}},
        {{lib, other, kNoFace},
         {"lib/a.umbrascan.png", "lib/sub/b.umbrascan.png", "other/a.umbrascan.png",
          "other/deep/er/c.umbrascan.png", "coffee.umbrascan.png"}},
    };
    int run = 0;
    // With one folder its files go straight below the output folder; with several inputs each
    // folder's own name comes first, which keeps lib/a.png and other/a.png apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs.front());
        const fs::path out = work_ / ("out" + std::to_string(++run));
        std::vector<std::string> args{"-r", "--detector", "haar", "-q", "-o", out.string()};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        CommandResult r = Scan(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Tree(out), c.tree);
        EXPECT_EQ(cv::imread((out / *c.tree.begin()).string()).size(), cv::Size(600, 400));
    }
}

TEST_F(ScanOutputs, NoClobberKeepsAnExistingOutputAndTheOtherInputsGoOn) {
    const fs::path a = Place(kNoFace, "a.png"), b = Place(kNoFace, "b.png");
    const fs::path out = work_ / "out";
    fs::create_directories(out);
    // Text instead of a picture, so a rewrite cannot go unnoticed: the exact words must survive
    // here, and the later run must turn the file into a decodable 600 x 400 image.
    WriteFile(out / "a.umbrascan.png", "an earlier result");
    CommandResult kept =
        Scan({"--no-clobber", "--detector", "haar", "-o", out.string(), a.string(), b.string()});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_TRUE(Contains(kept.err,
                         (out / "a.umbrascan.png").string() + " exists and --no-clobber keeps it"))
        << kept.err;
    EXPECT_EQ(ReadFile(out / "a.umbrascan.png"), "an earlier result");
    EXPECT_EQ(cv::imread((out / "b.umbrascan.png").string()).size(), cv::Size(600, 400));

    // Without it the output is replaced whole, as before.
    CommandResult replaced =
        Scan({"--detector", "haar", "-o", out.string(), a.string(), b.string()});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(cv::imread((out / "a.umbrascan.png").string()).size(), cv::Size(600, 400));
}

TEST_F(ScanOutputs, EachRecordNamesTheOutputWhenAFileIsWritten) {
    // The byte e9 alone is not valid UTF-8 and JSON text cannot carry it. "output" therefore shows
    // U+FFFD, the bytes EF BF BD, in its place, and "output_bytes" holds the real path in Base64.
    const fs::path a = Place(kNoFace, "caf\xe9.png");
    const fs::path out = work_ / "out";
    CommandResult written = Scan(
        {"--json", "--detector", "haar", "--frames", "3", "-o", out.string(), a.string(), kClip});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const std::vector<json> records = JsonLines(written.out);
    // One record for the picture and three for the frames that --frames 3 allows from the clip.
    ASSERT_EQ(records.size(), 4u);
    const std::string picture = (out / "caf\xEF\xBF\xBD.umbrascan.png").string();
    EXPECT_EQ(records[0].at("output"), picture);
    // A name that is not UTF-8 keeps its exact bytes, as "file" does.
    EXPECT_EQ(records[0].at("output_bytes"), cli::Base64((out / "caf\xe9.umbrascan.png").string()));
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].at("output"), (out / "astronaut_320x240.umbrascan.avi").string());
    EXPECT_TRUE(fs::exists(out / "caf\xe9.umbrascan.png"));
    EXPECT_TRUE(fs::exists(out / "astronaut_320x240.umbrascan.avi"));

    // --json alone writes no file, and no record names one.
    CommandResult alone = Scan({"--json", "--detector", "haar", a.string()});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_FALSE(JsonLines(alone.out).at(0).contains("output")) << alone.out;
}

TEST_F(ScanOutputs, SummaryTellsTheTimesWithFacesOfAClipWhoseFacesAreKnown) {
    // Faces in frames 0-14 and 75-89 at 30 fps; the two seconds of grey
    // between are no gap to merge.
    const fs::path clip = KnownClip(15, 60);
    CommandResult r = Scan({"--json", "--summary", "--detector", "haar", clip.string(), kNoFace,
                            "-o", (work_ / "out").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> records = JsonLines(r.out);
    // 15 + 60 + 15 = 90 frame records at 0-89, the clip's summary at 90, the picture's record at
    // 91 and its summary at 92.
    ASSERT_EQ(records.size(), 90u + 1 + 1 + 1);
    // Each input's summary is its last record.
    const json video = records.at(90).at("summary");
    const json picture = records.at(92).at("summary");
    EXPECT_EQ(video.at("file"), clip.string());
    EXPECT_EQ(video.at("frames"), 90);
    // Counted from the frame records, so the summary is checked against the same run and not
    // against a fixed number the detector might miss by a frame.
    long withFaces = 0;
    for (size_t i = 0; i < 90; ++i) withFaces += records[i].at("faces").empty() ? 0 : 1;
    EXPECT_EQ(video.at("frames_with_faces"), withFaces);
    EXPECT_EQ(video.at("most_faces"), 1);
    EXPECT_EQ(video.at("output"), (work_ / "out" / "known.umbrascan.avi").string());
    const json& seen = video.at("faces_seen");
    ASSERT_EQ(seen.size(), 2u) << seen;
    EXPECT_EQ(seen[0].at("start"), "00:00:00.0");
    // The portrait returns at frame 75, and 75 / 30 is 2.5 s.
    EXPECT_EQ(seen[1].at("start"), "00:00:02.5");
    // The tracker keeps a face drawn six frames after it was last found (frame 20).
    EXPECT_EQ(seen[0].at("end"), "00:00:00.7");
    // Frame 20 is at 0.67 s, shown as 0.7. The second stretch cannot be held on past the clip's
    // last frame, 89, at 2.97 s, shown as 3.0.
    EXPECT_EQ(seen[1].at("end"), "00:00:03.0");
    EXPECT_EQ(picture.at("frames"), 1);
    EXPECT_EQ(picture.at("frames_with_faces"), 0);
    EXPECT_FALSE(picture.contains("faces_seen"));

    // The same as text for a person.
    CommandResult text = Scan({"--summary", "--detector", "haar", "-q", clip.string(), "-o",
                               (work_ / "text.avi").string()});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // -q does not silence the summary. With a single input, -o names the output file itself, and
    // the frame count from the JSON run must hold for this one too.
    EXPECT_EQ(text.out, clip.string() + "\n  frames scanned: 90\n  frames with faces: " +
                            std::to_string(withFaces) +
                            "\n  faces seen: 00:00:00.0\u201300:00:00.7, "
                            "00:00:02.5\u201300:00:03.0\n  most faces at once: 1\n  output: " +
                            (work_ / "text.avi").string() + "\n");
}

TEST_F(ScanOutputs, ProgressLineOnlyOnATerminalAtMostTenTimesASecond) {
    const std::vector<std::string> inputs{"--detector", "haar", kClip,
                                          kNoFace,      "-o",   (work_ / "out").string()};
    TtyResult shown = RunOnTerminal(Args(inputs));
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.err, "0/2 files, ")) << shown.err;
    EXPECT_TRUE(Contains(shown.err, " left")) << shown.err;
    // The terminal turns each newline into CR LF, so those returns are taken off: 7 CR and 2 LF
    // mean 5 draws.
    const long draws = std::count(shown.err.begin(), shown.err.end(), '\r') -
                       std::count(shown.err.begin(), shown.err.end(), '\n');  // the tty's CR LF
    EXPECT_GE(draws, 1);
    // Ten draws a second plus four to spare: a run of 1.5 s may draw 19 times.
    EXPECT_LE(draws, static_cast<long>(shown.seconds * 10) + 4) << shown.seconds << " s";

    std::vector<std::string> quiet = inputs;
    quiet.push_back("-q");
    // This run and the next write to the same output folder again, which works because outputs are
    // replaced when --no-clobber is not given.
    TtyResult silenced = RunOnTerminal(Args(quiet));
    EXPECT_EQ(silenced.exitCode, 0);
    EXPECT_EQ(silenced.err, "");

    // Standard error a file: no progress at all.
    CommandResult piped = Scan(inputs);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_FALSE(Contains(piped.err, "files, ")) << piped.err;
    EXPECT_FALSE(Contains(piped.err, "\r")) << piped.err;
}
