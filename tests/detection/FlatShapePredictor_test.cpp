/*
 * Checks a flat copy of dlib's shape predictor against dlib's own results and follows the copy
 * through its life on disk. One test fits the same faces with both predictors and wants equal
 * points, before and after Save and Load. Another spoils a saved copy in several ways and reads
 * the reason Load gives. The last goes through FaceLandmarkDetector, which keeps its copy in the
 * cache folder. The fixture points that folder into a temporary directory before each test, and
 * the cached predictor is cleared after each fit so that the next one starts from the files.
 */
#include "detection/FlatShapePredictor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <dlib/serialize.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/FaceLandmarkDetector.h"
#include "platform/services/models.h"
#include "platform/services/paths.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

// libdlib-data's full 68-point model, which the default predictor is made from.
const char* kFullModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// Faces to fit: the test portrait as it is, mirrored, turned and scaled, each
// with the box dlib's detector finds and boxes shifted and resized around it,
// so the trees take many different paths.
struct Face {
    cv::Mat rgb;
    dlib::rectangle box;
};

// Gives nine boxes for each detection: three sideways shifts times three sizes. With dx = 7 and
// grow = 10, a box from column 100 to 180 becomes 97 to 197.
std::vector<Face> TestFaces() {
    const cv::Mat bgr = cv::imread(TestData("astronaut.png"));
    cv::Mat rgb;
    // imread delivers BGR, while the dlib views below read each pixel as rgb_pixel, so the
    // channels are swapped first.
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    std::vector<cv::Mat> pictures{rgb};
    cv::Mat mirrored, turned, small;
    cv::flip(rgb, mirrored, 1);
    pictures.push_back(mirrored);
    const cv::Mat rotation = cv::getRotationMatrix2D({rgb.cols / 2.0f, rgb.rows / 2.0f}, 12, 1.0);
    cv::warpAffine(rgb, turned, rotation, rgb.size());
    pictures.push_back(turned);
    cv::resize(rgb, small, {}, 0.6, 0.6, cv::INTER_AREA);
    pictures.push_back(small);

    dlib::frontal_face_detector finder = dlib::get_frontal_face_detector();
    std::vector<Face> faces;
    for (const cv::Mat& picture : pictures) {
        dlib::cv_image<dlib::rgb_pixel> view(picture);
        for (const dlib::rectangle& found : finder(view)) {
            for (long dx : {-9L, 0L, 7L}) {
                for (long grow : {-6L, 0L, 10L}) {
                    faces.push_back(
                        {picture,
                         dlib::rectangle(found.left() + dx - grow, found.top() - grow,
                                         found.right() + dx + grow, found.bottom() + grow)});
                }
            }
        }
    }
    return faces;
}

// A template lets dlib's predictor and the flat one run through the same loop. Points keep the
// order of the faces and of the parts, so two results can be compared with ==.
template <typename Predictor>
std::vector<std::vector<dlib::point>> FitAll(const Predictor& predictor,
                                             const std::vector<Face>& faces) {
    std::vector<std::vector<dlib::point>> all;
    for (const Face& face : faces) {
        dlib::cv_image<dlib::rgb_pixel> view(face.rgb);
        const dlib::full_object_detection shape = predictor(view, face.box);
        std::vector<dlib::point> points;
        for (unsigned long i = 0; i < shape.num_parts(); ++i) points.push_back(shape.part(i));
        all.push_back(points);
    }
    return all;
}

class FlatShapePredictorTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::SetCacheDir(temp_ / "cache"); }
    void TearDown() override {
        // The cache folder setting and the predictor cache are not members of the fixture and
        // outlive it, so both are reset for the tests that follow.
        platform::SetCacheDir({});
        FaceLandmarkDetector::ClearPredictorCache();
    }
    // The smallest human model the build has (the compact one), for the
    // tests of the copy's life rather than of its arithmetic.
    std::string SmallModel() {
        // The test works on its own file because one of them changes the model's time. copy_file
        // throws when the target exists, so this is called once per test.
        const std::string path = platform::FindModelFile("sp_human_face_68_for_mobile.dat").path;
        const std::string copy = (temp_ / "model.dat").string();
        fs::copy_file(path, copy);
        return copy;
    }
    fs::path FlatCopy() {
        // Takes the first entry, which is the copy only while the folder holds one file. The
        // iterator throws when the folder does not exist; an empty path means the folder is empty.
        for (const auto& entry : fs::directory_iterator(temp_ / "cache" / "models"))
            return entry.path();
        return {};
    }
    TempDir temp_;
};

}  // namespace

TEST_F(FlatShapePredictorTest, FitsDlibsOwnPointsForTheFullModelBeforeAndAfterAFileRoundTrip) {
    if (!fs::exists(kFullModel))
        GTEST_SKIP() << kFullModel << " is not installed (libdlib-data)";
    dlib::shape_predictor reference;
    dlib::deserialize(kFullModel) >> reference;
    std::string error;
    auto flat = FlatShapePredictor::FromDlibFile(kFullModel, error);
    ASSERT_TRUE(flat) << error;

    const std::vector<Face> faces = TestFaces();
    // 27 is nine boxes for each of three detections, so a run in which the detector finds too
    // little fails here instead of passing on a thin comparison.
    ASSERT_GE(faces.size(), 27u);
    const auto expected = FitAll(reference, faces);
    EXPECT_EQ(FitAll(*flat, faces), expected);

    FlatShapePredictor::SourceStamp stamp;
    ASSERT_TRUE(FlatShapePredictor::StampOf(kFullModel, stamp));
    const std::string path = (temp_ / "full.flat").string();
    ASSERT_TRUE(flat->Save(path, stamp, error)) << error;
    auto loaded = FlatShapePredictor::Load(path, stamp, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(FitAll(*loaded, faces), expected);
}

TEST_F(FlatShapePredictorTest, RefusesCopiesThatAreDamagedOrOfAnotherModel) {
    std::string error;
    const std::string model = SmallModel();
    auto flat = FlatShapePredictor::FromDlibFile(model, error);
    ASSERT_TRUE(flat) << error;
    FlatShapePredictor::SourceStamp stamp;
    ASSERT_TRUE(FlatShapePredictor::StampOf(model, stamp));
    const std::string good = (temp_ / "good.flat").string();
    ASSERT_TRUE(flat->Save(good, stamp, error)) << error;
    const auto size = fs::file_size(good);

    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", [&](const std::string& p) { fs::resize_file(p, size - 4096); }, "damaged"},
        {"cut to an odd length", [&](const std::string& p) { fs::resize_file(p, size - 3); },
         "size is wrong"},
        {"one leaf byte changed",
         [&](const std::string& p) {
             // Opening with in as well as out keeps the file's bytes; out alone would empty it.
             // The put then overwrites one byte in the middle, so the length stays right and the
             // checksum has to find the change.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(size / 2));
             f.put('\x5a');
         },
         "checksum"},
        {"not ours", [&](const std::string& p) { std::ofstream(p) << "hello, world"; },
         "size is wrong"},
        {"empty", [&](const std::string& p) { std::ofstream{p}; }, "size is wrong"},
    };
    for (const Case& c : cases) {
        const std::string path = (temp_ / "bad.flat").string();
        // Each case starts from the good file again, written over the one the case before spoiled.
        fs::copy_file(good, path, fs::copy_options::overwrite_existing);
        c.damage(path);
        error.clear();
        EXPECT_FALSE(FlatShapePredictor::Load(path, stamp, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    FlatShapePredictor::SourceStamp other = stamp;
    // The file is intact here and only the expected stamp differs, so the refusal comes from the
    // stamp comparison.
    other.modified += 1;
    EXPECT_FALSE(FlatShapePredictor::Load(good, other, error));
    EXPECT_NE(error.find("another version"), std::string::npos) << error;
    EXPECT_FALSE(FlatShapePredictor::Load((temp_ / "none.flat").string(), stamp, error));
}

TEST_F(FlatShapePredictorTest, TheDetectorMakesItsCopyOnceAndMakesADamagedOneAgain) {
    const std::string model = SmallModel();
    const cv::Mat picture = cv::imread(TestData("astronaut.png"));
    cv::Mat rgb;
    cv::cvtColor(picture, rgb, cv::COLOR_BGR2RGB);
    const cv::Rect2f box(160, 60, 130, 130);
    auto fit = [&] {
        std::string error;
        auto detector = FaceLandmarkDetector::CreatePredictorOnly(model, error);
        EXPECT_TRUE(detector) << error;
        std::vector<cv::Point2f> points;
        if (detector) {
            detector->SetImage(rgb);
            detector->DetectLandmark(box, points);
        }
        // Without this the next call could be answered by the predictor in memory, and the file on
        // disk would go untested.
        FaceLandmarkDetector::ClearPredictorCache();
        return points;
    };

    std::vector<cv::Point2f> first;
    {
        LogCapture log;
        first = fit();
        EXPECT_TRUE(log.Contains("copied for fast loading"));
    }
    ASSERT_EQ(first.size(), 68u);
    const fs::path copy = FlatCopy();
    ASSERT_FALSE(copy.empty());
    const auto made = fs::last_write_time(copy);
    {
        LogCapture log;
        EXPECT_EQ(fit(), first);
        EXPECT_EQ(log.lines().size(), 0u) << "the copy is read as it is";
        EXPECT_EQ(fs::last_write_time(copy), made);
    }
    fs::resize_file(copy, fs::file_size(copy) / 2);
    {
        LogCapture log;
        EXPECT_EQ(fit(), first);
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("landmark model copy not used"));
    }
    std::string error;
    FlatShapePredictor::SourceStamp stamp;
    ASSERT_TRUE(FlatShapePredictor::StampOf(model, stamp));
    // Load is asked directly, since equal points alone would not show that the file was written
    // anew.
    EXPECT_TRUE(FlatShapePredictor::Load(copy.string(), stamp, error))
        << "made whole again: " << error;

    // A changed model file is read again, not answered from the old copy.
    fs::last_write_time(model, fs::last_write_time(model) + std::chrono::seconds(5));
    // Moving the model's time by five seconds leaves its bytes alone: the points stay equal to the
    // first ones while the stamp in the copy no longer fits.
    LogCapture log;
    EXPECT_EQ(fit(), first);
    EXPECT_TRUE(log.Contains("another version"));
}
