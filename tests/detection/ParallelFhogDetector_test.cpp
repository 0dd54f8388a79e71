/*
 * Runs the parallel search and dlib's own on the same pictures and wants the same detections, in
 * the same order, with equal confidences. ExpectDlibsDetections sets the thread count, searches
 * each picture in colour and in grey and sets the count to 0 at the end. Other tests aim at the
 * splitting of pyramid levels into strips: FacesAcrossStrips asks PlanStrips where the boundaries
 * lie and puts faces on them, and one test checks the plan by itself. LevelsOf works out the level
 * sizes that both of these need.
 */
#include "detection/ParallelFhogDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <dlib/image_processing/frontal_face_detector.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/services/compute_pool.h"
#include "platform/services/models.h"
#include "support/TestSupport.h"

using testing_support::TestData;

namespace {

using Detector = ParallelFhogDetector::Detector;

struct Picture {
    std::string name;
    cv::Mat rgb;
};

// Pictures that exercise every part of the search: the test portrait at its
// size and scaled, video frames, a large frame with faces of many sizes (so
// every pyramid level has one), a face cut by the frame's edge, and pictures
// too small for the search window.
std::vector<Picture> Pictures() {
    std::vector<Picture> pictures;
    auto rgbOf = [](const std::string& file) {
        cv::Mat rgb;
        cv::cvtColor(cv::imread(TestData(file)), rgb, cv::COLOR_BGR2RGB);
        return rgb;
    };
    const cv::Mat portrait = rgbOf("astronaut.png");
    pictures.push_back({"portrait", portrait});
    cv::Mat scaled;
    cv::resize(portrait, scaled, {640, 480});
    pictures.push_back({"portrait 640x480", scaled.clone()});
    cv::resize(portrait, scaled, {}, 0.37, 0.37, cv::INTER_AREA);
    pictures.push_back({"portrait small", scaled.clone()});

    cv::VideoCapture clip(TestData("astronaut_320x240.avi"));
    cv::Mat frame;
    // clip.read runs for skipped frames too, so they still move the clip on. Kept are frames 0,
    // 13, 26 and 39, or fewer when the clip ends early.
    for (int i = 0; i < 40 && clip.read(frame); ++i) {
        if (i % 13 != 0)
            continue;
        cv::Mat rgb, large;
        cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
        cv::resize(rgb, large, {640, 480});
        pictures.push_back({"clip frame " + std::to_string(i), large});
    }

    cv::Mat crowd(960, 1280, CV_8UC3, cv::Scalar(90, 110, 100));
    int x = 0;
    for (int side : {70, 100, 140, 200, 290, 420}) {
        cv::Mat face;
        cv::resize(portrait(cv::Rect(140, 20, 240, 240)), face, {side, side});
        // The faces stand near the bottom edge, raised by 0, 40 or 80 pixels. Their left edges are
        // 0, 80, 190, 340, 550 and 850, so the last ends at 1270 of 1280 columns.
        face.copyTo(crowd(cv::Rect(x, 960 - side - (x % 3) * 40, side, side)));
        x += side + 10;
    }
    pictures.push_back({"faces of many sizes", crowd});
    pictures.push_back({"face cut by the edge", portrait(cv::Rect(200, 0, 312, 330)).clone()});
    // 60 pixels is under the 80 that LevelsOf asks for, so there is no level to search; the
    // 90-pixel picture after it has one, as 5 * 90 / 6 = 75 is too small for a second.
    pictures.push_back({"smaller than the window", portrait(cv::Rect(150, 50, 60, 60)).clone()});
    pictures.push_back({"one level only", portrait(cv::Rect(100, 40, 90, 90)).clone()});
    pictures.push_back({"cat", rgbOf("chelsea.png")});
    pictures.push_back({"coffee", rgbOf("coffee.png")});
    return pictures;
}

// The level sizes dlib's pyramid gives a picture of `rows` x `cols`, down to
// the detector's smallest, as hogRows / work for PlanStrips.
void LevelsOf(long rows, long cols, std::vector<long>& hogRows, std::vector<double>& work) {
    hogRows.clear();
    work.clear();
    // 480 x 640 goes on as 400 x 533 and 333 x 444 and ends after ten levels, when 91 rows would
    // become 75.
    while (rows >= 80 && cols >= 80) {
        // Pixel rows are divided by 8, rounded to the nearest whole number and lessened by 2: 480
        // rows give 60 - 2 = 58, and 80 rows, the least that gets here, give 8.
        hogRows.push_back(std::max(static_cast<long>(rows / 8.0f + 0.5f) - 2, 0L));
        work.push_back(static_cast<double>(rows) * static_cast<double>(cols));
        rows = 5 * rows / 6;
        cols = 5 * cols / 6;
    }
}

// A 640 x 480 frame with a face across every strip boundary of pyramid
// level `level` when the search runs on `threads` threads: each face centred
// on the boundary's pixel row, at the size that level finds (about 95 pixels
// at level 0), the faces in three columns so that none overlaps another.
Picture FacesAcrossStrips(int threads, size_t level) {
    cv::Mat portrait;
    cv::cvtColor(cv::imread(TestData("astronaut.png")), portrait, cv::COLOR_BGR2RGB);
    const cv::Mat face = portrait(cv::Rect(135, 39, 176, 176));  // the 88-pixel face, centred
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(100, 104, 96));
    std::vector<long> hogRows;
    std::vector<double> work;
    LevelsOf(frame.rows, frame.cols, hogRows, work);
    // The places come from the plan itself, so the faces move with the boundaries when PlanStrips
    // changes. level has to be one of the plan's levels.
    const auto plan = ParallelFhogDetector::PlanStrips(hogRows, work, threads);
    const double scale = std::pow(1.2, static_cast<double>(level));
    // The 88-pixel face fills half the width of the 176-pixel cut-out, so the whole square is
    // scaled by 95 / 88: side 190 at level 0 and 228 at level 1.
    const int side = static_cast<int>(176 * 95 / 88 * scale);
    // Strip 0 starts at the top of the picture, so only later strips begin at a boundary; a level
    // with one strip gets no face.
    for (size_t s = 1; s < plan[level].size(); ++s) {
        // Feature row h is centred on the picture's cell row h + 1.
        const int centre = static_cast<int>(8 * (plan[level][s].first + 1) * scale);
        // Near the top or bottom the square is moved inside the frame. clamp needs side to be no
        // more than the 480 rows: level 5 gives 472, level 6 would give 567.
        const int top = std::clamp(centre - side / 2, 0, frame.rows - side);
        const int left = static_cast<int>((s - 1) % 3) * (frame.cols - side) / 2;
        cv::Mat piece;
        cv::resize(face, piece, {side, side}, 0, 0, cv::INTER_AREA);
        piece.copyTo(frame(cv::Rect(left, top, side, side)));
    }
    return {"faces across the strips of level " + std::to_string(level) + ", " +
                std::to_string(threads) + " threads",
            frame};
}

std::vector<ParallelFhogDetector::Detection> DlibsOwn(Detector& detector, const auto& view,
                                                      double adjust) {
    std::vector<dlib::rect_detection> dets;
    detector(view, dets, adjust);
    std::vector<ParallelFhogDetector::Detection> out;
    for (const auto& d : dets) out.push_back({d.rect, d.detection_confidence, d.weight_index});
    return out;
}

void ExpectSame(const std::vector<ParallelFhogDetector::Detection>& ours,
                const std::vector<ParallelFhogDetector::Detection>& dlibs,
                const std::string& what) {
    // This assert leaves only ExpectSame. It keeps the index within both lists, and the caller
    // still goes on to its other pictures and resets the thread count.
    ASSERT_EQ(ours.size(), dlibs.size()) << what;
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].rect, dlibs[i].rect) << what << " #" << i;
        EXPECT_EQ(ours[i].confidence, dlibs[i].confidence) << what << " #" << i;
        EXPECT_EQ(ours[i].weightIndex, dlibs[i].weightIndex) << what << " #" << i;
    }
}

// Adds the detections in the colour pictures to found without resetting it, so a caller can sum
// over several thread counts. Grey results are compared but not counted.
void ExpectDlibsDetections(Detector& detector, const std::vector<Picture>& pictures, int threads,
                           std::initializer_list<double> adjusts, int& found) {
    platform::SetComputeThreads(threads);
    ParallelFhogDetector parallel;  // one object for every picture: buffers reused
    std::vector<ParallelFhogDetector::Detection> ours;
    for (const Picture& picture : pictures) {
        cv::Mat gray;
        cv::cvtColor(picture.rgb, gray, cv::COLOR_RGB2GRAY);
        const dlib::cv_image<dlib::rgb_pixel> rgbView(picture.rgb);
        const dlib::cv_image<unsigned char> grayView(gray);
        for (double adjust : adjusts) {
            const std::string what = picture.name + ", " + std::to_string(threads) +
                                     " threads, adjust " + std::to_string(adjust);
            parallel.Detect(detector, rgbView, adjust, ours);
            ExpectSame(ours, DlibsOwn(detector, rgbView, adjust), what + ", RGB");
            found += static_cast<int>(ours.size());
            parallel.Detect(detector, grayView, adjust, ours);
            ExpectSame(ours, DlibsOwn(detector, grayView, adjust), what + ", grey");
        }
    }
    platform::SetComputeThreads(0);
}

}  // namespace

TEST(ParallelFhogDetector, FindsExactlyWhatDlibsFrontalFaceDetectorFinds) {
    Detector detector = dlib::get_frontal_face_detector();
    const std::vector<Picture> pictures = Pictures();
    int found = 0;
    for (int threads : {1, 4, 16})
        ExpectDlibsDetections(detector, pictures, threads, {-0.6, 0.3}, found);
    // Each picture is searched six times in colour, for three thread counts and two thresholds, so
    // one face can count six times towards this number.
    EXPECT_GT(found, 30) << "the pictures hold faces at every threshold tried";
}

TEST(ParallelFhogDetector, AFaceAcrossAStripBoundaryIsFoundAsDlibFindsIt) {
    Detector detector = dlib::get_frontal_face_detector();
    struct Case {
        int threads;
        size_t level;
        int boundaries;
    };
    for (const Case& c :
         {Case{4, 0, 1}, Case{8, 0, 2}, Case{8, 1, 1}, Case{16, 0, 5}, Case{16, 1, 3}}) {
        const Picture picture = FacesAcrossStrips(c.threads, c.level);
        int found = 0;
        ExpectDlibsDetections(detector, {picture}, c.threads, {-0.4}, found);
        EXPECT_GE(found, c.boundaries) << picture.name << ": every face on a boundary is found";
    }
}

TEST(ParallelFhogDetector, LevelsOverAThreadsShareAreSplitIntoStripsThatCoverThem) {
    struct Case {
        long rows, cols;
        int threads;
        size_t level0Strips;  // at least
    };
    const Case cases[] = {
        {480, 640, 1, 1},  {480, 640, 4, 2},   {480, 640, 16, 5},
        {240, 320, 16, 3}, {2000, 1500, 8, 3}, {90, 90, 16, 1},
    };
    for (const Case& c : cases) {
        std::vector<long> hogRows;
        std::vector<double> work;
        LevelsOf(c.rows, c.cols, hogRows, work);
        const auto plan = ParallelFhogDetector::PlanStrips(hogRows, work, c.threads);
        const std::string what = std::to_string(c.cols) + "x" + std::to_string(c.rows) + ", " +
                                 std::to_string(c.threads) + " threads";
        ASSERT_EQ(plan.size(), hogRows.size()) << what;
        EXPECT_GE(plan[0].size(), c.level0Strips) << what;
        double total = 0;
        for (double w : work) total += w;
        // For 480 x 640 the ten levels add up to 974,981 pixels. On 4 threads a share is about
        // 243,745, less than the 307,200 of level 0, so that level needs two strips.
        const double share = total / c.threads;
        for (size_t l = 0; l < plan.size(); ++l) {
            ASSERT_FALSE(plan[l].empty()) << what;
            // next carries the end of one strip to the start of the following one: from 0 up to
            // hogRows[l], no row may be left out or covered twice.
            long next = 0;
            for (const ParallelFhogDetector::Strip& strip : plan[l]) {
                EXPECT_EQ(strip.first, next) << what << ", level " << l;
                next = strip.end;
                const long rows = strip.end - strip.first;
                if (plan[l].size() > 1) {
                    EXPECT_GE(rows, ParallelFhogDetector::kMinStripRows) << what << ", level " << l;
                    // A strip costs one thread's share at most, unless the
                    // level has no rows left to split it further.
                    const double cost = work[l] * rows / hogRows[l];
                    // A strip with fewer than twice kMinStripRows rows cannot be cut into two that
                    // both keep the minimum, so it may cost more than a share.
                    EXPECT_TRUE(cost <= share * 1.01 ||
                                rows < 2 * ParallelFhogDetector::kMinStripRows)
                        << what << ", level " << l;
                }
            }
            EXPECT_EQ(next, hogRows[l]) << what << ", level " << l;
        }
    }
}

TEST(ParallelFhogDetector, FindsExactlyWhatTheCatDetectorFinds) {
    const std::string path = platform::FindModelFile("frontal_cat_face.svm").path;
    // deserialize throws on a file it cannot open, so a missing model is caught here first and the
    // test ends with a plain failure.
    ASSERT_FALSE(path.empty());
    Detector detector;
    dlib::deserialize(path) >> detector;
    int found = 0;
    for (int threads : {5, 16})
        ExpectDlibsDetections(detector, Pictures(), threads, {-0.5, 0.0}, found);
    EXPECT_GT(found, 0) << "Chelsea's face is found";
}
