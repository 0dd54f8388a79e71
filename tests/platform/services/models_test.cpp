/*
 * Checks where a model file is looked for, in which order, and what the lookup reports when it
 * finds nothing. The places come from state shared by the whole process (data folder, model
 * folder, environment variable), so a test sets them up before it calls FindModelFile. The last
 * tests turn to the human predictor, whose file is chosen from a command-line option first and a
 * stored setting second.
 */
#include "platform/services/models.h"

#include <gtest/gtest.h>

#include "platform/services/paths.h"
#include "platform/services/prefs.h"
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

    // The data folder's models folder exists but lacks this file, so the lookup has to go on to
    // the variable's folder.
    platform::ModelLookup fromEnv = platform::FindModelFile("frontal_cat_face.svm");
    EXPECT_EQ(fromEnv.path, (dir / "env" / "frontal_cat_face.svm").string());

    WriteFile(dir / "data" / "models" / "frontal_cat_face.svm", "y");
    platform::ModelLookup fromData = platform::FindModelFile("frontal_cat_face.svm");
    EXPECT_EQ(fromData.path, (dir / "data" / "models" / "frontal_cat_face.svm").string());
    // The search ends at the first hit: one place listed means the environment folder was not
    // tried.
    EXPECT_EQ(fromData.searched.size(), 1u);
    ::unsetenv("UMBRASCAN_MODELS");
}

TEST(ModelLookup, AbsentModelNamesEveryPlaceLookedIn) {
    TempDir dir;
    platform::SetDataDir(dir / "data");
    platform::ModelLookup lookup = platform::FindModelFile("no_such_model.dat");
    EXPECT_FALSE(lookup.found());
    // An empty list would let the loop below pass without checking anything, so the test stops
    // here.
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
    // Comparing the whole list shows that no other place was tried after the given folder.
    EXPECT_EQ(absent.searched,
              std::vector<std::string>{(dir / "sp_human_face_68_for_mobile.dat").string()});
    // Left set, this folder would stay the only place for later tests in the same process.
    platform::SetModelDir({});
}

TEST(ModelLookup, DebianPackagesServeTheHumanModels) {
    TempDir dir;
    platform::SetDataDir(dir / "data");
    // The new data folder holds no models, so both files must come from elsewhere on the machine.
    EXPECT_TRUE(platform::FindModelFile("haarcascade_frontalface_alt.xml").found());
    EXPECT_TRUE(platform::FindModelFile("sp_human_face_68_for_mobile.dat").found());
}

// The predictor option outlives a test, so it is cleared before the base class tears down its own
// state.
class HumanPredictorChoice : public testing_support::AppStateTest {
  protected:
    void TearDown() override {
        platform::SetPredictorOption("");
        AppStateTest::TearDown();
    }
};

TEST_F(HumanPredictorChoice, TheOptionWinsOverTheSettingAndTheFullModelIsTheDefault) {
    const std::string full = "shape_predictor_68_face_landmarks.dat";
    const std::string compact = "sp_human_face_68_for_mobile.dat";
    struct Case {
        const char* option;
        const char* setting;  // nullptr: no setting stored
        std::string file;
    };
    // Unknown names are passed over: setting "tiny" gives the full model, and option "bogus"
    // leaves the choice to the setting, "compact".
    const Case cases[] = {
        {"", nullptr, full},          {"", "compact", compact},      {"", "full", full},
        {"", "tiny", full},           {"compact", nullptr, compact}, {"full", "compact", full},
        {"compact", "full", compact}, {"bogus", "compact", compact},
    };
    for (const Case& c : cases) {
        // Without a new instance, a row that stores no setting would still see the one from the
        // row before.
        platform::Prefs::ResetInstance();
        if (c.setting)
            platform::Prefs::Instance().SetString(platform::kPredictorSettingKey, c.setting);
        platform::SetPredictorOption(c.option);
        EXPECT_EQ(platform::HumanPredictorFile(), c.file)
            << "option '" << c.option << "', setting " << (c.setting ? c.setting : "none");
    }
}

TEST_F(HumanPredictorChoice, TheCommandLineRefusesAnUnknownName) {
    // As a stored setting "tiny" quietly gives the full model; on the command line it ends the
    // run.
    const auto r = testing_support::RunUmbrascan({"--predictor", "tiny", "info", "x"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unknown predictor 'tiny' (full or compact)"), std::string::npos) << r.err;
}
