#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "detection/UB_FaceDetector.h"
#include "support/TestSupport.h"

namespace {

// A made-up face in a 200 x 200 frame: jaw along the bottom, brows at y = 60,
// nose down the middle, eyes around (50, 80) and (150, 80), lips around (100, 145).
std::vector<cv::Point2f> FacePoints() {
    std::vector<cv::Point2f> p(68);
    for (int i = 0; i <= 16; ++i) p[i] = {10.0f + 10 * i, 180};
    for (int i = 17; i <= 21; ++i) p[i] = {30.0f + 10 * (i - 17), 60};
    for (int i = 22; i <= 26; ++i) p[i] = {120.0f + 10 * (i - 22), 60};
    for (int i = 27; i <= 30; ++i) p[i] = {100, 70.0f + 10 * (i - 27)};
    for (int i = 31; i <= 35; ++i) p[i] = {90.0f + 5 * (i - 31), 110};
    auto ring = [&](int first, int count, cv::Point2f centre, float radius) {
        for (int k = 0; k < count; ++k) {
            float a = static_cast<float>(2 * CV_PI * k / count);
            p[first + k] = centre + radius * cv::Point2f(std::cos(a), std::sin(a));
        }
    };
    ring(36, 6, {50, 80}, 8);
    ring(42, 6, {150, 80}, 8);
    ring(48, 12, {100, 145}, 20);
    ring(60, 8, {100, 145}, 10);
    return p;
}

int LitPixels(const cv::Mat& frame, const cv::Rect& area) {
    cv::Mat grey;
    cv::cvtColor(frame(area), grey, cv::COLOR_RGBA2GRAY);
    return cv::countNonZero(grey);
}

const cv::Rect kFirstEye(40, 70, 21, 21);

}  // namespace

class FaceOverlayTest : public testing_support::AppStateTest {};

TEST_F(FaceOverlayTest, ForeheadPointsExtendTheBrowsAlongTheNose) {
    UB_FaceDetector detector;
    auto points = FacePoints();
    detector.AddForeheadPoints(points);
    ASSERT_EQ(points.size(), 73u);
    // The nose runs 30 pixels up from its tip, so the forehead rises by 0.8, 1 and 1.1 of that.
    EXPECT_EQ(points[68], cv::Point2f(160, 36));
    EXPECT_EQ(points[69], cv::Point2f(140, 30));
    EXPECT_EQ(points[70], cv::Point2f(95, 27));
    EXPECT_EQ(points[71], cv::Point2f(50, 30));
    EXPECT_EQ(points[72], cv::Point2f(30, 36));
    EXPECT_EQ(points[0], FacePoints()[0]);
}

TEST_F(FaceOverlayTest, ForeheadNeedsExactly68Points) {
    UB_FaceDetector detector;
    for (size_t count : {0u, 5u, 67u, 69u, 73u}) {
        std::vector<cv::Point2f> points(count);
        try {
            detector.AddForeheadPoints(points);
            ADD_FAILURE() << count << " points were accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid face landmark points");
        }
        EXPECT_EQ(points.size(), count);
    }
}

TEST_F(FaceOverlayTest, SegmentCounts) {
    EXPECT_EQ(UB_FaceDetector::LandmarkSegments(73, false).size(), 69u);
    EXPECT_EQ(UB_FaceDetector::LandmarkSegments(73, true).size(), 20u);
    // 68 points: the full set without the forehead, whatever the contour setting.
    EXPECT_EQ(UB_FaceDetector::LandmarkSegments(68, false).size(), 65u);
    EXPECT_EQ(UB_FaceDetector::LandmarkSegments(68, true).size(), 65u);
    EXPECT_EQ(UB_FaceDetector::LandmarkSegments(5, false),
              (std::vector<std::pair<int, int>>{{0, 1}, {1, 4}, {4, 3}, {3, 2}}));
    EXPECT_TRUE(UB_FaceDetector::LandmarkSegments(10, false).empty());
    // Contour only: the open jaw chain, then the open forehead chain; the two are not joined.
    auto contour = UB_FaceDetector::LandmarkSegments(73, true);
    EXPECT_EQ(contour.front(), std::make_pair(0, 1));
    EXPECT_EQ(contour[15], std::make_pair(15, 16));
    EXPECT_EQ(contour[16], std::make_pair(68, 69));
    EXPECT_EQ(contour.back(), std::make_pair(71, 72));
}

TEST_F(FaceOverlayTest, ContourOnlyLeavesTheInnerFeaturesOut) {
    UB_FaceDetector detector;
    auto points = FacePoints();
    detector.AddForeheadPoints(points);
    const cv::Scalar blue(0, 0, 255, 255);

    cv::Mat full = cv::Mat::zeros(200, 200, CV_8UC4);
    UB_FaceDetector::DrawFaceLandmark(full, points, blue, 2);
    EXPECT_GT(LitPixels(full, kFirstEye), 0);

    cv::Mat contour = cv::Mat::zeros(200, 200, CV_8UC4);
    UB_FaceDetector::DrawFaceLandmark(contour, points, blue, 2, true);
    EXPECT_EQ(LitPixels(contour, kFirstEye), 0);
    EXPECT_GT(LitPixels(contour, cv::Rect(0, 170, 200, 20)), 0);  // jaw
    EXPECT_GT(LitPixels(contour, cv::Rect(25, 20, 140, 20)), 0);  // forehead

    // A 68-point face is drawn in full even with contour-only on.
    cv::Mat plain = cv::Mat::zeros(200, 200, CV_8UC4);
    UB_FaceDetector::DrawFaceLandmark(plain, FacePoints(), blue, 2, true);
    EXPECT_GT(LitPixels(plain, kFirstEye), 0);
    EXPECT_EQ(LitPixels(plain, cv::Rect(25, 20, 140, 20)), 0);
}

TEST_F(FaceOverlayTest, ForeheadIsDrawnInTheDetectorColour) {
    UB_FaceDetector detector;
    auto points = FacePoints();
    detector.AddForeheadPoints(points);
    const cv::Scalar red(255, 0, 0, 255);
    cv::Mat frame = cv::Mat::zeros(200, 200, CV_8UC4);
    UB_FaceDetector::DrawFaceLandmark(frame, points, cv::Scalar(0, 0, 255, 255), 2, false, &red);
    EXPECT_EQ(frame.at<cv::Vec4b>(180, 15), cv::Vec4b(0, 0, 255, 255));  // jaw in the colour given
    EXPECT_EQ(frame.at<cv::Vec4b>(30, 140),
              cv::Vec4b(255, 0, 0, 255));  // forehead point 69 in its own colour
}

TEST_F(FaceOverlayTest, OtherListsAreDrawnAsDots) {
    cv::Mat frame = cv::Mat::zeros(100, 100, CV_8UC4);
    std::vector<cv::Point2f> points = {{20, 20}, {80, 80}, {20, 80}};
    UB_FaceDetector::DrawFaceLandmark(frame, points, cv::Scalar(255, 255, 0, 255), 2);
    for (const auto& p : points)
        EXPECT_EQ(frame.at<cv::Vec4b>(cv::Point(p)), cv::Vec4b(255, 255, 0, 255));
    EXPECT_EQ(frame.at<cv::Vec4b>(50, 50), cv::Vec4b(0, 0, 0, 0));  // not joined by lines
    // Points outside the frame are clipped by the drawing, not reported.
    std::vector<cv::Point2f> outside(73, cv::Point2f(-500, 900));
    EXPECT_NO_THROW(
        UB_FaceDetector::DrawFaceLandmark(frame, outside, cv::Scalar(255, 0, 0, 255), 2));
}
