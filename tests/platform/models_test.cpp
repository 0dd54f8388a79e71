/*
 * Checks where FindModelFile() looks for a model file, in what order, and what it reports when
 * nothing is found. The data folder, the model folder and the environment variable are
 * process-wide settings, so tests that depend on the data folder point it at a fresh temporary
 * one, and overrides are undone at the end.
 */
#include "platform/models.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/TestSupport.h"

using testing_support::TempDir;
using testing_support::WriteFile;

TEST(ModelLookup, AppDataFolderComesFirstThenTheEnvironmentFolder) {
    TempDir dir;
    platform::SetDataDir(dir / "data");
    std::filesystem::create_directories(dir / "data" / "models");
    std::filesystem::create_directories(dir / "env");
    WriteFile(dir / "env" / "frontal_cat_face.svm", "x");
    ::setenv("UMBRASCAN_MODELS", (dir / "env").c_str(), 1);

    platform::ModelLookup fromEnv = platform::FindModelFile("frontal_cat_face.svm");
    EXPECT_EQ(fromEnv.path, (dir / "env" / "frontal_cat_face.svm").string());

    // Now both folders hold the file, and the data folder must win.
    WriteFile(dir / "data" / "models" / "frontal_cat_face.svm", "y");
    platform::ModelLookup fromData = platform::FindModelFile("frontal_cat_face.svm");
    EXPECT_EQ(fromData.path, (dir / "data" / "models" / "frontal_cat_face.svm").string());
    // The search stops at the first hit, so later places are not listed.
    EXPECT_EQ(fromData.searched.size(), 1u);
    ::unsetenv("UMBRASCAN_MODELS");
}

TEST(ModelLookup, AbsentModelNamesEveryPlaceLookedIn) {
    TempDir dir;
    platform::SetDataDir(dir / "data");
    platform::ModelLookup lookup = platform::FindModelFile("no_such_model.dat");
    EXPECT_FALSE(lookup.found());
    // Places are listed even when their folder does not exist: nothing was created under this data
    // folder.
    ASSERT_GE(lookup.searched.size(), 3u);
    std::string message = lookup.NotFoundMessage("no_such_model.dat");
    EXPECT_NE(message.find("no_such_model.dat not found"), std::string::npos);
    for (const auto& place : lookup.searched)
        EXPECT_NE(message.find(place), std::string::npos) << place;
}

TEST(ModelLookup, AGivenFolderIsTheOnlyPlace) {
    TempDir dir;
    WriteFile(dir / "haarcascade_frontalface_alt.xml", "x");
    platform::SetModelDir(dir.path());
    EXPECT_EQ(platform::FindModelFile("haarcascade_frontalface_alt.xml").path,
              (dir / "haarcascade_frontalface_alt.xml").string());
    platform::ModelLookup absent = platform::FindModelFile("sp_human_face_68_for_mobile.dat");
    EXPECT_FALSE(absent.found());
    EXPECT_EQ(absent.searched,
              std::vector<std::string>{(dir / "sp_human_face_68_for_mobile.dat").string()});
    // An empty path lifts the restriction, which would otherwise hide the usual places from later
    // tests.
    platform::SetModelDir({});
}

TEST(ModelLookup, DebianPackagesServeTheHumanModels) {
    TempDir dir;
    platform::SetDataDir(dir / "data");
    // The temporary data folder is empty, so this passes only where the model files are installed
    // on the machine.
    EXPECT_TRUE(platform::FindModelFile("haarcascade_frontalface_alt.xml").found());
    EXPECT_TRUE(platform::FindModelFile("sp_human_face_68_for_mobile.dat").found());
}
