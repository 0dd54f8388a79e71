// The desktop answers of the activity bridge: shared folders from the XDG
// user directories, the API level, the picture test, and the logged error
// when the bridge cannot reach the activity class.
#include "platform/native/activity_bridge.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/native/java_bridge.h"
#include "platform/services/log.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

using testing_support::LogCapture;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Points the home and configuration folders at a temporary tree, so that the answers do not depend
// on the user running the tests.
class ActivityFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Set("HOME", (temp / "home").string());
        env.Set("XDG_CONFIG_HOME", (temp / "config").string());
        fs::create_directories(temp / "home");
        fs::create_directories(temp / "config");
    }
    // Reachability is a process-wide switch. It is restored here even if a test fails midway, or
    // later tests would find the bridge broken.
    void TearDown() override { platform::native::SetBridgeReachable(true); }
    // Declared before env, so it is destroyed after it: the variables are handled while the
    // folders they name still exist.
    TempDir temp;
    ScopedEnv env;
};

}  // namespace

TEST_F(ActivityFolders, UserDirsFileNamesTheFoldersAndStandardNamesFillIn) {
    const fs::path home = temp / "home";
    fs::create_directories(home / "Bilder");
    fs::create_directories(temp / "elsewhere" / "dl");
    fs::create_directories(home / "Videos");
    fs::create_directories(home / "Documents");
    // Mixes the forms a reader of this file has to cope with: a comment, a path under $HOME, an
    // absolute path, a folder that was never created, and a line without its closing quote, which
    // must not spoil the others.
    WriteFile(temp / "config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
              "XDG_DOWNLOAD_DIR=\"" +
                  (temp / "elsewhere" / "dl").string() +
                  "\"\n"
                  "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                  "XDG_BROKEN_DIR=\"$HOME/x\n");
    // The desktop has no separate camera folder, so DCIM and Pictures both come from
    // XDG_PICTURES_DIR.
    EXPECT_EQ(UB_ActivityBridge::getAndroidDirDCIM(), (home / "Bilder").string());
    EXPECT_EQ(UB_ActivityBridge::getAndroidDirPictures(), (home / "Bilder").string());
    EXPECT_EQ(UB_ActivityBridge::getAndroidDirDownloads(), (temp / "elsewhere" / "dl").string());
    // Not in the file: the standard names.
    EXPECT_EQ(UB_ActivityBridge::getAndroidDirMovies(), (home / "Videos").string());
    EXPECT_EQ(UB_ActivityBridge::getAndroidDirDocuments(), (home / "Documents").string());

    // A folder that does not exist cannot be given; the bridge itself works,
    // so nothing is wrong enough to log.
    LogCapture log;
    // Musik is named in the file but not on disk, so the answer is empty rather than a path that
    // cannot be opened.
    EXPECT_EQ(UB_ActivityBridge::getAndroidDirMusic(), "");
    EXPECT_FALSE(log.Contains("Not create class")) << "a missing folder is no broken bridge";
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
}

TEST_F(ActivityFolders, ConfigHomeDefaultsToDotConfig) {
    // With the variable gone, the file has to be found under .config in the home folder.
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    const fs::path home = temp / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Fotos");
    WriteFile(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    EXPECT_EQ(UB_ActivityBridge::getAndroidDirDCIM(), (home / "Fotos").string());
}

TEST_F(ActivityFolders, AnUnreachableActivityGivesEmptyFoldersAndLogsTheClass) {
    // This folder exists, so an empty answer for pictures can only come from the unreachable
    // bridge.
    fs::create_directories(temp / "home" / "Pictures");
    platform::native::SetBridgeReachable(false);
    LogCapture log;
    for (auto getter :
         {&UB_ActivityBridge::getAndroidDirDCIM, &UB_ActivityBridge::getAndroidDirDocuments,
          &UB_ActivityBridge::getAndroidDirDownloads, &UB_ActivityBridge::getAndroidDirMusic,
          &UB_ActivityBridge::getAndroidDirMovies, &UB_ActivityBridge::getAndroidDirPictures})
        EXPECT_EQ(getter(), "");
    // One error for each of the six getters called above.
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 6);
    EXPECT_TRUE(log.Contains("Not create class:" + UB_ActivityBridge::ActivityClassName));
    // Unlike the folder getters, which log and return an empty string, this one lets the exception
    // through. Zero is already its normal desktop answer and could not signal a failure.
    EXPECT_THROW(UB_ActivityBridge::getAndroidSDKInt(), std::runtime_error)
        << "passed on to the caller";
}

TEST(UB_Activity, ApiLevelAndFileProviderOnTheDesktop) {
    EXPECT_EQ(UB_ActivityBridge::getAndroidSDKInt(), 0);
    EXPECT_FALSE(UB_ActivityBridge::isUseFileProvider());
    EXPECT_EQ(UB_ActivityBridge::ActivityClassName, "com.tlxsoft.umbrascan.UmbraMainActivity");
    EXPECT_EQ(UB_ActivityBridge::FilePrviderClassName, "com.tlxsoft.umbrascan.fileprovider");
}

// Only all-upper or all-lower spellings count, so "a.Jpg" is refused although "a.JPG" passes. A
// trailing space is tolerated, the last dot decides ("a.png.txt" is no picture), and a name that
// is nothing but an extension is accepted.
TEST(UB_Activity, PictureTestComparesTheExtensionExactly) {
    const std::pair<const char*, bool> cases[] = {
        {"a.PNG", true},  {"a.png ", true},     {"a.JPG", true},  {"a.jpeg", true},
        {"a.bmp", true},  {"a.Jpg", false},     {"a.gif", false}, {"a.webp", false},
        {"nodot", false}, {"a.png.txt", false}, {"", false},      {".jpg", true},
    };
    for (const auto& [name, picture] : cases)
        EXPECT_EQ(UB_ActivityBridge::isFileImage(name), picture) << name;
}
