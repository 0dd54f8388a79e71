/*
 * Runs the settings store against real files, from load through change to Save() and a second
 * load. A file with unusable content is moved aside and the store starts without its values, while
 * a file that cannot be read stays where it is and blocks saving. Failed saves are brought about
 * by a replaced write call, a blocked folder and a full disk, and what was on disk before must
 * survive them. A LogCapture has to exist before the load or save whose messages it counts.
 */
#include "platform/services/prefs.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/services/whole_file.h"
#include "support/TestSupport.h"
#include "support/TmpfsMount.h"

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(Prefs, ValuesSurviveSaveAndReload) {
    TempDir dir;
    // The folder "nested" does not exist yet, so Save() has to create it.
    fs::path file = dir / "nested" / "settings.json";
    {
        platform::Prefs prefs(file);
        prefs.SetInt("count", -7);
        prefs.SetFloat("threshold", -0.4f);
        prefs.SetString("name", "Ünïcode ✓");
        ASSERT_TRUE(prefs.Save()) << prefs.LastError();
    }
    platform::Prefs reloaded(file);
    EXPECT_EQ(reloaded.GetInt("count", 0), -7);
    EXPECT_EQ(reloaded.GetFloat("threshold", 0.0f), -0.4f);
    // -0.4 has no exact float. The nearest one, widened to double, is -0.4000000059604645, so this
    // asks for the very same float back and not a close one.
    EXPECT_EQ(static_cast<double>(reloaded.GetFloat("threshold", 0.0f)), -0.4000000059604645);
    EXPECT_EQ(reloaded.GetString("name", ""), "Ünïcode ✓");
    // Only the settings file is left in the folder: no temporary files.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Prefs, MissingKeysAndOtherTypesGiveTheDefault) {
    TempDir dir;
    WriteFile(dir / "s.json", R"({"i": 3, "f": 1.5, "s": "x", "big": 99999999999, "whole": 200})");
    platform::Prefs prefs(dir / "s.json");
    EXPECT_EQ(prefs.GetInt("absent", 11), 11);
    EXPECT_EQ(prefs.GetInt("f", 11), 11);
    EXPECT_EQ(prefs.GetInt("s", 11), 11);
    // 99999999999 is above the largest 32-bit int, 2147483647; the default comes back, not a
    // cut-off number. Likewise 1.5 above is not rounded to an int.
    EXPECT_EQ(prefs.GetInt("big", 11), 11);
    EXPECT_EQ(prefs.GetString("i", "d"), "d");
    EXPECT_EQ(prefs.GetFloat("s", 2.5f), 2.5f);
    // A whole number written by hand is still a float.
    EXPECT_EQ(prefs.GetFloat("whole", 0.0f), 200.0f);
    EXPECT_EQ(prefs.GetInt("i", 0), 3);
}

TEST(Prefs, DamagedFileIsSetAsideWithOneWarning) {
    // Valid JSON counts as damaged too when its top level is an array or a string, and so does an
    // empty file. The binary entry needs its length of 3 given, because its first byte is a zero
    // that would end a C string.
    const std::vector<std::string> damaged = {"{not json", "[1, 2, 3]", "\"text\"",
                                              std::string("\0\xff\xfe", 3), ""};
    for (const std::string& content : damaged) {
        TempDir dir;
        fs::path file = dir / "settings.json";
        WriteFile(file, content);
        LogCapture log;
        platform::Prefs prefs(file);
        EXPECT_EQ(prefs.GetInt("FaceTracerColor", 1), 1);
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << "content: " << content;
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(prefs.SetAsidePath(), dir / "settings.json.damaged");
        // The file is moved with its bytes unchanged, so its owner can still repair it by hand.
        EXPECT_EQ(ReadFile(prefs.SetAsidePath()), content);

        // A second damaged file does not replace the first one set aside.
        WriteFile(file, content);
        platform::Prefs again(file);
        EXPECT_EQ(again.SetAsidePath(), dir / "settings.json.damaged.2");
        EXPECT_TRUE(fs::exists(dir / "settings.json.damaged"));
    }
}

TEST(Prefs, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    fs::path file = dir / "settings.json";
    WriteFile(file, R"({"kept": 1})");
    platform::Prefs prefs(file);
    prefs.SetInt("kept", 2);
    // Every write of the file fails.
    platform::whole_file_testing::SetWriteCall([](int, const void*, size_t) -> ssize_t {
        // Fails the way the system call does, with -1 and errno set; the text for EIO must then
        // turn up in LastError().
        errno = EIO;
        return -1;
    });
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    // The replaced call holds for the whole process, so it is taken out at once; later saves would
    // fail with it.
    platform::whole_file_testing::SetWriteCall(nullptr);
    EXPECT_NE(prefs.LastError().find("cannot write"), std::string::npos) << prefs.LastError();
    EXPECT_NE(prefs.LastError().find(std::strerror(EIO)), std::string::npos) << prefs.LastError();
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
    // The object in memory now says 2 while the file still says 1.
    EXPECT_EQ(ReadFile(file), R"({"kept": 1})");
}

TEST(Prefs, SaveIntoAFolderThatCannotBeMadeReportsIt) {
    TempDir dir;
    // A plain file where the parent folder should be makes creating that folder fail for every
    // user, root included.
    WriteFile(dir / "blocker", "a file, not a folder");
    platform::Prefs prefs(dir / "blocker" / "settings.json");
    prefs.SetInt("x", 1);
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_NE(prefs.LastError().find("cannot create folder"), std::string::npos)
        << prefs.LastError();
    EXPECT_EQ(ReadFile(dir / "blocker"), "a file, not a folder");
}

namespace {

// `levels` arrays around a number, in a member of a settings object.
std::string Nested(int levels) {
    // Nested(2) gives {"deep": [[1]]}. The object around the arrays is a level as well, so
    // Nested(n) is n + 1 levels deep: kMaxDepth is one too many and kMaxDepth - 1 just fits.
    return R"({"deep": )" + std::string(static_cast<size_t>(levels), '[') + "1" +
           std::string(static_cast<size_t>(levels), ']') + "}";
}

}  // namespace

TEST(Prefs, FilesOverTheLimitsAreSetAside) {
    // The string alone has kMaxFileBytes characters; the key, quotes and braces add 9 bytes, which
    // puts the file just over the limit.
    const std::string big = R"({"s": ")" + std::string(platform::Prefs::kMaxFileBytes, 'a') + "\"}";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"100,000 levels", Nested(100000)},
        {"one level over", Nested(platform::Prefs::kMaxDepth)},
        {"over 1 MB", big},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::path file = dir / "settings.json";
        WriteFile(file, c.content);
        LogCapture log;
        platform::Prefs prefs(file);
        EXPECT_FALSE(prefs.HasKey("deep")) << c.name;
        EXPECT_FALSE(prefs.HasKey("s")) << c.name;
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << c.name;
        EXPECT_EQ(prefs.SetAsidePath(), dir / "settings.json.damaged") << c.name;
        // Comparing sizes keeps a failure message short; comparing contents could print a
        // megabyte.
        EXPECT_EQ(ReadFile(dir / "settings.json.damaged").size(), c.content.size()) << c.name;
        // ReadError() is for files that could not be read; these were refused for their size or
        // depth.
        EXPECT_TRUE(prefs.ReadError().empty()) << c.name;
    }
    // Nesting within the limit, and brackets inside strings, load as they are.
    TempDir dir;
    // Position 1 is just after the opening brace, so "b" comes before "deep". The arrays already
    // use up the depth allowed, so counting even one of the 40 brackets in the string would get
    // the file refused.
    WriteFile(dir / "settings.json", Nested(platform::Prefs::kMaxDepth - 1)
                                         .insert(1, R"("b": ")" + std::string(40, '[') + "\", "));
    platform::Prefs prefs(dir / "settings.json");
    EXPECT_TRUE(prefs.HasKey("deep"));
    EXPECT_TRUE(prefs.HasKey("b"));
}

TEST(Prefs, SavedFileIsIndentedOneLevelWhateverTheNesting) {
    TempDir dir;
    fs::path file = dir / "settings.json";
    const std::string nested = Nested(platform::Prefs::kMaxDepth - 1);
    WriteFile(file, nested);
    {
        platform::Prefs prefs(file);
        prefs.SetInt("count", 3);
        ASSERT_TRUE(prefs.Save()) << prefs.LastError();
    }
    const std::string saved = ReadFile(file);
    std::istringstream lines(saved);
    // With position 0, rfind matches at the start of a line only, so a line fails once three or
    // more spaces lead it.
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("   ", 0), std::string::npos) << line;
    // The 64 bytes leave room for the new member and a few line breaks. Indenting every level
    // would add far more, as the spaces grow with the square of the depth.
    EXPECT_LT(saved.size(), nested.size() + 64);
    platform::Prefs reloaded(file);
    EXPECT_EQ(reloaded.GetInt("count", 0), 3);
    EXPECT_TRUE(reloaded.HasKey("deep"));
}

TEST(Prefs, SaveWritesThroughALinkToItsTarget) {
    TempDir dir;
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "config");
    WriteFile(dir / "dotfiles" / "settings.json", R"({"kept": 1})");
    // The link's relative target is resolved from the config folder, not from the working
    // directory.
    fs::create_symlink("../dotfiles/settings.json", dir / "config" / "settings.json");
    platform::Prefs prefs(dir / "config" / "settings.json");
    EXPECT_EQ(prefs.GetInt("kept", 0), 1);
    prefs.SetInt("kept", 2);
    ASSERT_TRUE(prefs.Save()) << prefs.LastError();
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // the target at 1.
    EXPECT_TRUE(fs::is_symlink(dir / "config" / "settings.json"));
    EXPECT_EQ(platform::Prefs(dir / "dotfiles" / "settings.json").GetInt("kept", 0), 2);
    // One entry means no temporary file stayed beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 1);
}

TEST(Prefs, UnreadableFileIsKeptInPlaceAndNotReplaced) {
    TempDir dir;
    fs::path file = dir / "settings.json";
    // A folder in its place cannot be read, whoever runs the test.
    fs::create_directories(file / "inside");
    LogCapture log;
    platform::Prefs prefs(file);
    // Unlike a damaged file, this one fills ReadError() and leaves SetAsidePath() empty.
    EXPECT_EQ(prefs.ReadError(), std::strerror(EISDIR));
    EXPECT_TRUE(prefs.SetAsidePath().empty());
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("cannot be read"));
    prefs.SetInt("x", 1);
    // What could not be read may still hold the user's settings, so saving is refused before
    // anything is overwritten.
    EXPECT_FALSE(prefs.Save());
    EXPECT_NE(prefs.LastError().find("not replaced"), std::string::npos) << prefs.LastError();
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_FALSE(fs::exists(dir / "settings.json.damaged"));
}

TEST(Prefs, SaveOnAFullDiskKeepsTheOldFileAndSaysWhy) {
    testing_support::TmpfsMount disk(64 * 1024);
    // The test needs a small disk of its own and is skipped where that cannot be mounted.
    SKIP_UNLESS_MOUNTED(disk);
    WriteFile(disk / "settings.json", R"({"kept": 1})");
    // The disk is filled after the old file is written, so just the save runs out of space.
    disk.Fill();
    platform::Prefs prefs(disk / "settings.json");
    // 8192 characters make sure the new content needs space that the full disk no longer has.
    prefs.SetString("long", std::string(8192, 'v'));
    EXPECT_FALSE(prefs.Save());
    EXPECT_NE(prefs.LastError().find(std::strerror(ENOSPC)), std::string::npos)
        << prefs.LastError();
    EXPECT_EQ(ReadFile(disk / "settings.json"), R"({"kept": 1})");
    // The failed save must also remove its unfinished temporary file, which would otherwise go on
    // taking up space.
    for (const auto& entry : fs::directory_iterator(disk.path()))
        EXPECT_FALSE(platform::IsTemporaryName(entry.path().filename().string())) << entry.path();
}
