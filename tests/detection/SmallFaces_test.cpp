// The enlarged second search for small faces in still pictures, on a picture
// made of the test portrait's face pasted at 40 to 84 pixels, where each
// face's box is known.
#include <gtest/gtest.h>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/services/prefs.h"
#include "support/TestSupport.h"

using testing_support::TestData;

namespace {

struct Group {
    cv::Mat rgba;
    std::vector<cv::Rect> faces;  // where each pasted face's box lies
};

// The portrait's face (its box as dlib's detector finds it, with a margin of
// the same size all round) pasted at each face size in `sides`, in rows on a
// plain background of `size`.
Group MakeGroup(const std::vector<int>& sides, cv::Size size) {
    cv::Mat bgr = cv::imread(TestData("astronaut.png"));
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    dlib::frontal_face_detector finder = dlib::get_frontal_face_detector();
    const std::vector<dlib::rectangle> found = finder(dlib::cv_image<dlib::rgb_pixel>(rgb));
    EXPECT_EQ(found.size(), 1u);
    const dlib::rectangle f = found.at(0);
    const cv::Rect box(static_cast<int>(f.left()), static_cast<int>(f.top()),
                       static_cast<int>(f.width()), static_cast<int>(f.height()));
    const int margin = box.width / 2;
    const cv::Rect crop =
        cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
        cv::Rect(0, 0, rgb.cols, rgb.rows);
    Group group;
    group.rgba = cv::Mat(size, CV_8UC4, cv::Scalar(118, 126, 122, 255));
    int x = 4, y = 4, rowHeight = 0;
    for (int side : sides) {
        const double scale = static_cast<double>(side) / box.width;
        cv::Mat piece, pieceRgba;
        cv::resize(rgb(crop), piece, {}, scale, scale, cv::INTER_AREA);
        if (x + piece.cols > size.width) {
            x = 4;
            y += rowHeight + 6;
            rowHeight = 0;
        }
        cv::cvtColor(piece, pieceRgba, cv::COLOR_RGB2RGBA);
        pieceRgba.copyTo(group.rgba(cv::Rect(x, y, piece.cols, piece.rows)));
        group.faces.emplace_back(x + static_cast<int>((box.x - crop.x) * scale),
                                 y + static_cast<int>((box.y - crop.y) * scale), side, side);
        x += piece.cols + 6;
        rowHeight = std::max(rowHeight, piece.rows);
    }
    return group;
}

// How many of the known faces a tracked face overlaps by at least half, and
// how many tracked faces overlap none.
std::pair<int, int> Score(const std::vector<TrackedRect>& tracked,
                          const std::vector<cv::Rect>& known) {
    int hits = 0;
    std::vector<bool> used(tracked.size(), false);
    for (const cv::Rect& k : known) {
        for (size_t i = 0; i < tracked.size(); ++i) {
            const cv::Rect t = tracked[i];
            const double inter = (t & k).area();
            if (!used[i] && inter / (t | k).area() >= 0.35) {
                used[i] = true;
                ++hits;
                break;
            }
        }
    }
    return {hits, static_cast<int>(std::count(used.begin(), used.end(), false))};
}

class SmallFacesTest : public testing_support::AppStateTest {
  protected:
    void TearDown() override {
        UB_FaceDetector::SetSmallFacesOption("");
        AppStateTest::TearDown();
    }
    std::pair<int, int> Scan(const Group& group, bool still) {
        UB_Options::detectorType = DetectorType::Base_Dlib;
        UB_Options::adjust_threshold_Base_Dlib = 0.0;
        auto detector =
            MakeFaceDetector(group.rgba.rows, group.rgba.cols, DetectorSettingsFromOptions(still));
        cv::Mat frame = group.rgba.clone();
        return Score(ScanFrame(*detector, frame).faces, group.faces);
    }
};

}  // namespace

TEST_F(SmallFacesTest, AStillPictureFindsFacesDownToFortyPixels) {
    const Group group = MakeGroup({40, 46, 52, 58, 64, 70, 76, 84}, {640, 360});
    const auto [hitsStill, falseStill] = Scan(group, true);
    EXPECT_EQ(hitsStill, 8);
    EXPECT_EQ(falseStill, 0);
    // A live frame keeps the one search, whose smallest window misses the
    // faces under about 50 pixels.
    const auto [hitsLive, falseLive] = Scan(group, false);
    EXPECT_LE(hitsLive, 6);
    EXPECT_EQ(falseLive, 0);
}

TEST_F(SmallFacesTest, TheOptionAndTheSettingDecideForEveryPicture) {
    struct Case {
        const char* option;
        const char* setting;  // nullptr: none stored
        bool still, searches;
    };
    const Case cases[] = {
        {"", nullptr, true, true},    {"", nullptr, false, false}, {"off", nullptr, true, false},
        {"on", nullptr, false, true}, {"", "off", true, false},    {"", "on", false, true},
        {"on", "off", false, true},   {"", "maybe", true, true},
    };
    for (const Case& c : cases) {
        platform::Prefs::ResetInstance();
        if (c.setting)
            platform::Prefs::Instance().SetString("small_faces", c.setting);
        UB_FaceDetector::SetSmallFacesOption(c.option);
        EXPECT_EQ(UB_FaceDetector::SearchesSmallFaces(c.still), c.searches)
            << c.option << " / " << (c.setting ? c.setting : "none") << " / " << c.still;
    }
}

TEST_F(SmallFacesTest, APictureOverTheSizeLimitKeepsTheOneSearch) {
    const Group small = MakeGroup({40, 46}, {640, 200});
    EXPECT_EQ(Scan(small, true).first, 2);
    const Group wide = MakeGroup({40, 46}, {UB_FaceDetector::kSmallFaceMaxSide + 8, 200});
    EXPECT_EQ(Scan(wide, true).first, 0);
}
