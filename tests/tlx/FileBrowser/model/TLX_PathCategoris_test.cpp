// Path categories, the app's media folders, the standard device folders and
// makeDirs; the defaults of a new file type.
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/native/java_bridge.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"

using namespace tlx::FileBrowser;
using testing_support::AppStateTest;
using testing_support::LogCapture;
using testing_support::ScopedEnv;
namespace fs = std::filesystem;

// Positions run from 0 to Count() - 1, and a position outside that range or an unknown key gives a
// null pointer, so callers must check before using the result.
TEST(TLX_PathCategoris, PositionsAndKeys) {
    TLX_PathCategoris list;
    EXPECT_EQ(list.getItem(0), nullptr) << "an empty list has nothing";
    EXPECT_EQ(list.getItem(-1), nullptr);
    // The key "Save" goes in twice with different display names. Both entries are kept, so Count()
    // is 3, and the key lookup below has to choose between them.
    list.Add("Save", "Save Zozov", "/app/photo");
    list.Add("Downloads", "Downloads", "/home/me/Downloads");
    list.Add("Save", "second", "/other");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.getItem(-1), nullptr);
    // With three entries the positions are 0, 1 and 2, so Count() is the first one past the end.
    EXPECT_EQ(list.getItem(list.Count()), nullptr);
    EXPECT_EQ(list.getItem(1)->Path, "/home/me/Downloads");
    EXPECT_EQ(list.getItem("Save")->nameLocale, "Save Zozov") << "the first of two equal keys";
    EXPECT_EQ(list.getItem("save"), nullptr) << "keys compare exactly";
    auto extra = std::make_shared<TLX_PathCategor>();
    extra->name = "MyVideo";
    list.Add(extra);
    // This compares pointers, so the list has to hold the very object that was passed in, not a
    // copy with equal fields. It follows three earlier entries and so sits at position 3.
    EXPECT_EQ(list.getItem(3), extra) << "insertion order is display order";
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// The key selects the picture, while the tooltip comes from the display name. An unknown key
// therefore still gives a usable entry with a tooltip but no image.
TEST(TLX_PathCategoris, IconsByKeyAndAMissingOneStaysEmpty) {
    TLX_PathCategoris list;
    list.Add("Save", "Save Zozov", "/p");
    list.Add("NoSuchKey", "Nothing", "/q");
    const auto& save = *list.getItem("Save");
    ASSERT_NE(save.GuiCntIcon.image, nullptr) << "assets/icons/Icon_Categor_Save.png";
    EXPECT_EQ(save.GuiCntIcon.tooltip, "Save Zozov");
    // The sprite and the GUI content must share one texture, so both views of a category show the
    // same picture.
    EXPECT_EQ(save.IconImageSpr.texture, save.GuiCntIcon.image);
    const auto& none = *list.getItem("NoSuchKey");
    EXPECT_EQ(none.GuiCntIcon.image, nullptr);
    EXPECT_TRUE(none.IconImageSpr.empty());
    EXPECT_EQ(none.GuiCntIcon.tooltip, "Nothing");
    // Every key the app uses has its picture.
    for (const char* key : {"Save", "MyPhoto", "MyVideo", "MyDocuments", "Downloads"}) {
        TLX_PathCategor category;
        category.name = key;
        // An entry built by hand gets its icon from this call, and the name has to be set first
        // because the picture is looked up by it. In the list above, Add had already done this
        // step.
        category.setGuiCntIcon();
        EXPECT_NE(category.GuiCntIcon.image, nullptr) << key;
    }
}

using TLX_PathCategorisFolders = AppStateTest;

// Two kinds of folder are checked: the app's own media folders under the data directory, and the
// desktop's shared folders found through the environment.
TEST_F(TLX_PathCategorisFolders, UserAndStandardPaths) {
    const std::string app = platform::DataDir().string();
    EXPECT_EQ(TLX_PathCategoris::getUserPath(TLX_FileUserType::None), app);
    EXPECT_EQ(TLX_PathCategoris::getUserPath(TLX_FileUserType::Video), app + "/video");
    EXPECT_EQ(TLX_PathCategoris::getUserPath(TLX_FileUserType::Photo), app + "/photo");
    // A number without a folder gives an empty string instead of raising, so callers can test for
    // empty.
    EXPECT_EQ(TLX_PathCategoris::getUserPath(static_cast<TLX_FileUserType>(3)), "");
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::App), app);
    // Pictures has the value 7, so 8 lies just past it and -1 just below zero; both ends must give
    // an empty path.
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(static_cast<TLX_PathStandarts>(8)), "");
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(static_cast<TLX_PathStandarts>(-1)), "");

    ScopedEnv env;
    // HOME and the config folder both move into the temporary folder, which keeps the machine's
    // own desktop settings out of the answers. No user-dirs.dirs file is written here, so the
    // results have to come from the plain folder names under HOME.
    env.Set("HOME", (temp_ / "home").string());
    env.Set("XDG_CONFIG_HOME", (temp_ / "home" / ".config").string());
    // The folders have to exist before the lookups, because a missing one is answered with an
    // empty string, as the Music check at the end shows.
    for (const char* name : {"Pictures", "Videos", "Documents", "Downloads", "Music"})
        fs::create_directories(temp_ / "home" / name);
    const fs::path home = temp_ / "home";
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Photo),
              (home / "Pictures").string());
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Video),
              (home / "Pictures").string())
        << "both media kinds start in the camera folder";
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Movies),
              (home / "Videos").string());
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Documents),
              (home / "Documents").string());
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Downloads),
              (home / "Downloads").string());
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Music),
              (home / "Music").string());
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Pictures),
              (home / "Pictures").string());
    // Asked afresh: a folder that goes away is no longer given.
    fs::remove(home / "Music");
    // Music was found a moment ago, so an empty answer now shows that the earlier path was not
    // remembered.
    EXPECT_EQ(TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Music), "");
}

// makeDirs takes the path of a file, creates the folders above it and reports trouble through the
// log, so a caller gets no exception to handle.
TEST_F(TLX_PathCategorisFolders, MakeDirsLogsAndNeverRaises) {
    LogCapture log;
    const fs::path file = temp_ / "a" / "b" / "c.png";
    TLX_PathCategoris::makeDirs(file.string());
    EXPECT_TRUE(fs::is_directory(temp_ / "a" / "b"));
    // The logged path is the folder part, without c.png.
    EXPECT_TRUE(log.Contains("makeDirs:'" + (temp_ / "a" / "b").string() + "'"));
    EXPECT_FALSE(log.Contains("Exeption"));

    // Folders that exist: nothing new, nothing raised.
    TLX_PathCategoris::makeDirs(file.string());
    // The capture still holds the lines of the first call, so this covers both calls together.
    EXPECT_FALSE(log.Contains("Exeption"));

    // A bare name has no folder part; a file in the way cannot become a folder.
    EXPECT_NO_THROW(TLX_PathCategoris::makeDirs("c.png"));
    // The parent of "c.png" is an empty path. It is logged as such, and the attempt to create it
    // fails with a logged message.
    EXPECT_TRUE(log.Contains("makeDirs:''"));
    EXPECT_TRUE(log.Contains("Exeption on Create dir. "));
    // "blocker" is a regular file, so the folder "blocker/x" cannot be created beneath it.
    testing_support::WriteFile(temp_ / "blocker", "x");
    const size_t before = log.lines().size();
    EXPECT_NO_THROW(TLX_PathCategoris::makeDirs((temp_ / "blocker" / "x" / "c.png").string()));
    // A failing call adds exactly two lines: the makeDirs line with the folder, then the warning.
    // ASSERT stops the test here if the count is off, before back() is read.
    ASSERT_EQ(log.lines().size(), before + 2);
    EXPECT_EQ(log.lines().back().level, platform::LogLevel::Warning);
    // rfind with start position 0 can match at the beginning only, so this is a "starts with"
    // test; the rest of the text depends on the system's error message.
    EXPECT_EQ(log.lines().back().text.rfind("Exeption on Create dir. ", 0), 0u);
}

// A new type must be usable before anything is filled in: one filter that matches broadly, no user
// type, empty texts and a category list that exists but has no entries.
TEST(TLX_FilesType, ANewTypeListsEveryFile) {
    TLX_FilesType type;
    EXPECT_EQ(type.fType, TLX_FileUserType::None);
    EXPECT_EQ(type.FileFilters, std::vector<std::string>{"*.*"});
    EXPECT_TRUE(type.name.empty() && type.nameLocale.empty() && type.mainFileExtention.empty());
    EXPECT_TRUE(type.SharedStringForSend.empty() && type.SharedSubjectForSend.empty());
    EXPECT_TRUE(type.mainActionScene.empty());
    EXPECT_EQ(type.IconGuiCnt.image, nullptr);
    EXPECT_EQ(type.Categories.Count(), 0);
}

// These numbers are pinned on purpose: adding an enumerator ahead of one of them shifts its value
// and fails here. The range checks on getStandartPath above also rely on Pictures being 7.
TEST(TLX_FileBrowserTypes, FixedValues) {
    EXPECT_EQ(static_cast<int>(TLX_PathStandarts::Pictures), 7);
    EXPECT_EQ(static_cast<int>(TLX_PathStandarts::App), 3);
    EXPECT_EQ(static_cast<int>(TLX_FileStandartType::Audio), 3);
    EXPECT_EQ(static_cast<int>(TLX_FileUserType::Photo), 2);
    EXPECT_EQ(static_cast<int>(TLX_FileSelectType::FileAndDir), 3);
    EXPECT_EQ(static_cast<int>(TLX_FileBrowserUseScrol::ALL), 2);
    EXPECT_EQ(static_cast<int>(TLX_ActionsStandart::CreateFolder), 7);
}
