// The app's media folders and the names of new photos and videos, from a
// fixed UTC time.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/IOError.h"

using testing_support::AppStateTest;
using testing_support::LogCapture;
using testing_support::WriteFile;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

sys_time<milliseconds> At(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
           milliseconds{ms};
}

class MediaNames : public AppStateTest {
  protected:
    void Freeze(sys_time<milliseconds> time) {
        UB_Options::utcClock = [time] { return system_clock::time_point(time); };
    }
};

}  // namespace

TEST_F(MediaNames, NamesComeFromTheUtcTime) {
    Freeze(At(2024, 3, 5, 7, 8, 9, 42));
    const fs::path app = platform::DataDir();
    EXPECT_EQ(UB_Options::getNewFileNameForPhoto(),
              (app / "photo" / "Umbrascan_2024_03_05_07_08_09_0042.png").string());
    EXPECT_EQ(UB_Options::getNewFileNameForVideo(),
              (app / "video" / "Umbrascan_2024_03_05_07_08_09.avi").string());
    Freeze(At(2024, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(fs::path(UB_Options::getNewFileNameForPhoto()).filename(),
              "Umbrascan_2024_12_31_23_59_59_0999.png");
    EXPECT_FALSE(fs::exists(app)) << "naming touches no folder";
}

TEST_F(MediaNames, ALocalEveningIsTheUtcDayBefore) {
    // 01:30 on March 5 at UTC+3 is 22:30 on March 4 in UTC.
    Freeze(At(2024, 3, 5, 1, 30, 0, 0) - hours{3});
    EXPECT_EQ(fs::path(UB_Options::getNewFileNameForVideo()).filename(),
              "Umbrascan_2024_03_04_22_30_00.avi");
}

TEST_F(MediaNames, NamesOfOneSecondDifferInTheMillisecondsAndSortByTime) {
    Freeze(At(2024, 3, 5, 7, 8, 9, 7));
    const std::string first = UB_Options::getNewFileNameForPhoto();
    Freeze(At(2024, 3, 5, 7, 8, 9, 420));
    const std::string second = UB_Options::getNewFileNameForPhoto();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(first.substr(0, first.size() - 8), second.substr(0, second.size() - 8));
    EXPECT_NE(first, second);
    Freeze(At(2024, 3, 5, 7, 8, 10, 0));
    const std::string third = UB_Options::getNewFileNameForPhoto();
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

TEST_F(MediaNames, AnExistingFileIsNeverTheNewName) {
    Freeze(At(2024, 3, 5, 7, 8, 9, 0));
    UB_Options::initDir();
    const std::string taken = UB_Options::getNewFileNameForVideo();
    WriteFile(taken, "first recording");
    LogCapture log;
    const std::string next = UB_Options::getNewFileNameForVideo();
    EXPECT_EQ(fs::path(next).filename(), "Umbrascan_2024_03_05_07_08_09-2.avi");
    EXPECT_TRUE(log.Contains(taken));
    EXPECT_TRUE(log.Contains(next));
    WriteFile(next, "second");
    EXPECT_EQ(fs::path(UB_Options::getNewFileNameForVideo()).filename(),
              "Umbrascan_2024_03_05_07_08_09-3.avi");
    EXPECT_EQ(testing_support::ReadFile(taken), "first recording");
}

TEST_F(MediaNames, InitDirMakesBothFoldersOncePerRun) {
    const fs::path app = platform::DataDir();
    UB_Options::initDir();
    EXPECT_TRUE(UB_Options::isInitDir);
    EXPECT_TRUE(fs::is_directory(app / "photo"));
    EXPECT_TRUE(fs::is_directory(app / "video"));
    fs::remove_all(app / "photo");
    UB_Options::initDir();
    EXPECT_FALSE(fs::exists(app / "photo")) << "a second call does nothing";
}

TEST_F(MediaNames, InitDirFailureLeavesTheFlagUnsetForTheNextTry) {
    const fs::path app = platform::DataDir();
    fs::create_directories(app);
    WriteFile(app / "photo", "a file in the way");
    EXPECT_THROW(UB_Options::initDir(), tlx::IOError);
    EXPECT_FALSE(UB_Options::isInitDir);
    fs::remove(app / "photo");
    UB_Options::initDir();
    EXPECT_TRUE(UB_Options::isInitDir);
    EXPECT_TRUE(fs::is_directory(app / "photo"));
}
