// The app's window from the command line without a display: a window run
// ends at once with exit code 2 and says what to do, instead of running
// unseen on SDL's offscreen driver; a headless run needs no display.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

using testing_support::CommandResult;
using testing_support::RunUmbrascan;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Looked for as a substring of the run's error text, so other log lines around it do no harm, but
// the wording has to match the app's message exactly.
constexpr const char* kNoDisplay =
    "no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless / umbrascan scan";
constexpr std::chrono::seconds kLimit{30};

class NoDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        // All three have to go: a value inherited from a desktop session would give the run a
        // display or choose a driver for it.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
            env_.Set(name, std::nullopt);
        // No compositor's socket to find, and the activity's socket stays here.
        fs::create_directories(temp_ / "runtime");
        // The XDG base directory rules want this directory open to its owner alone, so the
        // permissions are replaced, not added to.
        fs::permissions(temp_ / "runtime", fs::perms::owner_all);
        env_.Set("XDG_RUNTIME_DIR", (temp_ / "runtime").string());
    }
    // Puts the data and config directories ahead of the test's own arguments, so no run touches
    // the user's real ones; runs within one test share them.
    CommandResult Run(std::vector<std::string> args) {
        std::vector<std::string> all = {"--data-dir", (temp_ / "data").string(), "--config-dir",
                                        (temp_ / "config").string()};
        all.insert(all.end(), args.begin(), args.end());
        return RunUmbrascan(all, kLimit);
    }
    testing_support::ScopedEnv env_;
    TempDir temp_;
};

}  // namespace

TEST_F(NoDisplay, AWindowRunEndsWithExitCodeTwoAndSaysWhatToDo) {
    struct Case {
        const char* what;
        std::optional<std::string> driver;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"the main menu", std::nullopt, {}},
        {"a picture to open", std::nullopt, {testing_support::TestData("chelsea.png").string()}},
        {"SDL's offscreen driver asked for", "offscreen", {"--scene", "UB_MainMenu"}},
        {"SDL's dummy driver asked for", "dummy", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop and is set before Run, so each case's driver reaches its
        // own run and not the next one's.
        testing_support::ScopedEnv driver;
        driver.Set("SDL_VIDEODRIVER", c.driver);
        const CommandResult result = Run(c.args);
        EXPECT_FALSE(result.timedOut) << "still running after " << kLimit.count() << " s";
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find(kNoDisplay), std::string::npos) << result.err;
    }
}

TEST_F(NoDisplay, AHeadlessRunNeedsNone) {
    // The script quits by itself, so the run can end with exit code 0 well before kLimit.
    WriteFile(temp_ / "quit.script", "wait 2\nquit\n");
    const CommandResult result = Run({"--headless", "--script", (temp_ / "quit.script").string()});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Looks for the opening words only, so the check holds even if the advice after them is
    // reworded.
    EXPECT_EQ(result.err.find("no display"), std::string::npos) << result.err;
}
