/*
 * Runs face detectors over whole sample pictures and checks what a caller sees afterwards: the raw
 * and tracked rectangles, the face points, the log and the pixels drawn into the frame. The tests
 * set global options first, then build a detector through the fixture, which reads those options
 * into its settings, and then call Detect. Detect draws into the frame it is given, so tests that
 * look at pixels keep a clone to compare with. Other tests cover how long a lost face lingers,
 * frames and models that cannot be used, release, and preloading.
 */
#include "detection/UB_FaceDetector.h"

#include "detection/FaceScan.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/services/models.h"
#include "platform/services/paths.h"
#include "support/TestSupport.h"

using testing_support::LoadRgba;
using testing_support::LogCapture;
using testing_support::TestData;
using testing_support::WriteFile;

namespace {

class FaceDetectorTest : public testing_support::AppStateTest {
  protected:
    // A detector of `type` set up for `frame`'s size, as a scanning screen does it.
    std::unique_ptr<UB_FaceDetector> Make(DetectorType type, const cv::Mat& frame) {
        // The type travels through the global option because DetectorSettingsFromOptions is passed
        // only the still-picture flag, here false for a live frame. Thresholds, colours and the
        // like must therefore be set before Make is called.
        UB_Options::detectorType = type;
        return MakeFaceDetector(frame.rows, frame.cols, DetectorSettingsFromOptions(false));
    }
};

}  // namespace

TEST(HaarMinFaceSize, FifteenPercentOfTheWidthCappedAt128) {
    // 15 % of 640 is 96, while 15 % of 1280 would be 192 and is cut to 128. The 100-pixel row
    // gives 15, so no lower limit applies at that width.
    const std::pair<int, int> table[] = {{320, 48}, {640, 96}, {1280, 128}, {1920, 128}, {100, 15}};
    for (const auto& [cols, size] : table)
        EXPECT_EQ(UB_FaceDetector::HaarMinFaceSize(cols, UB_Options::minFaceDetectSize), size)
            << cols;
}

TEST_F(FaceDetectorTest, BothHumanDetectorsMarkTheOneFaceInPlace) {
    // At the stored default of -0.4 dlib also takes the round mission patch on
    // the suit for a face (it scores between -0.3 and 0); at 0 only the face is left.
    UB_Options::adjust_threshold_Base_Dlib = 0.0;
    for (DetectorType type : {DetectorType::Base_haara, DetectorType::Base_Dlib}) {
        // Loaded afresh for each type, since the marks of the previous pass would otherwise still
        // be in the picture.
        cv::Mat frame = LoadRgba("astronaut.png");
        cv::Mat original = frame.clone();
        auto detector = Make(type, frame);
        ASSERT_TRUE(detector->hasFaceFinder());
        cv::Mat result = detector->Detect(frame);
        EXPECT_EQ(result.data, frame.data) << "the same Mat comes back";
        ASSERT_EQ(detector->trackedRects.size(), 1u) << static_cast<int>(type);
        ASSERT_EQ(detector->facePoints.size(), 1u);
        EXPECT_EQ(detector->facePoints[0].size(), 73u);
        // The face of the portrait is around (220, 130); its marks are drawn there.
        const TrackedRect& face = detector->trackedRects[0];
        EXPECT_TRUE(face.contains({220, 130})) << face;
        EXPECT_GT(cv::norm(frame(face), original(face), cv::NORM_L1), 0.0);
        // This corner lies well away from the face, so a difference of exactly 0 shows that no
        // marks strayed there.
        EXPECT_EQ(cv::norm(frame(cv::Rect(0, 400, 100, 100)), original(cv::Rect(0, 400, 100, 100)),
                           cv::NORM_L1),
                  0.0);
    }
}

TEST_F(FaceDetectorTest, PictureWithoutFaceComesBackUnchanged) {
    for (DetectorType type : {DetectorType::Base_haara, DetectorType::Base_Dlib}) {
        cv::Mat frame = LoadRgba("coffee.png");
        cv::Mat original = frame.clone();
        auto detector = Make(type, frame);
        detector->Detect(frame);
        EXPECT_TRUE(detector->trackedRects.empty());
        EXPECT_EQ(cv::norm(frame, original, cv::NORM_L1), 0.0);
    }
}

TEST_F(FaceDetectorTest, LostFaceStaysDrawnForSixFramesThenGoes) {
    cv::Mat face = LoadRgba("astronaut.png");
    // The blank frame has the portrait's size and type because a detector refuses frames that
    // differ from what it was made for.
    cv::Mat empty(face.size(), CV_8UC4, cv::Scalar(128, 128, 128, 255));
    auto detector = Make(DetectorType::Base_haara, face);
    cv::Mat frame;
    for (int i = 0; i < 8; ++i) {
        // Detect leaves its marks in the frame, so the pixels are restored before each pass. The
        // count staying at 1 shows that the repeated face is matched to the existing track and not
        // added again.
        face.copyTo(frame);
        detector->Detect(frame);
        ASSERT_EQ(detector->trackedRects.size(), 1u) << i;
    }
    // Copied out, because trackedRects is looked at again after each further Detect. During the
    // misses the rectangle must stay exactly here.
    const cv::Rect last = detector->trackedRects[0];
    for (int missed = 1; missed <= 6; ++missed) {
        empty.copyTo(frame);
        detector->Detect(frame);
        ASSERT_EQ(detector->trackedRects.size(), 1u) << "missed frame " << missed;
        EXPECT_EQ(static_cast<cv::Rect>(detector->trackedRects[0]), last);
        EXPECT_GT(cv::norm(frame, empty, cv::NORM_L1), 0.0) << "still drawn";
    }
    // The sixth miss already marks the track DELETED, yet it was still listed and drawn in that
    // frame. Only the seventh Detect without a face drops it.
    EXPECT_EQ(detector->trackedRects[0].state, TrackedState::DELETED);
    empty.copyTo(frame);
    detector->Detect(frame);
    EXPECT_TRUE(detector->trackedRects.empty());
    EXPECT_EQ(cv::norm(frame, empty, cv::NORM_L1), 0.0);
}

TEST_F(FaceDetectorTest, LowerDlibThresholdFindsAtLeastTheSameFaces) {
    std::vector<cv::Mat> frames{LoadRgba("astronaut.png")};
    cv::VideoCapture clip(TestData("astronaut_320x240.avi").string());
    cv::Mat bgr;
    // The read sits in the loop condition, so skipped frames are decoded too and i stays the true
    // frame number.
    for (int i = 0; clip.read(bgr); ++i) {
        if (i % 15 != 0)
            continue;
        // Declared inside the loop so that each stored Mat owns its pixels. Copying a cv::Mat
        // shares its buffer, and one Mat reused here would leave every entry showing the last
        // frame converted.
        cv::Mat rgba;
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        frames.push_back(rgba);
    }
    // The portrait plus at least five clip frames (0, 15, 30, 45 and 60), which takes a clip of 61
    // frames or more.
    ASSERT_GE(frames.size(), 6u);
    auto countFaces = [&](double threshold) {
        UB_Options::adjust_threshold_Base_Dlib = threshold;
        size_t total = 0;
        for (const cv::Mat& source : frames) {
            // The clone keeps the marks of the first count out of the pictures used for the
            // second.
            cv::Mat frame = source.clone();
            // A new detector for each picture, as the sizes differ and no track may carry over.
            // The raw detectedRects are counted, so tracking has no part in the total.
            auto detector = Make(DetectorType::Base_Dlib, frame);
            EXPECT_EQ(detector->settings().threshold, threshold);
            detector->Detect(frame);
            total += detector->detectedRects.size();
        }
        return total;
    };
    size_t strict = countFaces(-0.3);
    size_t loose = countFaces(-0.8);
    EXPECT_GE(strict, 1u);
    // Equality is allowed: these pictures need not hold anything that scores between the two
    // thresholds. Only totals are compared, not positions.
    EXPECT_GE(loose, strict);
}

TEST_F(FaceDetectorTest, HaarIgnoresTheSensitivity) {
    std::vector<cv::Rect> found[2];
    const double thresholds[2] = {-0.5, 0.5};
    for (int i = 0; i < 2; ++i) {
        UB_Options::adjust_threshold_Base_haara = thresholds[i];
        cv::Mat frame = LoadRgba("astronaut.png");
        auto detector = Make(DetectorType::Base_haara, frame);
        // The threshold does reach the settings, so equal results below mean that the search takes
        // no notice of it.
        EXPECT_EQ(detector->settings().threshold, thresholds[i]);
        detector->Detect(frame);
        found[i] = detector->detectedRects;
    }
    EXPECT_EQ(found[0], found[1]);
    // Two empty lists would also compare equal, so this makes sure there was a face to compare.
    EXPECT_FALSE(found[0].empty());
}

TEST_F(FaceDetectorTest, InitTakesTheColourAndRectOutlinesAreDrawn) {
    UB_Options::FaceTracerColor = 0;
    UB_Options::displayFaceRects = true;
    cv::Mat frame = LoadRgba("astronaut.png");
    auto detector = Make(DetectorType::Base_haara, frame);
    // Colour 0 becomes opaque red, in the RGBA order of the frames.
    EXPECT_EQ(detector->settings().colour, cv::Scalar(255, 0, 0, 255));
    detector->Detect(frame);
    ASSERT_EQ(detector->detectedRects.size(), 1u);
    // The tracked rectangle is outlined in yellow over the raw one in red.
    const cv::Rect tracked = detector->trackedRects[0];
    // Mat::at takes the row first, so this is the pixel halfway along the top edge of the tracked
    // rectangle.
    EXPECT_EQ(frame.at<cv::Vec4b>(tracked.y, tracked.x + tracked.width / 2),
              cv::Vec4b(255, 255, 0, 255));
}

TEST_F(FaceDetectorTest, RgbFramesAreScannedToo) {
    cv::Mat rgba = LoadRgba("astronaut.png");
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    UB_Options::adjust_threshold_Base_Dlib = 0.0;
    auto detector = Make(DetectorType::Base_Dlib, rgb);
    detector->Detect(rgb);
    EXPECT_EQ(detector->trackedRects.size(), 1u);
}

TEST_F(FaceDetectorTest, FrameOfAnotherSizeOrTypeIsAnArgumentError) {
    cv::Mat frame = LoadRgba("astronaut.png");
    auto detector = Make(DetectorType::Base_haara, frame);
    // Each bad frame breaks one condition: this one has the right type but the wrong size, the
    // grey one the right size but a single channel.
    cv::Mat smaller(100, 100, CV_8UC4, cv::Scalar::all(0));
    cv::Mat grey(frame.size(), CV_8UC1, cv::Scalar::all(0));
    EXPECT_THROW(detector->Detect(smaller), std::invalid_argument);
    EXPECT_THROW(detector->Detect(grey), std::invalid_argument);
    EXPECT_THROW(detector->Detect(cv::Mat()), std::invalid_argument);
    // The detector still works afterwards.
    detector->Detect(frame);
    EXPECT_EQ(detector->trackedRects.size(), 1u);
}

TEST_F(FaceDetectorTest, MissingCatModelsAreReportedAndNothingIsDrawn) {
    const auto empty = platform::DataDir() / "no-models";
    platform::SetModelDir(empty);
    cv::Mat frame = LoadRgba("astronaut.png");
    cv::Mat original = frame.clone();
    // The capture has to exist before Make, because the missing models are reported while the
    // detector is being built.
    LogCapture log;
    auto detector = Make(DetectorType::Cat, frame);
    EXPECT_FALSE(detector->hasFaceFinder());
    EXPECT_EQ(detector->settings().threshold, -0.35);
    // One error for each missing file, the face finder's and the shape predictor's.
    ASSERT_EQ(log.Count(platform::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("frontal_cat_face.svm not found; looked in: " +
                             (empty / "frontal_cat_face.svm").string()));
    EXPECT_TRUE(log.Contains("sp_cat_face_68.dat not found"));
    detector->Detect(frame);
    EXPECT_EQ(cv::norm(frame, original, cv::NORM_L1), 0.0);
    EXPECT_TRUE(detector->trackedRects.empty());
}

TEST_F(FaceDetectorTest, DamagedPredictorIsReportedWithoutACrash) {
    std::filesystem::create_directories(platform::DataDir() / "models");
    // Both human detectors use this predictor file, so damage to it alone leaves either type
    // without a usable face finder.
    const auto damaged = platform::DataDir() / "models" / platform::HumanPredictorFile();
    WriteFile(damaged, "this is not a shape predictor");
    for (DetectorType type : {DetectorType::Base_haara, DetectorType::Base_Dlib}) {
        cv::Mat frame = LoadRgba("astronaut.png");
        LogCapture log;
        auto detector = Make(type, frame);
        EXPECT_FALSE(detector->hasFaceFinder());
        EXPECT_TRUE(log.Contains(damaged.string() + " is damaged")) << static_cast<int>(type);
        EXPECT_NO_THROW(detector->Detect(frame));
    }
}

TEST_F(FaceDetectorTest, UnknownDetectorTypeBuildsNothing) {
    cv::Mat frame = LoadRgba("astronaut.png");
    LogCapture log;
    // The cast makes a value that matches no detector. Building one logs a single error instead of
    // throwing, and Detect then finds nothing.
    auto detector = Make(static_cast<DetectorType>(7), frame);
    EXPECT_FALSE(detector->hasFaceFinder());
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
    detector->Detect(frame);
    EXPECT_TRUE(detector->trackedRects.empty());
}

TEST_F(FaceDetectorTest, DisposeAndDestroyRelease) {
    cv::Mat frame = LoadRgba("astronaut.png");
    auto detector = Make(DetectorType::Base_haara, frame);
    detector->Detect(frame);
    // Release comes in two steps: Dispose clears the working image and the tracked objects, and
    // after Destroy the cascade and the face finder are gone as well.
    detector->Dispose();
    EXPECT_TRUE(detector->grayMat.empty());
    EXPECT_TRUE(detector->rectangleTracker.objects().empty());
    detector->Destroy();
    EXPECT_FALSE(detector->hasFaceFinder());
    EXPECT_EQ(detector->cascade, nullptr);
}

TEST_F(FaceDetectorTest, CatDetectorFindsAFaceThatFillsThePicture) {
    // Chelsea's face box reaches past the top of her picture.
    cv::Mat frame = LoadRgba("chelsea.png");
    cv::Mat original = frame.clone();
    auto detector = Make(DetectorType::Cat, frame);
    ASSERT_TRUE(detector->hasFaceFinder());
    detector->Detect(frame);
    ASSERT_EQ(detector->trackedRects.size(), 1u);
    const TrackedRect& face = detector->trackedRects[0];
    EXPECT_TRUE(face.contains({250, 150})) << face;  // between her eyes
    // The rectangle is not clipped to the picture, so it cannot be used directly as a region of
    // the frame: OpenCV rejects one with a negative y. The check for drawing below compares whole
    // pictures for that reason.
    EXPECT_LT(face.y, 0);
    ASSERT_EQ(detector->facePoints[0].size(), 73u);
    // Both eye rings land on her eyes (around (180, 130) and (320, 130)).
    cv::Point2f left(0, 0), right(0, 0);
    // Each ring has six points, and adding a sixth of each gives its centre. A tolerance of 30
    // lets the left centre lie between x 150 and 210.
    for (int i = 36; i < 42; ++i) left += detector->facePoints[0][i] / 6.0f;
    for (int i = 42; i < 48; ++i) right += detector->facePoints[0][i] / 6.0f;
    EXPECT_NEAR(left.x, 180, 30);
    EXPECT_NEAR(right.x, 320, 30);
    EXPECT_NEAR(left.y, 130, 30);
    EXPECT_GT(cv::norm(frame, original, cv::NORM_L1), 0.0);
    // No cat in the coffee picture.
    cv::Mat coffee = LoadRgba("coffee.png");
    auto other = Make(DetectorType::Cat, coffee);
    other->Detect(coffee);
    EXPECT_TRUE(other->trackedRects.empty());
}

TEST_F(FaceDetectorTest, PreloadedModelsAreReadyForTheNextDetector) {
    testing_support::TempDir cache;
    platform::SetCacheDir(cache.path());
    // With an empty cache folder and no predictor in memory, the preload has to do the full work
    // itself.
    FaceLandmarkDetector::ClearPredictorCache();
    UB_FaceDetector::PreloadModels(DetectorType::Base_Dlib);
    // The wait comes before the capture starts, so the preload's own copy message cannot end up in
    // the log checked below.
    UB_FaceDetector::WaitForPreload();
    cv::Mat frame = LoadRgba("astronaut.png");
    {
        // The model's file was read (and its fast copy made) by the preload.
        LogCapture log;
        auto detector = Make(DetectorType::Base_Dlib, frame);
        EXPECT_TRUE(detector->hasFaceFinder());
        EXPECT_FALSE(log.Contains("copied for fast loading"));
        detector->Detect(frame);
    }
    // Without a preload, the first detector in a new cache folder reads it itself.
    testing_support::TempDir otherCache;
    platform::SetCacheDir(otherCache.path());
    UB_FaceDetector::PreloadModels(DetectorType::Cat);  // replaces what was kept
    UB_FaceDetector::WaitForPreload();
    // Cleared only after the wait, so that a running preload cannot fill the cache again. The next
    // detector then has to read the file, which the copy message proves.
    FaceLandmarkDetector::ClearPredictorCache();
    {
        LogCapture log;
        auto detector = Make(DetectorType::Base_Dlib, frame);
        EXPECT_TRUE(log.Contains("copied for fast loading"));
    }
    // The cache setting is global while both folders belong to objects local to this test, so it
    // must not go on pointing at them.
    platform::SetCacheDir({});
}
