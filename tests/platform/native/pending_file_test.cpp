// The desktop activity's pending file as the bridge answers it, and which
// handed-over paths are taken.
#include "platform/native/pending_file.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

#include <gtest/gtest.h>

#include "platform/native/java_bridge.h"
#include "support/TestSupport.h"

using namespace platform::native;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Covers a media file's way into the program: AcceptMediaFile turns a path into its canonical form
// or refuses it with a message, and a pending path is stored for the activity class's static calls
// to read and clear. The pending path and the reachable flag last from one call to the next, so
// the steps of the first test depend on their order. The acceptance tests use real files and links
// in a temporary folder.
TEST(NativeActivity, PendingFileIsKeptUntilClearedAndAnsweredForTheActivityClassOnly) {
    SetPendingMediaPath("/pictures/a.png");
    EXPECT_EQ(CallStaticString(kActivityClassName, "getMediaUri"), "/pictures/a.png");
    EXPECT_EQ(CallStaticString(kActivityClassName, "getMediaUri"), "/pictures/a.png")
        << "asking does not take it";
    EXPECT_EQ(CallStaticString("com.example.Other", "getMediaUri"), std::nullopt);
    EXPECT_FALSE(CallStaticVoid("com.example.Other", "clearMediaUri"));
    EXPECT_FALSE(CallStaticVoid(kActivityClassName, "noSuchMethod"));
    EXPECT_EQ(PendingMediaPath(), "/pictures/a.png");

    SetBridgeReachable(false);
    EXPECT_EQ(CallStaticString(kActivityClassName, "getMediaUri"), std::nullopt);
    EXPECT_FALSE(CallStaticVoid(kActivityClassName, "clearMediaUri"));
    // Must be back on before the clearing below, which would otherwise be refused too.
    SetBridgeReachable(true);
    EXPECT_EQ(PendingMediaPath(), "/pictures/a.png") << "an unreachable class clears nothing";

    EXPECT_TRUE(CallStaticVoid(kActivityClassName, "clearMediaUri"));
    // An empty string means the call was answered and nothing is pending; nullopt means that
    // nobody answered.
    EXPECT_EQ(CallStaticString(kActivityClassName, "getMediaUri"), "");
}

TEST(NativeActivity, OnlyAnExistingReadableRegularFileIsTakenWithItsLinksResolved) {
    TempDir temp;
    // The temporary folder may itself lie behind a link, so the expected path is made canonical
    // before it is compared with a resolved one.
    const fs::path real = fs::canonical(temp.path()) / "photo.png";
    WriteFile(real, "png");
    fs::create_symlink(real, temp / "link.png");
    fs::create_directories(temp / "folder.png");
    // The link itself exists but its target does not, and the refusal is the same as for a missing
    // name.
    fs::create_symlink(temp / "gone.png", temp / "dangling.png");

    std::string error;
    EXPECT_EQ(AcceptMediaFile((temp / "link.png").string(), error), real.string()) << error;
    EXPECT_EQ(AcceptMediaFile(fs::relative(real).string(), error), real.string())
        << "a relative path is taken from the current folder";

    const std::pair<fs::path, const char*> refused[] = {
        {temp / "folder.png", "is a folder, not a file"},
        {temp / "missing.png", ": no such file"},
        {temp / "dangling.png", ": no such file"},
        {"/dev/null", "is not a regular file"},
        {"", "no file named"},
    };
    for (const auto& [path, message] : refused) {
        // Cleared so that a message left from the previous case cannot satisfy the checks. For the
        // empty path the last check holds anyway, since an empty string is found in any text.
        error.clear();
        EXPECT_EQ(AcceptMediaFile(path.string(), error), std::nullopt) << path;
        EXPECT_NE(error.find(message), std::string::npos) << path << ": " << error;
        EXPECT_NE(error.find(path.string()), std::string::npos) << "names the path: " << error;
    }
}

TEST(NativeActivity, AnUnreadableFileIsRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file whatever its mode";
    TempDir temp;
    WriteFile(temp / "secret.png", "png");
    fs::permissions(temp / "secret.png", fs::perms::none);
    std::string error;
    EXPECT_EQ(AcceptMediaFile((temp / "secret.png").string(), error), std::nullopt);
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}
