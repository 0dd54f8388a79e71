// The app's media folders and the names of new photos and videos, from a
// fixed UTC time.
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/services/paths.h"
#include "settings/UB_Options.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/IOError.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"

using testing_support::AppStateTest;
using testing_support::LogCapture;
using testing_support::WriteFile;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// sys_days is midnight UTC of the date, and the parts of the day are added to it. At(2024, 3, 5,
// 7, 8, 9, 42) is 07:08:09.042 UTC.
sys_time<milliseconds> At(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
           milliseconds{ms};
}

class MediaNames : public AppStateTest {
  protected:
    // Replaces the clock that the file names are made from. The lambda keeps its own copy of the
    // time, so it goes on answering after this call, until the next Freeze().
    void Freeze(sys_time<milliseconds> time) {
        UB_Options::utcClock = [time] { return system_clock::time_point(time); };
    }
};

}  // namespace

// A photo's name ends in the milliseconds, padded to four digits, so 42 becomes 0042 and 999
// becomes 0999. A video's name stops at the seconds.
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
    // The zone offset moves the date as well as the hour: 01 less 3 hours is 22 on the day before,
    // so the name carries 04, not 05.
    EXPECT_EQ(fs::path(UB_Options::getNewFileNameForVideo()).filename(),
              "Umbrascan_2024_03_04_22_30_00.avi");
}

TEST_F(MediaNames, NamesOfOneSecondDifferInTheMillisecondsAndSortByTime) {
    Freeze(At(2024, 3, 5, 7, 8, 9, 7));
    const std::string first = UB_Options::getNewFileNameForPhoto();
    Freeze(At(2024, 3, 5, 7, 8, 9, 420));
    const std::string second = UB_Options::getNewFileNameForPhoto();
    ASSERT_EQ(first.size(), second.size());
    // The last 8 characters are the four digits and .png, as in 0007.png. Everything before them
    // must be equal, since both photos fall in the same second.
    EXPECT_EQ(first.substr(0, first.size() - 8), second.substr(0, second.size() - 8));
    EXPECT_NE(first, second);
    Freeze(At(2024, 3, 5, 7, 8, 10, 0));
    const std::string third = UB_Options::getNewFileNameForPhoto();
    // Sorting by name follows time only because of the padding: 0007 comes before 0420, whereas a
    // bare 7 would come after 420.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

TEST_F(MediaNames, AnExistingFileIsNeverTheNewName) {
    Freeze(At(2024, 3, 5, 7, 8, 9, 0));
    // Asking for a name makes no folder, so the folders have to exist before a file can be written
    // under that name.
    UB_Options::initDir();
    const std::string taken = UB_Options::getNewFileNameForVideo();
    WriteFile(taken, "first recording");
    LogCapture log;
    const std::string next = UB_Options::getNewFileNameForVideo();
    // The suffix starts at 2 and goes up past every name already taken, so the third recording of
    // the same second gets -3. Both the taken and the chosen name are logged.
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
    // Removing a folder behind the flag's back shows that the second call returns on isInitDir
    // alone and does not look at the disk.
    fs::remove_all(app / "photo");
    UB_Options::initDir();
    EXPECT_FALSE(fs::exists(app / "photo")) << "a second call does nothing";
}

// A plain file named photo keeps the folder from being made. isInitDir is set only after success,
// so once the file is gone the same call does the whole work.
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

namespace {

// Writes `data` to `path`, making the folders above it.
void Put(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    WriteFile(path, data);
}

// The app as installed on a desktop: no data folder given, the user's home
// and XDG folders in a temporary folder.
class DesktopMedia : public AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        env_.Set("HOME", (temp_ / "home").string());
        env_.Set("XDG_CONFIG_HOME", (temp_ / "home" / ".config").string());
        env_.Set("XDG_DATA_HOME", (temp_ / "home" / ".local" / "share").string());
        // An empty data folder means none was given, so the paths come from the variables set
        // above. The base SetUp() has to run first, as temp_ is used for them.
        platform::SetDataDir({});
    }
    void TearDown() override {
        // Gives the run its temporary data folder back before the base class cleans up.
        platform::SetDataDir(temp_ / "data");
        AppStateTest::TearDown();
    }
    fs::path Home() const { return temp_ / "home"; }
    // Names are relative to `dir` and include folders, so trip and trip/c.png are separate
    // entries. The set sorts them, because directory iteration has no fixed order.
    std::set<std::string> Listing(const fs::path& dir) const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.insert(fs::relative(entry.path(), dir).string());
        return names;
    }

    testing_support::ScopedEnv env_;
};

}  // namespace

TEST_F(DesktopMedia, PhotosAndVideosGoToTheUsersPicturesAndVideosFolders) {
    const fs::path home = Home();
    // $HOME in user-dirs.dirs is replaced by the home folder, an absolute path is taken as it is,
    // and a file that lacks the two keys gives the same defaults as no file.
    const struct {
        const char* userDirs;  // nullptr: no user-dirs.dirs
        fs::path photo, video;
    } cases[] = {
        {nullptr, home / "Pictures" / "Umbrascan", home / "Videos" / "Umbrascan"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"/srv/clips\"\n",
         home / "Bilder" / "Umbrascan", fs::path("/srv/clips") / "Umbrascan"},
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"\n", home / "Pictures" / "Umbrascan",
         home / "Videos" / "Umbrascan"},
    };
    using tlx::FileBrowser::TLX_FileUserType;
    using tlx::FileBrowser::TLX_PathCategoris;
    for (const auto& c : cases) {
        // Clears the file of the case before. As the answers then change within one run, the
        // folders must be worked out again on each call.
        fs::remove_all(home / ".config");
        if (c.userDirs)
            Put(home / ".config" / "user-dirs.dirs", c.userDirs);
        const std::string label = c.userDirs ? c.userDirs : "no user-dirs.dirs";
        EXPECT_EQ(TLX_PathCategoris::getUserPath(TLX_FileUserType::Photo), c.photo.string())
            << label;
        EXPECT_EQ(TLX_PathCategoris::getUserPath(TLX_FileUserType::Video), c.video.string())
            << label;
        EXPECT_EQ(fs::path(UB_Options::getNewFileNameForPhoto()).parent_path(), c.photo) << label;
        EXPECT_EQ(fs::path(UB_Options::getNewFileNameForVideo()).parent_path(), c.video) << label;
    }
    // A data folder given for the run keeps the media inside it.
    platform::SetDataDir(temp_ / "given");
    EXPECT_EQ(TLX_PathCategoris::getUserPath(TLX_FileUserType::Photo),
              (temp_ / "given" / "photo").string());
    EXPECT_EQ(TLX_PathCategoris::getUserPath(TLX_FileUserType::Video),
              (temp_ / "given" / "video").string());
}

TEST_F(DesktopMedia, TheBrowserStopsAtTheMediaFolder) {
    const fs::path root = Home() / "Pictures" / "Umbrascan";
    fs::create_directories(root / "trip");
    tlx::FileBrowser::TLX_Files files(std::make_shared<tlx::FileBrowser::TLX_FilesType>());
    files.loadDir((root / "trip").string());
    // The short path starts at the media folder's own name, so nothing of the home folder above it
    // appears.
    EXPECT_EQ(files.getCurPathShort(), "/Umbrascan/trip");
    EXPECT_EQ(files.getParentPath(), root.string());
    files.loadParentDir();
    EXPECT_EQ(files.getCurPathShort(), "/Umbrascan");
    // At the top the parent is the folder itself, so going up again stays where it is.
    EXPECT_EQ(files.getParentPath(), root.string()) << "no way above the media folder";
}

TEST_F(DesktopMedia, OldMediaMoveOnceAndNeverOverwrite) {
    const fs::path old = platform::DataDir() / "photo";
    const fs::path target = Home() / "Pictures" / "Umbrascan";
    // Only a.png exists on both sides. The user's file keeps its name and the old one arrives as
    // a-2.png, while b.png and the trip folder move under their own names.
    Put(old / "a.png", "old a");
    Put(old / "b.png", "old b");
    Put(old / "trip" / "c.png", "old c");
    Put(target / "a.png", "the user's own a");
    Put(platform::DataDir() / "video" / "v.avi", "old video");
    LogCapture log;
    UB_Options::initDir();
    EXPECT_EQ(Listing(target),
              (std::set<std::string>{"a.png", "a-2.png", "b.png", "trip", "trip/c.png"}));
    EXPECT_EQ(testing_support::ReadFile(target / "a.png"), "the user's own a");
    EXPECT_EQ(testing_support::ReadFile(target / "a-2.png"), "old a");
    EXPECT_EQ(testing_support::ReadFile(target / "trip" / "c.png"), "old c");
    EXPECT_EQ(testing_support::ReadFile(Home() / "Videos" / "Umbrascan" / "v.avi"), "old video");
    EXPECT_FALSE(fs::exists(old));
    EXPECT_FALSE(fs::exists(platform::DataDir() / "video"));
    // The count is of entries directly in the old folder: a.png, b.png and trip make 3. The c.png
    // inside trip moves along uncounted.
    EXPECT_TRUE(log.Contains("moved 3 item(s) from '" + old.string() + "' to '" + target.string()));
    // The next start finds nothing to move and changes nothing.
    UB_Options::isInitDir = false;
    // With the flag cleared, initDir() runs in full as on a new start. This second capture begins
    // after the first move, so its lines cannot contain that one.
    LogCapture again;
    UB_Options::initDir();
    EXPECT_EQ(Listing(target),
              (std::set<std::string>{"a.png", "a-2.png", "b.png", "trip", "trip/c.png"}));
    EXPECT_FALSE(again.Contains("moved"));
}

// With a data folder given, photo and video stay inside it: a missing one is made there, files
// already present are left alone, and nothing is moved to the home folders.
TEST_F(DesktopMedia, AGivenDataFolderKeepsEverythingInIt) {
    const fs::path given = temp_ / "given";
    platform::SetDataDir(given);
    Put(given / "photo" / "a.png", "kept");
    UB_Options::initDir();
    EXPECT_TRUE(fs::is_directory(given / "video"));
    EXPECT_EQ(testing_support::ReadFile(given / "photo" / "a.png"), "kept");
    EXPECT_FALSE(fs::exists(Home() / "Pictures")) << "the user's folders are not touched";
    EXPECT_FALSE(fs::exists(Home() / "Videos"));
}
