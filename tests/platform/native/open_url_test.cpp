// Opening web addresses: which addresses are handed on, and the real opener
// spawned without a shell (a stand-in program records the arguments it got).
#include "platform/native/open_url.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "support/TestSupport.h"

using namespace platform;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Swaps the desktop opener for a hook or for a small shell script, so that each test can see what
// an address turns into. A hook set with SetUrlOpener gets the address inside the process; a
// program named with SetUrlOpenerProgram runs as a child, so WaitForOpeners has to come before its
// record or its exit status is looked at. Both settings outlast a test, which is why TearDown puts
// back an empty hook and xdg-open.
class OpenUrlTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetUrlOpener({});
        SetUrlOpenerProgram("xdg-open");
    }

    // A stand-in opener that writes each argument on its own line to `record`
    // and exits with `status`.
    std::string FakeOpener(int status) {
        const std::filesystem::path program = temp_ / "fake-opener";
        // The quoted "$@" keeps each argument whole, so one address gives one line and an address
        // split in two would give two. The redirection covers the whole loop, so a later run
        // overwrites the record.
        WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                               (temp_ / "record").string() + "\"\nexit " + std::to_string(status) +
                               "\n");
        ::chmod(program.c_str(), 0755);
        return program.string();
    }

    TempDir temp_;
};

}  // namespace

TEST_F(OpenUrlTest, OnlyPlainHttpAndHttpsAddressesAreOpenable) {
    // A bare scheme is not enough, and a space or line break refuses the address, while shell
    // signs such as ; and $( are let through. The scheme is compared in lower case only.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://umbrascan.app/", true},
        {"http://example.org/a?b=c;d&e=$(f)", true},
        {"https://", false},
        {"", false},
        {"ftp://example.org/", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"HTTPS://example.org/", false},
    };
    for (const auto& [url, openable] : cases) EXPECT_EQ(IsOpenableUrl(url), openable) << url;
}

TEST_F(OpenUrlTest, TheHookSeesTheAddressAndRefusedAddressesNeverReachIt) {
    std::vector<std::string> seen;
    SetUrlOpener([&](const std::string& url) {
        seen.push_back(url);
        return true;
    });
    LogCapture log;
    Application::OpenURL("https://umbrascan.app/rate");
    EXPECT_FALSE(OpenUrl("javascript:alert(1)"));
    EXPECT_EQ(seen, std::vector<std::string>{"https://umbrascan.app/rate"});
    EXPECT_TRUE(log.Contains("only http and https addresses"));
}

TEST_F(OpenUrlTest, TheOpenerGetsTheAddressAsItsOneArgumentWithoutAShell) {
    SetUrlOpenerProgram(FakeOpener(0));
    // ${IFS} stands in for a space, which would get the address refused. A shell would expand it
    // and run touch, leaving the files x and y behind.
    const std::string url = "https://example.org/p?q=1;touch${IFS}" + (temp_ / "x").string() +
                            "&r=$(touch${IFS}" + (temp_ / "y").string() + ")";
    LogCapture log;
    ASSERT_TRUE(OpenUrl(url));
    WaitForOpeners();
    EXPECT_EQ(ReadFile(temp_ / "record"), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(temp_ / "x"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "y"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(OpenUrlTest, AFailingOrMissingOpenerIsLogged) {
    SetUrlOpenerProgram(FakeOpener(3));
    {
        LogCapture log;
        // True means only that the program started; its status 3 is known once WaitForOpeners has
        // collected it. A program that does not exist fails at once, so the second half needs no
        // wait.
        EXPECT_TRUE(OpenUrl("https://example.org/"));
        WaitForOpeners();
        EXPECT_TRUE(log.Contains("exit status 3")) << log.lines().size();
    }
    SetUrlOpenerProgram((temp_ / "no-such-opener").string());
    LogCapture log;
    EXPECT_FALSE(OpenUrl("https://example.org/"));
    EXPECT_TRUE(log.Contains("cannot be started"));
}
