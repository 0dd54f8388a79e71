/*
 * Exercises settings that live in static fields and are kept in a JSON file in the configuration
 * directory. A test either writes that file or calls SaveOption, then drops the preferences
 * singleton so that the next access reads the disk, and calls init to fill the fields. The fields
 * outlive a single load and init loads just once, so a second load in the same test needs
 * ResetToInitialValues before init. The other tests set fields directly and check the lookups that
 * turn stored indexes into colours, camera sizes, frame rates and thresholds.
 */
#include "settings/UB_Options.h"

#include <gtest/gtest.h>

#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "support/TestSupport.h"

using testing_support::AppStateTest;
using testing_support::WriteFile;

class OptionsTest : public AppStateTest {
  protected:
    // Writes a settings file and makes the store read it as at a new start.
    void StoreFile(const std::string& json) {
        // The directory must exist before the file is written, since a test can get here before
        // anything has been saved.
        std::filesystem::create_directories(platform::ConfigDir());
        WriteFile(platform::ConfigDir() / "settings.json", json);
        // Comes after the write: an instance that had already read the file would go on answering
        // with the old contents.
        platform::Prefs::ResetInstance();
    }
};

TEST_F(OptionsTest, FirstStartWithAnEmptyStoreGivesTheDefaults) {
    UB_Options::init();
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Base_haara);
    EXPECT_EQ(UB_Options::adjust_threshold_Base_haara, 0.0);
    EXPECT_EQ(UB_Options::getFaceColor(), cv::Scalar(0, 255, 0, 255));
    EXPECT_FALSE(UB_Options::isDrawOnlyCountor);
    EXPECT_EQ(UB_Options::getCameraResulutionWidth(), 320);
    EXPECT_EQ(UB_Options::getCameraResulutionHeight(), 240);
    EXPECT_EQ(UB_Options::getCameraFPS(), 15);
    EXPECT_TRUE(UB_Options::isShowNextPrevButtonInImageViewer);
    EXPECT_FALSE(UB_Options::isUseExternalFileManager);
    EXPECT_EQ(UB_Options::AskRateTime, 200.0f);
    EXPECT_EQ(UB_Options::AskRateTimeInter, 600.0f);
    EXPECT_TRUE(UB_Options::extendForehead);
    EXPECT_FALSE(UB_Options::displayFaceRects);
}

TEST_F(OptionsTest, SaveAndLoadRoundTripEveryStoredField) {
    // Values that differ from the first-start ones, such as Cat for Base_haara or 300.5 for 600,
    // show up a field that is not saved or not loaded.
    UB_Options::FaceTracerColor = 5;
    UB_Options::CameraResolution = 1;
    UB_Options::CameraFPS = 2;
    UB_Options::detectorType = DetectorType::Cat;
    UB_Options::isUseExternalFileManager = true;
    UB_Options::isShowNextPrevButtonInImageViewer = false;
    UB_Options::AskRateTimeInter = 300.5f;
    UB_Options::AskRateTime = 12.25f;
    UB_Options::isShowAskNext = true;
    UB_Options::isDrawOnlyCountor = true;
    UB_Options::adjust_threshold_Base_haara = 0.1;
    UB_Options::adjust_threshold_Base_Dlib = -0.4;
    UB_Options::adjust_threshold_Cat = -0.5;
    ASSERT_TRUE(UB_Options::SaveOption());

    // Both copies in memory have to go, the singleton and the static fields. Otherwise the checks
    // below could pass without the file having been read.
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
    UB_Options::init();
    EXPECT_EQ(UB_Options::FaceTracerColor, 5);
    EXPECT_EQ(UB_Options::CameraResolution, 1);
    EXPECT_EQ(UB_Options::CameraFPS, 2);
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Cat);
    EXPECT_TRUE(UB_Options::isUseExternalFileManager);
    EXPECT_FALSE(UB_Options::isShowNextPrevButtonInImageViewer);
    EXPECT_EQ(UB_Options::AskRateTimeInter, 300.5f);
    EXPECT_EQ(UB_Options::AskRateTime, 12.25f);
    EXPECT_TRUE(UB_Options::isShowAskNext);
    EXPECT_TRUE(UB_Options::isDrawOnlyCountor);
    // Thresholds pass through the store as 32-bit floats.
    EXPECT_EQ(UB_Options::adjust_threshold_Base_haara, static_cast<double>(0.1f));
    // Narrowing -0.4 to a float and widening it again gives -0.4000000059604645, so comparing with
    // -0.4 would fail. The -0.5 on the next line has an exact binary form and comes back
    // unchanged.
    EXPECT_EQ(UB_Options::adjust_threshold_Base_Dlib, -0.4000000059604645);
    EXPECT_EQ(UB_Options::adjust_threshold_Cat, -0.5);
}

TEST_F(OptionsTest, InitReadsTheStoreOnlyOnce) {
    StoreFile(R"({"FaceTracerColor": 3})");
    UB_Options::init();
    EXPECT_EQ(UB_Options::FaceTracerColor, 3);
    // The file now holds 4 and the singleton is new, yet the second init leaves 3 in place. The
    // guard is therefore in init itself and not in the store.
    StoreFile(R"({"FaceTracerColor": 4})");
    UB_Options::init();
    EXPECT_EQ(UB_Options::FaceTracerColor, 3);
}

TEST_F(OptionsTest, StoredValuesOutsideTheirRangeReadSafely) {
    // The fields fail in different ways: detector 7 becomes -1, a flag of 2 gives false although
    // it is not zero, colour 9 falls back to green and resolution 5 to 320 wide. CameraFPS 0 is a
    // valid index and gives 30.
    StoreFile(R"({"detectorType": 7, "isDrawOnlyCountor": 2, "isShowNextPrevButtonInImageViewer": 0,
                  "FaceTracerColor": 9, "CameraResolution": 5, "CameraFPS": 0})");
    UB_Options::init();
    EXPECT_EQ(UB_Options::getDetectorTypeValue(), -1);
    EXPECT_FALSE(UB_Options::isDrawOnlyCountor);
    EXPECT_FALSE(UB_Options::isShowNextPrevButtonInImageViewer);
    EXPECT_EQ(UB_Options::getFaceColor(), cv::Scalar(0, 255, 0, 255));
    EXPECT_EQ(UB_Options::getCameraResulutionWidth(), 320);
    EXPECT_EQ(UB_Options::getCameraFPS(), 30);
}

TEST_F(OptionsTest, DetectorTypeSetterIgnoresValuesOutsideTheEnumeration) {
    // Starts from a value other than the default, so a setter that answered bad input by going
    // back to the default would be noticed.
    UB_Options::setDetectorTypeValue(1);
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Base_Dlib);
    for (int bad : {5, -1, 3}) {
        UB_Options::setDetectorTypeValue(bad);
        EXPECT_EQ(UB_Options::detectorType, DetectorType::Base_Dlib) << bad;
    }
    EXPECT_EQ(UB_Options::getDetectorTypeValue(), 1);
}

TEST_F(OptionsTest, CameraGettersFollowTheirTables) {
    // Index 2 has an entry of its own, which is -1. Indexes outside the table, here 3 and -4, give
    // 30, the same as index 0.
    const struct {
        int fps, expectFps;
    } fpsTable[] = {{0, 30}, {1, 15}, {2, -1}, {3, 30}, {-4, 30}};
    for (const auto& row : fpsTable) {
        UB_Options::CameraFPS = row.fps;
        EXPECT_EQ(UB_Options::getCameraFPS(), row.expectFps) << row.fps;
    }
    UB_Options::CameraResolution = 1;
    EXPECT_EQ(UB_Options::getCameraResulutionWidth(), 640);
    EXPECT_EQ(UB_Options::getCameraResulutionHeight(), 480);
}

TEST_F(OptionsTest, AStoredCameraSizeGoesBeforeTheResolutionWhichKeepsItsMeaning) {
    // A well-formed cameraSize decides the size and leaves the index alone: index 0 with
    // "1280x720" gives 1280 by 720 and still reads 0. With "1280 x 720" the spaces spoil the size,
    // so index 1 decides and gives 640 by 480.
    const struct {
        const char* json;
        int width, height, resolution;
    } cases[] = {
        {R"({"CameraResolution": 0})", 320, 240, 0},
        {R"({"CameraResolution": 1})", 640, 480, 1},
        {R"({"CameraResolution": 0, "cameraSize": "1280x720"})", 1280, 720, 0},
        {R"({"CameraResolution": 1, "cameraSize": "1920x1080"})", 1920, 1080, 1},
        // A size that is not one reads as none.
        {R"({"CameraResolution": 1, "cameraSize": "1280 x 720"})", 640, 480, 1},
        {R"({"CameraResolution": 0, "cameraSize": "0x720"})", 320, 240, 0},
        {R"({"CameraResolution": 0, "cameraSize": "1280x"})", 320, 240, 0},
        {R"({"CameraResolution": 0, "cameraSize": "99999x720"})", 320, 240, 0},
        {R"({"CameraResolution": 0, "cameraSize": "1280x720x3"})", 320, 240, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Without this, init would do nothing after the first case and each later one would see
        // the first case's values.
        UB_Options::ResetToInitialValues();
        StoreFile(c.json);
        UB_Options::init();
        EXPECT_EQ(UB_Options::CameraResolution, c.resolution);
        EXPECT_EQ(UB_Options::getCameraResulutionWidth(), c.width);
        EXPECT_EQ(UB_Options::getCameraResulutionHeight(), c.height);
    }
}

TEST_F(OptionsTest, TheCameraSizeAndDeviceRoundTripUnderTheirOwnKeys) {
    UB_Options::CameraResolution = 1;
    UB_Options::CameraSize = UB_Options::formatCameraSize(1280, 720);
    UB_Options::CameraDevice = "/dev/video2";
    ASSERT_TRUE(UB_Options::SaveOption());

    // A separate store opened on the same path shows what reached the disk. The fallbacks "" and
    // -1 differ from the expected values, so a missing key fails the check.
    platform::Prefs stored(platform::ConfigDir() / "settings.json");
    EXPECT_EQ(stored.GetString("cameraSize", ""), "1280x720");
    EXPECT_EQ(stored.GetString("cameraDevice", ""), "/dev/video2");
    EXPECT_EQ(stored.GetInt("CameraResolution", -1), 1);

    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
    // The size is back to 320 before the load, so the 1280 below can come only from the file.
    EXPECT_EQ(UB_Options::getCameraResulutionWidth(), 320);
    UB_Options::init();
    EXPECT_EQ(UB_Options::CameraSize, "1280x720");
    EXPECT_EQ(UB_Options::CameraDevice, "/dev/video2");
    EXPECT_EQ(UB_Options::getCameraResulutionWidth(), 1280);
    EXPECT_EQ(UB_Options::getCameraResulutionHeight(), 720);
}

TEST_F(OptionsTest, ColourTable) {
    const cv::Scalar expected[] = {{255, 0, 0, 255},    {0, 255, 0, 255},   {0, 0, 255, 255},
                                   {0, 255, 255, 255},  {255, 255, 0, 255}, {255, 0, 255, 255},
                                   {255, 128, 128, 255}};
    for (int i = 0; i < 7; ++i) {
        UB_Options::FaceTracerColor = i;
        EXPECT_EQ(UB_Options::getFaceColor(), expected[i]) << i;
    }
    // 7 is the first index past the seven entries and gives the colour of entry 1.
    UB_Options::FaceTracerColor = 7;
    EXPECT_EQ(UB_Options::getFaceColor(), cv::Scalar(0, 255, 0, 255));
}

TEST_F(OptionsTest, ChangedDetectorIsStoredOnlyByTheNextSave) {
    UB_Options::init();
    UB_Options::setDetectorTypeValue(2);
    // A new instance reads the disk, which shows that neither init nor the setter wrote the key.
    platform::Prefs::ResetInstance();
    EXPECT_FALSE(platform::Prefs::Instance().HasKey("detectorType"));
    ASSERT_TRUE(UB_Options::SaveOption());
    platform::Prefs::ResetInstance();
    EXPECT_EQ(platform::Prefs::Instance().GetInt("detectorType", -1), 2);
}

TEST_F(OptionsTest, ThresholdRangesPerDetector) {
    double value = 0, min = 0, max = 0;
    // The call fills value, min and max by reference and returns whether the detector has a range,
    // so the same variables serve each detector in turn. The cast 7 at the end names no enumerator
    // and gives false.
    ASSERT_TRUE(UB_Options::getThresholdRange(DetectorType::Base_Dlib, value, min, max));
    EXPECT_EQ(value, -0.4);
    EXPECT_EQ(min, -0.8);
    EXPECT_EQ(max, -0.3);
    ASSERT_TRUE(UB_Options::getThresholdRange(DetectorType::Cat, value, min, max));
    EXPECT_EQ(value, -0.35);
    EXPECT_EQ(min, -0.6);
    ASSERT_TRUE(UB_Options::getThresholdRange(DetectorType::Base_haara, value, min, max));
    EXPECT_EQ(max, 0.5);
    EXPECT_FALSE(UB_Options::getThresholdRange(static_cast<DetectorType>(7), value, min, max));
}
