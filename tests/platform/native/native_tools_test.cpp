// The desktop tools behind the share executor and the file picker, run for
// real: stand-in scripts named like the tools on PATH record their
// arguments, so what the app starts (and that no shell is in between) shows.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/native/child_process.h"
#include "platform/native/file_picker.h"
#include "platform/native/open_url.h"
#include "platform/native/share.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::native;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::ShellOnlyPath;
using testing_support::TempDir;

namespace {

// Runs each test with a PATH of its own: Tool writes a script there, the code under test starts it
// by name, and Args reads back what it was given.
class NativeToolsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (Engine::HasBackend())
            Engine::Destroy();
        EndStandIns();
    }
    // Stand-ins that wait record their process id in `<name>.pid`; whatever
    // a test left running ends here.
    void EndStandIns() {
        for (const auto& entry : fs::directory_iterator(temp_.path())) {
            if (entry.path().extension() != ".pid")
                continue;
            // atoi stops at the newline that echo leaves and gives 0 for an empty file. The check
            // for a positive number below matters, because kill with 0 would signal the test's own
            // process group.
            const pid_t pid = static_cast<pid_t>(std::atoi(ReadFile(entry.path()).c_str()));
            if (pid > 0 && kill(pid, SIGKILL) == 0)
                waitpid(pid, nullptr, 0);  // reaps it when it is our child
        }
    }
    // Runs engine frames until `done` or 20 s of wall-clock time pass.
    template <typename Done>
    void RunFramesUntil(Done done) {
        // Returns quietly when the time is up, so each caller checks its result afterwards.
        // Running frames is what brings the answers in.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) Engine::Get().RunFrame();
    }
    // A stand-in tool: writes each argument on a line of its own to
    // `<name>.args`, prints `output` and exits with `status`.
    void Tool(const std::string& name, const std::string& output, int status) {
        // The output goes between single quotes in the script, so it must not contain one itself.
        // An argument with a line break in it takes up two lines in the record.
        const fs::path script = bin_ / name;
        // The stream is a temporary and closes at the end of this statement; Linux refuses to
        // execute a file that is still open for writing.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << (temp_ / (name + ".args")).string() << "'\nprintf '%s' '" << output
                              << "'\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    std::string Args(const std::string& name) { return ReadFile(temp_ / (name + ".args")); }
    void OpenEngine() {
        std::string error;
        ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), WindowConfig{}, error))
            << error;
        Engine::Get().RegisterScene("Empty", [](Scene&) {});
        Engine::Get().LoadScene("Empty");
    }

    TempDir temp_;
    // The stand-ins need the shell's own tools, but no desktop tool of the
    // machine may answer in their place.
    ShellOnlyPath path_;
    // Taken from path_, so it has to be declared after it.
    fs::path bin_ = path_.bin();
};

// Subject, text and the first file name carry what a shell would act on: a semicolon, a command
// substitution, quotes, a line break and a space.
ShareRequest TwoFiles() {
    ShareRequest request;
    request.action = kActionSendMultiple;
    request.type = "image/png";
    request.subject = "A subject; $(touch /tmp/never)";
    request.text = "line one\nline 'two'";
    request.streams = {MakeShareAddress("/data/a b.png", false, ""),
                       MakeShareAddress("/data/c.png", false, "")};
    return request;
}

}  // namespace

TEST_F(NativeToolsTest, ShareStartsXdgEmailWithEveryArgumentAsGiven) {
    Tool("xdg-email", "", 0);
    // An empty string means success; a failure comes back as its message. The files must reach the
    // tool as plain paths, one --attach each, and the substitution in the subject must arrive as
    // text without being run.
    EXPECT_EQ(ExecuteShare(TwoFiles()), "");
    EXPECT_EQ(Args("xdg-email"),
              "--subject\nA subject; $(touch /tmp/never)\n--body\nline one\nline 'two'\n"
              "--attach\n/data/a b.png\n--attach\n/data/c.png\n");
    EXPECT_FALSE(fs::exists("/tmp/never"));
}

TEST_F(NativeToolsTest, ShareReportsAMissingToolAndAFailingRun) {
    EXPECT_EQ(ExecuteShare(TwoFiles()), "'xdg-email' is not installed");
    Tool("xdg-email", "", 3);
    EXPECT_EQ(ExecuteShare(TwoFiles()), "'xdg-email' failed with exit status 3");
}

TEST_F(NativeToolsTest, ShareAddresses) {
    const ShareAddress file = MakeShareAddress("/d/x.png", false, "auth");
    EXPECT_EQ(file.uri, "file:///d/x.png");
    EXPECT_FALSE(file.viaFileProvider);
    // With a file provider the address keeps the path and the authority and leaves the uri empty;
    // without one it carries a file URI.
    const ShareAddress provided = MakeShareAddress("/d/x.png", true, "auth");
    EXPECT_TRUE(provided.viaFileProvider);
    EXPECT_EQ(provided.authority, "auth");
    EXPECT_EQ(provided.path, "/d/x.png");
    EXPECT_EQ(provided.uri, "");
}

// A wildcard type opens into a fixed list of patterns, image/jpeg alone gives two, and an empty
// type lets every file through. The two tools want them differently: zenity takes the label before
// the patterns, kdialog after them.
TEST_F(NativeToolsTest, PickerFiltersFromMimeTypes) {
    EXPECT_EQ(PatternsForMimeTypes({"image/*"}),
              (std::vector<std::string>{"*.bmp", "*.jpg", "*.jpeg", "*.png", "*.gif"}));
    EXPECT_EQ(PatternsForMimeTypes({"video/*"}),
              (std::vector<std::string>{"*.mp4", "*.avi", "*.mjpeg", "*.mov"}));
    EXPECT_EQ(PatternsForMimeTypes({"image/png", "image/jpeg"}),
              (std::vector<std::string>{"*.png", "*.jpg", "*.jpeg"}));
    EXPECT_EQ(PatternsForMimeTypes({""}), (std::vector<std::string>{"*"}));
    EXPECT_EQ(ZenityCommand({"video/*"}),
              (std::vector<std::string>{"zenity", "--file-selection",
                                        "--file-filter=video/* | *.mp4 *.avi *.mjpeg *.mov"}));
    EXPECT_EQ(KdialogCommand({"image/png"}),
              (std::vector<std::string>{"kdialog", "--getopenfilename", ".", "*.png|image/png"}));
}

TEST_F(NativeToolsTest, PickerAnswersFromALaterFrameWithoutBlocking) {
    // The dialog stays open until a file appears; the frames go on meanwhile.
    const fs::path go = temp_ / "go";
    // The script notes its process id first, so that EndStandIns can end it if the test stops
    // before the file it waits for appears.
    std::ofstream(bin_ / "zenity")
        << "#!/bin/sh\necho $$ > '" << (temp_ / "zenity.pid").string() << "'\nwhile [ ! -e '"
        << go.string() << "' ]; do sleep 0.01; done\nprintf '/pics/p.png\\n'\n";
    fs::permissions(bin_ / "zenity", fs::perms::owner_all);
    OpenEngine();
    int answers = 0;
    std::string answer = "unset";
    PickFile({"image/*"}, [&](const std::string& p) {
        ++answers;
        answer = p;
    });
    // If the request or a frame waited for the dialog, the test would hang here, since the file
    // that releases the script is made further down.
    for (int i = 0; i < 5; ++i) Engine::Get().RunFrame();
    EXPECT_EQ(answers, 0);
    std::ofstream(go) << "";
    RunFramesUntil([&] { return answers != 0; });
    EXPECT_EQ(answers, 1);
    // The script prints a newline after the path, which must not be part of the answer.
    EXPECT_EQ(answer, "/pics/p.png");
}

TEST_F(NativeToolsTest, PickerFallsBackToKdialogAndCancelsWithNeither) {
    OpenEngine();
    Tool("kdialog", "", 1);  // the user cancelled
    std::string answer = "unset";
    PickFile({"video/*"}, [&](const std::string& p) { answer = p; });
    // No zenity is on the path, so kdialog is asked. Its exit status of 1 without output has to
    // become an empty answer, which differs from the "unset" put there before.
    RunFramesUntil([&] { return answer != "unset"; });
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Args("kdialog"), "--getopenfilename\n.\n*.mp4 *.avi *.mjpeg *.mov|video/*\n");

    fs::remove(bin_ / "kdialog");
    LogCapture log;
    answer = "unset";
    PickFile({"video/*"}, [&](const std::string& p) { answer = p; });
    EXPECT_EQ(answer, "unset");  // never from inside the request
    // With neither tool there is no process to wait for, so the very next frame has to bring the
    // empty answer.
    Engine::Get().RunFrame();
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(log.Contains("'zenity' is not installed"));
    EXPECT_TRUE(log.Contains("'kdialog' is not installed"));
}

TEST_F(NativeToolsTest, ChildOutputAndExitStatus) {
    Tool("speaker", "hello", 7);
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start({"speaker", "a"}, true, error)) << error;
    int code = 0;
    ASSERT_TRUE(child.WaitFor(10, code));
    // The exit status and the output are both there after the wait, and a status other than 0 does
    // not discard what was printed.
    EXPECT_EQ(code, 7);
    EXPECT_EQ(child.output(), "hello");
    // A missing tool is reported by Start itself, with a message, and not later through an exit
    // status.
    EXPECT_FALSE(child.Start({"no-such-tool"}, false, error));
    EXPECT_EQ(error, "'no-such-tool' is not installed");
}

// The same questions are asked before and after the scripts are written, so an earlier answer must
// not be remembered. An empty name means nothing is missing, and a full path is accepted as well
// as a bare name.
TEST_F(NativeToolsTest, MissingToolsAreNamedUntilTheyAreOnThePath) {
    EXPECT_EQ(MissingShareTool(), "xdg-email");
    EXPECT_EQ(MissingUrlOpener(), "xdg-open");
    EXPECT_FALSE(IsInstalled("zenity"));
    Tool("xdg-email", "", 0);
    Tool("xdg-open", "", 0);
    EXPECT_EQ(MissingShareTool(), "");
    EXPECT_EQ(MissingUrlOpener(), "");
    EXPECT_TRUE(IsInstalled("sleep"));  // the shell's own tools stay
    EXPECT_TRUE(IsInstalled((bin_ / "xdg-email").string()));
}

TEST_F(NativeToolsTest, APickerOpensInItsStartFolderAndWithoutOneTheCallerIsTold) {
    OpenEngine();
    Tool("zenity", "/pics/p.png\n", 0);
    std::string answer = "unset";
    PickFile({"image/*"}, [&](const std::string& p) { answer = p; }, {"/pics", {}});
    RunFramesUntil([&] { return answer != "unset"; });
    EXPECT_EQ(answer, "/pics/p.png");
    // The folder is passed with a slash added at its end, which makes zenity open it as a folder
    // instead of preselecting a file named pics.
    EXPECT_NE(Args("zenity").find("--filename=/pics/\n"), std::string::npos) << Args("zenity");
    // Index 2 is the place after --getopenfilename, which holds "." when no folder is given.
    EXPECT_EQ(KdialogCommand({"video/*"}, "/clips").at(2), "/clips");

    fs::remove(bin_ / "zenity");
    answer = "unset";
    int told = 0;
    // The second member of the options is called when no tool can be started. It takes the place
    // of the empty answer, so the first callback must stay silent.
    PickFile({"image/*"}, [&](const std::string& p) { answer = p; }, {"", [&] { ++told; }});
    EXPECT_EQ(told, 0);  // never from inside the request
    RunFramesUntil([&] { return told != 0; });
    // One frame more, to show that neither callback comes again or late.
    Engine::Get().RunFrame();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(answer, "unset");
}
