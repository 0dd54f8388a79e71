// Folder listings on real folders: path normalisation, reserved folders,
// filters, the collation sort, the app-data bound, stepping with
// wrap-around, selection texts, folder operations and the preview loader.
#include "tlx/FileBrowser/model/TLX_Files.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/services/paths.h"
#include "platform/services/user_locale.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/ExifFixture.h"
#include "tlx/FileBrowser/model/IOError.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"

using namespace tlx::FileBrowser;
using testing_support::AppStateTest;
using testing_support::LogCapture;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Sets nothing but the patterns, so what a test lists depends on its filters and the folder alone.
std::shared_ptr<TLX_FilesType> Type(std::vector<std::string> filters) {
    auto type = std::make_shared<TLX_FilesType>();
    type->FileFilters = std::move(filters);
    return type;
}

// Keeps list order, folders and duplicates, so one comparison checks sorting and filtering
// together.
std::vector<std::string> Names(const TLX_Files& files) {
    std::vector<std::string> names;
    for (const auto& f : files.FileList) names.push_back(f->FileName);
    return names;
}

// Fixture for listings of a real folder. `root` lies one level below the temporary folder, which
// leaves room beside it to check that nothing is created outside the shown folder.
class ListingTest : public AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        // Sorting follows the user's collation, so it is fixed to byte order here; otherwise the
        // expected orders would depend on the machine running the tests.
        ASSERT_TRUE(platform::SetUserLocale("C"));
        root = temp_ / "root";
        fs::create_directories(root);
    }
    void TearDown() override {
        // The collation is set outside the fixture and would otherwise stay at "C" for later
        // tests.
        platform::SetUserLocale("");
        AppStateTest::TearDown();
    }
    // A listing whose entries are files and folders in this order ('f' or 'd').
    TLX_Files Made(const std::string& kinds) {
        TLX_Files files(Type({"*.*"}));
        for (size_t i = 0; i < kinds.size(); ++i) {
            auto entry = std::make_shared<TLX_File>();
            // The name is the kind followed by the position, so "fdf" gives f0, d1, f2. The
            // entries exist only in memory, which is enough for stepping and selection.
            entry->FileName = std::string(1, kinds[i]) + std::to_string(i);
            entry->isDir = kinds[i] == 'd';
            files.Add(entry);
        }
        return files;
    }
    fs::path root;
};

}  // namespace

TEST_F(ListingTest, EntriesDescribeFoldersAndFiles) {
    fs::create_directories(root / "sub");
    WriteFile(root / "a.png", "12345");
    auto type = Type({"*.png"});
    TLX_Files files(type);
    EXPECT_EQ(files.getCurPath(), "");
    files.loadDir(root.string());
    ASSERT_EQ(files.Count(), 2);
    const auto& folder = *files.getItem(0);
    EXPECT_TRUE(folder.isDir);
    EXPECT_EQ(folder.FileName, "sub");
    // `path` differs by kind: a folder holds its own full path and has its parent in parentPath,
    // while a file holds the folder it lies in and leaves parentPath empty. Code that needs a
    // file's full name has to join path and FileName.
    EXPECT_EQ(folder.path, (root / "sub").string());
    EXPECT_EQ(folder.parentPath, root.string());
    EXPECT_EQ(folder.sizeFile, 0);
    const auto& file = *files.getItem(1);
    EXPECT_FALSE(file.isDir);
    EXPECT_EQ(file.path, root.string());
    EXPECT_EQ(file.parentPath, "");
    EXPECT_EQ(file.sizeFile, 5);
    EXPECT_EQ(file.type, type);
    // An index outside the list, on either side, gives null rather than an error.
    EXPECT_EQ(files.getItem(2), nullptr);
    EXPECT_EQ(files.getItem(-1), nullptr);
    EXPECT_EQ(files.getIndex((root / "a.png").string()), 1);
    EXPECT_EQ(files.getIndex("/elsewhere/a.png"), 1) << "only the file-name part counts";
    // The comparison is case-sensitive, and -1 means not found.
    EXPECT_EQ(files.getIndex("A.png"), -1);
    EXPECT_EQ(files.getItem(std::string("sub")), files.getItem(0));

    // The listing from a full file name lists its folder.
    TLX_Files byFile(type, (root / "a.png").string());
    EXPECT_EQ(Names(byFile), Names(files));
}

TEST_F(ListingTest, PathsAreNormalisedBeforeLoading) {
    WriteFile(root / "a.png", "x");
    const std::vector<std::string> plain = {"a.png"};
    // A file address keeps its slashes, which name the same folder.
    const std::pair<std::string, std::string> cases[] = {
        {"file://" + root.string(), "//" + root.string()},
        {"file:" + root.string(), root.string()},
        {" \t " + root.string(), root.string()}};
    for (const auto& [given, stored] : cases) {
        TLX_Files files(Type({"*.png"}));
        files.loadDir(given);
        EXPECT_EQ(files.getCurPath(), stored) << given;
        EXPECT_EQ(Names(files), plain) << given;
    }
    TLX_Files files(Type({"*.png"}));
    files.loadDir("/storage/emulated");
    // The parent of the user storage is replaced by user 0's folder. Only the stored path is
    // checked, so the folder need not exist on the test machine.
    EXPECT_EQ(files.getCurPath(), "/storage/emulated/0");
    files.loadDir("/");
    EXPECT_EQ(files.getCurPath(), "/");
    // A missing folder empties the listing; an empty path leaves it alone,
    // folder included (a category without a folder).
    files.loadDir(root.string());
    // Serves as a marker: a load that really runs sets the action back to None, as the missing
    // folder below shows, so a surviving Copy proves that loadDir() left early.
    files.DoActionType = TLX_ActionsStandart::Copy;
    // The last two become empty only after the prefix is removed. " file:" also fixes the order of
    // the steps: blanks go first, or the prefix would not be at the start and "file:" would remain
    // as a path.
    for (const char* empty : {"", "  \t", "file:", " file:"}) {
        files.loadDir(empty);
        EXPECT_EQ(files.getCurPath(), root.string()) << "'" << empty << "'";
        EXPECT_EQ(files.Count(), 1) << "'" << empty << "'";
        EXPECT_EQ(files.DoActionType, TLX_ActionsStandart::Copy) << "'" << empty << "'";
    }
    EXPECT_EQ(files.makeDir("here"), 0);
    EXPECT_TRUE(fs::is_directory(root / "here")) << "a new folder lands in the shown folder";
    fs::remove(root / "here");
    // Clearing the field by hand sends loadCurDir() down the same early way out, so entries and
    // action stay.
    files.curPath.clear();
    files.loadCurDir();
    EXPECT_EQ(files.Count(), 1);
    EXPECT_EQ(files.DoActionType, TLX_ActionsStandart::Copy);
    files.loadDir((root / "missing").string());
    // A missing folder counts as a load that ran: the entries go and the action is reset, without
    // an exception.
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(files.DoActionType, TLX_ActionsStandart::None);
}

TEST_F(ListingTest, ReservedFoldersAreLeftOut) {
    for (const char* name : {"TLX", "tlx", "models", ".hidden"})
        fs::create_directories(root / name);
    TLX_Files files(Type({"*.png"}));
    files.loadDir(root.string());
    // Only the exact name "TLX" is reserved everywhere; "tlx" differs in case and stays. The order
    // is descending by bytes: 't', 'm', '.'.
    EXPECT_EQ(Names(files), (std::vector<std::string>{"tlx", "models", ".hidden"}));

    // In the app data folder the platform's own folders are left out too.
    const fs::path app = platform::DataDir();
    for (const char* name : {"TLX", "models", "photo", "video"}) fs::create_directories(app / name);
    files.loadDir(app.string());
    // "models" is dropped here although the ordinary folder above kept it, so this rule depends on
    // the folder being listed and not on the name alone.
    EXPECT_EQ(Names(files), (std::vector<std::string>{"video", "photo"}));
}

TEST_F(ListingTest, FiltersAreListedInTurnWithWildcards) {
    for (const char* name : {"a.png", "b.jpg", "c.txt", "D.PNG", "x.png.jpg", "README"})
        WriteFile(root / name, "x");
    TLX_Files files(Type({"*.png", "*.jpg"}));
    files.loadDir(root.string());
    // The matches of both patterns are sorted as one list, so a.png comes last even though its
    // pattern is first. A pattern must cover the whole name, which is why x.png.jpg matches only
    // "*.jpg", and case counts, which leaves out D.PNG.
    EXPECT_EQ(Names(files), (std::vector<std::string>{"x.png.jpg", "b.jpg", "a.png"}));

    TLX_Files twice(Type({"*.png", "a*"}));
    twice.loadDir(root.string());
    // Each pattern adds its own matches and nothing removes repeats, so patterns that overlap show
    // a file more than once.
    EXPECT_EQ(Names(twice), (std::vector<std::string>{"a.png", "a.png"}))
        << "a file matching two patterns is listed twice";

    TLX_Files all(Type({"*.*"}));
    all.loadDir(root.string());
    EXPECT_EQ(all.Count(), 6) << "*.* takes names without a dot too";
    TLX_Files single(Type({"?.txt"}));
    single.loadDir(root.string());
    // '?' stands for exactly one character, so "?.txt" finds c.txt.
    EXPECT_EQ(Names(single), std::vector<std::string>{"c.txt"});
}

TEST_F(ListingTest, FoldersFirstThenNewestSavedMediaFirst) {
    for (const char* name :
         {"Umbrascan_2024_03_02_10_00_00_0000.png", "Umbrascan_2024_03_03_09_00_00_0000.png"})
        WriteFile(root / name, "x");
    fs::create_directories(root / "zz_album");
    fs::create_directories(root / "aa_album");
    TLX_Files files(Type({"*.png"}));
    files.loadDir(root.string());
    // Newest first is simply descending name order: the date runs from year to smaller units with
    // leading zeros, so 03_03 at 09:00 sorts before 03_02 at 10:00. Changing that name format
    // would change the order shown. Folders form a group of their own ahead of the files, also
    // descending.
    EXPECT_EQ(Names(files), (std::vector<std::string>{"zz_album", "aa_album",
                                                      "Umbrascan_2024_03_03_09_00_00_0000.png",
                                                      "Umbrascan_2024_03_02_10_00_00_0000.png"}));
}

TEST_F(ListingTest, SortFollowsTheUserCollationNotTheBytes) {
    for (const char* name : {"apple.png", "Banana.png", "cherry.png"}) WriteFile(root / name, "x");
    TLX_Files files(Type({"*.png"}));
    files.loadDir(root.string());
    // Descending by bytes: 'c' is 0x63, 'a' is 0x61 and 'B' is 0x42, so the capital lands last.
    EXPECT_EQ(Names(files), (std::vector<std::string>{"cherry.png", "apple.png", "Banana.png"}))
        << "the C locale compares bytes";
    // The skip ends the test here, but the byte-order check above has already run.
    if (!platform::SetUserLocale("en_US.UTF-8"))
        GTEST_SKIP() << "en_US.UTF-8 is not installed (scripts/setup generates it)";
    files.loadCurDir();
    EXPECT_EQ(Names(files), (std::vector<std::string>{"cherry.png", "Banana.png", "apple.png"}));

    // Accents, case, blanks, punctuation and digits: every neighbour pair is
    // in descending order by the collation's own comparison.
    for (const char* name : {"\xC3\x89"
                             "clair.png",
                             "eclair.png", "Eclair.png",
                             "\xC3\xA9"
                             "clair2.png",
                             "a-b.png", "ab.png", "a b.png", "Z.png", "z10.png", "z9.png",
                             "\xC3\xB6l.png", "ol.png", "Umbrascan_2024_03_02.png"})
        WriteFile(root / name, "x");
    files.loadCurDir();
    // The three files from the start plus the thirteen just written.
    ASSERT_EQ(files.Count(), 16);
    // Comparing neighbours avoids writing down an order that may differ between versions of the
    // locale data. Equal is allowed, because a collation may rank two different names the same.
    for (int i = 1; i < files.Count(); ++i)
        EXPECT_GE(
            platform::CollateCompare(files.getItem(i - 1)->FileName, files.getItem(i)->FileName), 0)
            << files.getItem(i - 1)->FileName << " before " << files.getItem(i)->FileName;
}

TEST_F(ListingTest, UpwardNavigationStopsAtTheAppDataFolderLength) {
    const fs::path app = platform::DataDir();
    fs::create_directories(app / "photo" / "trip");
    TLX_Files files(Type({"*.png"}));
    files.loadDir((app / "photo" / "trip").string());
    // The short path is what remains after the app data folder's part is cut off; when nothing
    // remains it is "/", as the checks below show.
    EXPECT_EQ(files.getCurPathShort(), "/photo/trip");
    EXPECT_EQ(files.getParentPath(), (app / "photo").string());
    files.loadParentDir();
    EXPECT_EQ(files.getCurPath(), (app / "photo").string());
    EXPECT_EQ(Names(files), std::vector<std::string>{"trip"});
    files.loadParentDir();
    EXPECT_EQ(files.getCurPath(), app.string());
    EXPECT_EQ(files.getCurPathShort(), "/");
    files.loadParentDir();
    // At the boundary the parent path is the folder itself, so the call loads the same folder
    // again instead of climbing out.
    EXPECT_EQ(files.getCurPath(), app.string()) << "going up from the app data folder does nothing";

    // Any folder whose path is not longer than the app data folder's.
    files.loadDir(temp_.path().string());
    // The temporary folder is not below the app data folder, yet it is treated as a top too,
    // because only the lengths are compared.
    EXPECT_EQ(files.getParentPath(), temp_.path().string());
    EXPECT_EQ(files.getCurPathShort(), "/");
}

TEST_F(ListingTest, NextAndPreviousWrapAroundAndSkipTheOtherKind) {
    TLX_Files files = Made("fdf");
    struct Case {
        int from;
        bool next;
        int expected;
    } cases[] = {{0, true, 2},  {2, true, 0},   {-1, true, 0}, {1, true, 2}, {0, false, 2},
                 {2, false, 0}, {-1, false, 2}, {1, false, 0}, {7, true, 0}, {7, false, 2}};
    // In "fdf" the files are at 0 and 2. The start need not be a file or even a valid position: -1
    // and 7 both lead to 0 going forward and to 2 going back. `index` starts at -5, a value no
    // case expects, so a call that fails to write it is noticed.
    for (const auto& c : cases) {
        int index = -5;
        auto entry = c.next ? files.getNextItem(c.from, false, index)
                            : files.getPrevItem(c.from, false, index);
        EXPECT_EQ(index, c.expected) << c.from << (c.next ? " next" : " prev");
        EXPECT_EQ(entry, files.getItem(c.expected));
    }
    // A single file at position 0, folders elsewhere.
    TLX_Files single = Made("fdd");
    int at = 5;
    // The second argument chooses the kind, false for files and true for folders. The only file is
    // the starting entry itself, so the search finds nothing and reports -1 through `at`.
    EXPECT_EQ(single.getNextItem(0, false, at), nullptr);
    EXPECT_EQ(at, -1);
    // From -1 no entry is the starting one, so the same single file can now be found.
    EXPECT_EQ(single.getNextItem(-1, false, at), single.getItem(0));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(single.getNextItem(0, true, at), single.getItem(1));
    EXPECT_EQ(at, 1);
    TLX_Files lonely = Made("dfd");
    int index = 0;
    EXPECT_EQ(lonely.getNextItem(1, false, index), nullptr) << "never the entry itself";
    EXPECT_EQ(index, -1);
    EXPECT_EQ(lonely.getPrevItem(1, false, index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(lonely.getNextItem(1, true, index), lonely.getItem(2));
    TLX_Files empty = Made("");
    EXPECT_EQ(empty.getNextItem(-1, false, index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(ListingTest, SelectionKindAndTexts) {
    TLX_Files files = Made("fdfd");
    EXPECT_EQ(files.getSeletType(), TLX_FileSelectType::None);
    EXPECT_EQ(files.getItemFirstSelect(), nullptr);
    EXPECT_EQ(files.getTextFullSeletList(), "");
    files.getItem(1)->isSelect = true;
    files.getItem(3)->isSelect = true;
    // Entries 1 and 3 are both folders; adding file 2 then makes the kind mixed.
    EXPECT_EQ(files.getSeletType(), TLX_FileSelectType::Dir);
    files.getItem(2)->isSelect = true;
    EXPECT_EQ(files.getSeletType(), TLX_FileSelectType::FileAndDir);
    EXPECT_EQ(files.getSelectCount(), 3);
    EXPECT_EQ(files.getItemFirstSelect(), files.getItem(1));
    // The text follows list order and not the order of selecting, since f2 was marked last but
    // stands in the middle.
    EXPECT_EQ(files.getTextFullSeletList(), "d1, f2, d3");
    files.SetSelectAll(false);
    files.getItem(0)->isSelect = true;
    EXPECT_EQ(files.getSeletType(), TLX_FileSelectType::File);

    // AddSelect shares the selected objects.
    files.SetSelectAll(true);
    files.getItem(1)->isSelect = false;
    TLX_Files picked(files.type);
    picked.AddSelect(files);
    // Entry 1 is left out, so positions 0, 1 and 2 of `picked` are entries 0, 2 and 3 of `files`.
    // As the objects are shared, a change to a mark or name through one list shows in the other.
    ASSERT_EQ(picked.Count(), 3);
    EXPECT_EQ(picked.getItem(0), files.getItem(0));
    EXPECT_EQ(picked.getItem(2), files.getItem(3));
    EXPECT_TRUE(picked.getItem(1)->isSelect);

    // 64 characters show whole; 65 are cut to 64 and " ...".
    TLX_Files names(files.type);
    auto add = [&](const std::string& name) {
        auto e = std::make_shared<TLX_File>();
        e->FileName = name;
        e->isSelect = true;
        names.Add(e);
    };
    add(std::string(30, 'a'));
    add(std::string(32, 'b'));  // 30 + 2 + 32 = 64
    EXPECT_EQ(names.getTextShortSeletList(), names.getTextFullSeletList());
    // The text is now 65 characters long. The cut drops the new "c", and the " ..." is added on
    // top of the 64 that stay, so the result has 68.
    names.getItem(1)->FileName += "c";
    EXPECT_EQ(names.getTextShortSeletList(),
              std::string(30, 'a') + ", " + std::string(32, 'b') + " ...");
    // Characters, not bytes: a cut never splits one.
    names.Clear();
    std::string umlauts;
    for (int i = 0; i < 70; ++i) umlauts += "\xC3\xA4";
    add(umlauts);
    // Each of the 70 letters takes two bytes, so the 64 that are kept make 128 bytes. Counting
    // bytes instead would cut after 32 letters.
    EXPECT_EQ(names.getTextShortSeletList(), umlauts.substr(0, 128) + " ...");
}

TEST_F(ListingTest, FolderOperations) {
    TLX_Files files(Type({"*.*"}));
    files.loadDir(root.string());
    EXPECT_EQ(files.makeDir("new"), 0);
    EXPECT_EQ(files.makeDir("new"), 0) << "an existing folder is fine";
    EXPECT_EQ(files.makeDir("deep/er"), 0);
    EXPECT_TRUE(fs::is_directory(root / "deep" / "er"));
    // Single dots and a trailing slash are harmless parts of a name; the folder made is deep/er2.
    EXPECT_EQ(files.makeDir("./deep/./er2/"), 0);
    EXPECT_TRUE(fs::is_directory(root / "deep" / "er2"));
    // Names the file system cannot take at all.
    for (const std::string& bad : {std::string(), std::string("a\0b", 3)})
        EXPECT_EQ(files.makeDir(bad), -1) << bad;
    // Names that would leave the shown folder are argument errors.
    const fs::path outside = temp_ / "out";
    // What matters is where the path ends up, not whether it contains "..": "deep/.." only leads
    // back to the shown folder and is refused as well. Absolute paths are refused too, and so is
    // one with two leading slashes.
    for (const std::string& bad :
         {std::string(".."), std::string("../out"), outside.string(), std::string("x/../../out"),
          std::string("deep/.."), std::string("//out")})
        EXPECT_THROW(files.makeDir(bad), std::invalid_argument) << bad;
    EXPECT_FALSE(fs::exists(outside));
    // The refusal comes before anything is created, so not even the first part of "x/../../out" is
    // left behind.
    EXPECT_FALSE(fs::exists(root / "x"));
    WriteFile(root / "plain", "x");
    // An existing folder is fine, but a file in the way is an error, so success means that a
    // folder of that name is there.
    EXPECT_THROW(files.makeDir("plain"), tlx::IOError);

    // The static form takes the parent folder as an argument and needs no listing. Making the same
    // folder twice is accepted here as well.
    TLX_Files::makeDir(root.string(), "made");
    TLX_Files::makeDir(root.string(), "made");
    EXPECT_TRUE(fs::is_directory(root / "made"));
    EXPECT_THROW(TLX_Files::makeDir(root.string(), "plain"), tlx::IOError);

    WriteFile(root / "new" / "inside", "x");
    // deleteDir() removes empty folders only. It throws and leaves the contents alone otherwise,
    // so a caller has to empty the folder first.
    EXPECT_THROW(TLX_Files::deleteDir((root / "new").string()), tlx::IOError);
    EXPECT_TRUE(fs::exists(root / "new" / "inside"));
    TLX_Files::deleteDir((root / "made").string());
    EXPECT_FALSE(fs::exists(root / "made"));
    EXPECT_THROW(TLX_Files::deleteDir((root / "made").string()), tlx::IOError);

    TLX_File victim;
    // Filled the way a listing fills a file entry, with the containing folder in `path` and the
    // name apart; Delete() joins the two.
    victim.path = (root / "new").string();
    victim.FileName = "inside";
    TLX_Files::Delete(victim);
    EXPECT_FALSE(fs::exists(root / "new" / "inside"));
    EXPECT_THROW(TLX_Files::Delete(victim), tlx::IOError);
}

// The preview loader as the engine runs it: one step per frame in a scene.
class PreviewLoaderTest : public ListingTest {
  protected:
    void SetUp() override {
        ListingTest::SetUp();
        platform::WindowConfig config;
        std::string error;
        ASSERT_TRUE(
            platform::Engine::Create(std::make_unique<platform::HeadlessBackend>(), config, error))
            << error;
        // The scene builds nothing, so the only work in its frames is the jobs that the tests
        // start.
        platform::Engine::Get().RegisterScene("Browser", [](platform::Scene&) {});
        platform::Engine::Get().LoadScene("Browser");
    }
    void TearDown() override {
        // The engine is taken down before the application state it was created on top of, the
        // reverse of SetUp().
        platform::Engine::Destroy();
        ListingTest::TearDown();
    }
    // Runs frames until `done` or a generous limit; the number of frames run.
    template <typename Done>
    int RunUntil(Done done) {
        // The limit is in real time, so a loader that hangs ends the loop instead of blocking the
        // run. The loop does not say which of the two ended it, so callers check their condition
        // again afterwards.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int frames = 0;
        while (!done() && std::chrono::steady_clock::now() < limit) {
            platform::Engine::Get().RunFrame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(PreviewLoaderTest, MakesEveryPreviewAndPassesABadEntry) {
    testing_support::ExifTags tags;
    tags.orientation = 8;
    testing_support::WritePictureWithExif(root / "c_good.jpg", tags, 640, 480);
    WriteFile(root / "b_bad.png", "this is no picture");
    WriteFile(root / "a_notes.txt", "text");
    fs::create_directories(root / "folder");
    // Held by a shared pointer because the loader job walks only a listing that is owned that way.
    auto files = std::make_shared<TLX_Files>(Type({"*.*"}));
    files->loadDir(root.string());
    ASSERT_EQ(Names(*files),
              (std::vector<std::string>{"folder", "c_good.jpg", "b_bad.png", "a_notes.txt"}));

    LogCapture log;
    platform::Scene& scene = *platform::Engine::Get().ActiveScene();
    scene.StartJob(files->loadIcons());
    platform::Engine::Get().RunFrame();
    EXPECT_TRUE(files->isStartLoadIcons);
    EXPECT_FALSE(files->isEndLoadIcons);
    EXPECT_FALSE(files->getItem(0)->isLoadIcon) << "one step per frame";
    // Counting starts after the single frame run by hand above, so that one is not included.
    const int frames = RunUntil([&] { return files->isEndLoadIcons; });
    ASSERT_TRUE(files->isEndLoadIcons);
    EXPECT_GE(frames, 6) << "at least a frame per entry and per camera-data read";
    EXPECT_FALSE(files->isStartLoadIcons);
    EXPECT_EQ(scene.jobCount(), 0u) << "the job ends";
    // isLoadIcon means the entry has been dealt with, not that it has a picture: the folder, the
    // text file and the broken picture are marked as well. Without the mark they would come up as
    // the next entry again and the job would not end.
    for (const auto& entry : files->FileList) EXPECT_TRUE(entry->isLoadIcon) << entry->FileName;

    auto good = files->getItem(1);
    ASSERT_FALSE(good->PreviewIcon().empty());
    // Previews are 128 high with the width in proportion, rounded down: 640 * 128 / 480 = 170. The
    // orientation is kept as an angle beside the picture and does not swap its sides.
    EXPECT_EQ(good->PreviewIcon().texture->width(), 170);
    EXPECT_EQ(good->getImageOrientation(), 270) << "camera data read on the way";
    EXPECT_TRUE(files->getItem(2)->PreviewIcon().empty());
    EXPECT_TRUE(files->getItem(3)->PreviewIcon().empty());
    const std::string badAddress = "file://" + (root / "b_bad.png").string();
    EXPECT_TRUE(log.Contains("error request [" + badAddress + ", ")) << "the bad picture is logged";
    // Just the broken picture warns; the folder and the text file are passed over silently.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
    EXPECT_EQ(files->getNextNoLoadIcon(), nullptr);
    EXPECT_FALSE(files->isLoadIconInProgress());
}

TEST_F(PreviewLoaderTest, EveryNameGetsItsOwnPreview) {
    // Characters that mean something in an address are plain characters of
    // a file name; each picture has its own width, so a preview made from
    // the wrong file shows. "100%25.png" would decode to "100%.png" and
    // "x\\y.png" would turn into the picture inside the folder "x".
    const std::pair<std::string, int> pictures[] = {
        {"plain.png", 100}, {"hash#1.png", 150}, {"what?.png", 200}, {"100%25.png", 250},
        {"100%.png", 300},  {"x\\y.png", 350},   {"a b.png", 450}};
    for (const auto& [name, width] : pictures)
        testing_support::WritePictureWithExif(root / name, {}, width, 100);
    fs::create_directories(root / "x");
    testing_support::WritePictureWithExif(root / "x" / "y.png", {}, 400, 100);
    auto files = std::make_shared<TLX_Files>(Type({"*.png"}));
    files->loadDir(root.string());
    // Seven pictures and the folder "x"; the y.png inside it belongs to another listing.
    ASSERT_EQ(files->Count(), 8);

    LogCapture log;
    platform::Engine::Get().ActiveScene()->StartJob(files->loadIcons());
    RunUntil([&] { return files->isEndLoadIcons; });
    ASSERT_TRUE(files->isEndLoadIcons);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
    for (const auto& [name, width] : pictures) {
        auto entry = files->getItem(name);
        ASSERT_NE(entry, nullptr) << name;
        const auto icon = entry->PreviewIcon();
        ASSERT_FALSE(icon.empty()) << name;
        // All pictures are 100 high, so the width identifies the source: "x\\y.png" must give 350
        // * 128 / 100 = 448, while the picture inside the folder would give 512.
        EXPECT_EQ(icon.texture->width(), width * 128 / 100) << name;
    }
}

TEST_F(PreviewLoaderTest, ALargePhotoGetsTheSamePreviewAsFromItsFile) {
    // The loader has the picture scaled down before it reaches the frame;
    // the preview is the one that loadIcon() makes from the whole picture.
    const std::pair<int, int> sizes[] = {{1000, 750}, {601, 1203}, {333, 333}, {100, 60}};
    // Besides a plain reduction, the sizes cover odd sides, a square and a picture lower than 128,
    // which has to be enlarged.
    for (const auto& [w, h] : sizes)
        testing_support::WritePictureWithExif(
            root / (std::to_string(w) + "x" + std::to_string(h) + ".jpg"), {}, w, h);
    auto files = std::make_shared<TLX_Files>(Type({"*.jpg"}));
    files->loadDir(root.string());
    platform::Engine::Get().ActiveScene()->StartJob(files->loadIcons());
    RunUntil([&] { return files->isEndLoadIcons; });
    ASSERT_TRUE(files->isEndLoadIcons);
    for (const auto& entry : files->FileList) {
        // A fresh entry with only its location set, so nothing the job has already loaded can find
        // its way into the comparison.
        TLX_File direct;
        direct.path = entry->path;
        direct.FileName = entry->FileName;
        direct.loadIcon();
        const auto byJob = entry->PreviewIcon(), byFile = direct.PreviewIcon();
        ASSERT_FALSE(byJob.empty()) << entry->FileName;
        ASSERT_FALSE(byFile.empty()) << entry->FileName;
        EXPECT_EQ(byJob.texture->width(), byFile.texture->width()) << entry->FileName;
        EXPECT_EQ(byJob.texture->height(), byFile.texture->height()) << entry->FileName;
        // Equal sizes are not enough: every pixel must match, so scaling in the loader has to give
        // the same result as scaling in loadIcon().
        EXPECT_TRUE(byJob.texture->pixels() == byFile.texture->pixels()) << entry->FileName;
    }
}

TEST_F(PreviewLoaderTest, AReloadWhileTheLoaderRunsGoesOnOverTheNewEntries) {
    for (int i = 0; i < 4; ++i)
        testing_support::WritePictureWithExif(root / ("p" + std::to_string(i) + ".jpg"), {},
                                              200 + 50 * i, 100);
    auto files = std::make_shared<TLX_Files>(Type({"*.jpg"}));
    files->loadDir(root.string());
    platform::Scene& scene = *platform::Engine::Get().ActiveScene();
    scene.StartJob(files->loadIcons());
    // Three frames are too few for four pictures, which the next check confirms, so the reload
    // really falls in the middle of the job.
    for (int i = 0; i < 3; ++i) platform::Engine::Get().RunFrame();
    ASSERT_FALSE(files->isEndLoadIcons);

    // The folder changes and is listed again; the screen starts a second
    // job for the reload while the first one still runs.
    fs::remove(root / "p0.jpg");
    testing_support::WritePictureWithExif(root / "p9.jpg", {}, 600, 100);
    // Holding the old entry keeps its memory in use, so no new entry can get the same address and
    // the later comparison is meaningful.
    const auto oldFirst = files->getItem(0);
    files->loadCurDir();
    ASSERT_EQ(files->Count(), 4);
    EXPECT_FALSE(files->isStartLoadIcons) << "the reload clears the loader marks";
    scene.StartJob(files->loadIcons());
    // Waits for the job count and not for isEndLoadIcons, since one job could set that mark while
    // the other is still running.
    RunUntil([&] { return scene.jobCount() == 0; });
    ASSERT_EQ(scene.jobCount(), 0u) << "both jobs end";
    EXPECT_TRUE(files->isEndLoadIcons);
    EXPECT_FALSE(files->isStartLoadIcons);
    for (const auto& entry : files->FileList) {
        EXPECT_NE(entry, oldFirst);
        ASSERT_TRUE(entry->isLoadIcon) << entry->FileName;
        const auto icon = entry->PreviewIcon();
        ASSERT_FALSE(icon.empty()) << entry->FileName;
        // The digit in the name gives back the width used when writing: p2.jpg is 200 + 50 * 2 =
        // 300 wide, so its preview is 300 * 128 / 100 = 384.
        const int width = entry->FileName == "p9.jpg" ? 600 : 200 + 50 * (entry->FileName[1] - '0');
        EXPECT_EQ(icon.texture->width(), width * 128 / 100) << entry->FileName;
    }
}

TEST_F(PreviewLoaderTest, TheJobEndsWithItsListingOrItsScene) {
    WriteFile(root / "a.txt", "x");
    auto files = std::make_shared<TLX_Files>(Type({"*.*"}));
    files->loadDir(root.string());
    platform::Scene& scene = *platform::Engine::Get().ActiveScene();
    scene.StartJob(files->loadIcons());
    platform::Engine::Get().RunFrame();
    // Drops the test's only pointer while the job is under way. The job must not rely on the
    // listing staying alive, and its next step has to end it.
    files.reset();
    platform::Engine::Get().RunFrame();
    EXPECT_EQ(scene.jobCount(), 0u);

    // Not held by a shared pointer: nothing to walk.
    TLX_Files local(Type({"*.*"}));
    auto job = local.loadIcons();
    // A false result from Step() means the job is finished, here on its very first step.
    EXPECT_FALSE(job->Step());
}

TEST_F(ListingTest, OpenCvPreviewsAndProgress) {
    testing_support::WritePictureWithExif(root / "p.png", {}, 80, 40);
    TLX_Files files(Type({"*.png"}));
    files.loadDir(root.string());
    auto entry = files.getNextNoLoadIcon();
    ASSERT_NE(entry, nullptr);
    // Set by hand to look like a load under way: the entry then counts as in progress and is not
    // handed out a second time.
    entry->isStartLoadIcon = true;
    EXPECT_TRUE(files.isLoadIconInProgress());
    EXPECT_EQ(files.getNextNoLoadIcon(), nullptr);
    entry->isStartLoadIcon = false;
    // Works directly on one entry, without an engine, scene or job, and leaves its result in
    // PreviewIconMat.
    TLX_Files::LoadIcons(*entry);
    EXPECT_FALSE(files.isLoadIconInProgress());
    // cv::Size is width, then height. The 80 by 40 picture is enlarged to the preview height of
    // 128, which makes it 80 * 128 / 40 = 256 wide.
    EXPECT_EQ(entry->PreviewIconMat.size(), cv::Size(256, 128));
}
