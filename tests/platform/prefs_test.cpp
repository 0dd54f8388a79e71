/*
 * Runs the settings store against real files: typed values are set in memory, written as JSON by
 * Save and read back by a second object on the same path. Content that is not a JSON object is
 * moved aside under a new name and the getters give their defaults. A save that fails returns
 * false, explains itself through LastError and leaves what was on disk as it was.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(Prefs, ValuesSurviveSaveAndReload) {
    TempDir dir;
    // The folder "nested" does not exist yet, so Save has to make it.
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
    // -0.4 has no exact binary form. Widened to double, the nearest float shows as
    // -0.4000000059604645, so this catches a value that came back only roughly equal.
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
    // "big" is above the int limit of 2147483647, so GetInt gives the default instead of a cut-off
    // number.
    WriteFile(dir / "s.json", R"({"i": 3, "f": 1.5, "s": "x", "big": 99999999999, "whole": 200})");
    platform::Prefs prefs(dir / "s.json");
    EXPECT_EQ(prefs.GetInt("absent", 11), 11);
    EXPECT_EQ(prefs.GetInt("f", 11), 11);
    EXPECT_EQ(prefs.GetInt("s", 11), 11);
    EXPECT_EQ(prefs.GetInt("big", 11), 11);
    EXPECT_EQ(prefs.GetString("i", "d"), "d");
    EXPECT_EQ(prefs.GetFloat("s", 2.5f), 2.5f);
    // A whole number written by hand is still a float.
    EXPECT_EQ(prefs.GetFloat("whole", 0.0f), 200.0f);
    EXPECT_EQ(prefs.GetInt("i", 0), 3);
}

TEST(Prefs, DamagedFileIsSetAsideWithOneWarning) {
    // An array and a bare string are valid JSON but still count as damaged, because settings need
    // an object. The binary case passes its length, 3, since its leading zero byte would otherwise
    // end the string at once.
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
        EXPECT_EQ(ReadFile(prefs.SetAsidePath()), content);

        // A second damaged file does not replace the first one set aside.
        WriteFile(file, content);
        // The first file was moved away, so its name was free for this one. As ".damaged" is taken
        // by now, the next free name ends in ".2".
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
    // A folder in the way of the temporary file makes the write fail.
    fs::create_directories(fs::path(file.string() + ".tmp-" + std::to_string(::getpid())));
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_NE(prefs.LastError().find("cannot write"), std::string::npos) << prefs.LastError();
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
    // The new value 2 never reached the disk: the write goes to the temporary name first, and it
    // failed there.
    EXPECT_EQ(ReadFile(file), R"({"kept": 1})");
}

TEST(Prefs, SaveIntoAFolderThatCannotBeMadeReportsIt) {
    TempDir dir;
    // A regular file stands where the settings folder should be, so the folder cannot be created.
    WriteFile(dir / "blocker", "a file, not a folder");
    platform::Prefs prefs(dir / "blocker" / "settings.json");
    prefs.SetInt("x", 1);
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_NE(prefs.LastError().find("cannot create folder"), std::string::npos)
        << prefs.LastError();
    EXPECT_EQ(ReadFile(dir / "blocker"), "a file, not a folder");
}
