// The overlay half of UB_FaceDetector: the forehead points and the drawing of
// a face's landmarks as line segments.
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "detection/UB_FaceDetector.h"

namespace {

// Joins neighbouring indices from first to last, both included. With closed it also joins the two
// ends: 36 to 41 gives five links plus (36, 41), six in all.
void AddChain(std::vector<std::pair<int, int>>& segments, int first, int last, bool closed) {
    for (int i = first; i < last; ++i) segments.emplace_back(i, i + 1);
    if (closed)
        segments.emplace_back(first, last);
}

std::vector<std::pair<int, int>> BuildSegments(bool withForehead, bool onlyContour) {
    std::vector<std::pair<int, int>> segments;
    AddChain(segments, 0, 16, false);  // jaw
    if (!onlyContour) {
        AddChain(segments, 27, 30, false);  // nose bridge
        AddChain(segments, 17, 21, false);  // first brow
        AddChain(segments, 22, 26, false);  // second brow
        AddChain(segments, 30, 35, true);   // lower nose, closed through the tip
        AddChain(segments, 36, 41, true);   // first eye
        AddChain(segments, 42, 47, true);   // second eye
        AddChain(segments, 48, 59, true);   // outer lips
        AddChain(segments, 60, 67, true);   // inner lips
    }
    // Indices 68 to 72 are the points AddForeheadPoints appends; this open line touches neither
    // jaw nor brows.
    if (withForehead)
        AddChain(segments, 68, 72, false);
    return segments;
}

}  // namespace

// Appends five estimated points to a 68-point list, which then has 73. A second call on the same
// list therefore throws.
void UB_FaceDetector::AddForeheadPoints(std::vector<cv::Point2f>& points) {
    if (points.size() != 68) {
        throw std::invalid_argument("Invalid face landmark points");
    }
    // The vector runs from the lower end of the nose bridge to its top, so it follows the face's
    // size and tilt. With point 27 at (100, 100) and point 30 at (100, 140) it is (0, -40), and a
    // point 24 at (120, 80) puts p69 at (120, 40).
    const cv::Point2f v = points[27] - points[30];
    const cv::Point2f p68 = points[26] + 0.8f * v;
    const cv::Point2f p69 = points[24] + v;
    // The middle point is raised most and the outer two least, which rounds the arc. The order
    // runs from the point 26 side to the point 17 side, so the chain 68 to 72 does not cross
    // itself.
    const cv::Point2f p70 = (points[19] + points[24]) * 0.5f + 1.1f * v;
    const cv::Point2f p71 = points[19] + v;
    const cv::Point2f p72 = points[17] + 0.8f * v;
    points.insert(points.end(), {p68, p69, p70, p71, p72});
}

std::vector<std::pair<int, int>> UB_FaceDetector::LandmarkSegments(size_t count, bool onlyContour) {
    switch (count) {
        case 73:
            return BuildSegments(true, onlyContour);
        case 68:
            // A 68-point list gets the full set whatever onlyContour says.
            return BuildSegments(false, false);
        case 5:
            return {{0, 1}, {1, 4}, {4, 3}, {3, 2}};
        default:
            return {};
    }
}

void UB_FaceDetector::DrawFaceLandmark(cv::Mat& imgMat, const std::vector<cv::Point2f>& points,
                                       const cv::Scalar& color, int thickness, bool onlyContour,
                                       const cv::Scalar* foreheadColor) {
    const size_t count = points.size();
    // Other counts have no segments, so their points are drawn as dots.
    if (count != 73 && count != 68 && count != 5) {
        for (const cv::Point2f& p : points) cv::circle(imgMat, p, 2, color, cv::FILLED);
        return;
    }
    // The lists are built on the first call that gets here and then reused for later faces.
    static const auto full = LandmarkSegments(73, false);
    static const auto contour = LandmarkSegments(73, true);
    static const auto plain68 = LandmarkSegments(68, false);
    static const auto five = LandmarkSegments(5, false);
    const auto& segments = count == 5    ? five
                           : count == 68 ? plain68
                                         : (onlyContour ? contour : full);
    const cv::Scalar& forehead = foreheadColor != nullptr ? *foreheadColor : color;
    for (const auto& [a, b] : segments) {
        // The first index alone decides the colour, because no segment joins a point below 68 to
        // one from 68 up.
        const cv::Scalar& segmentColor = a >= 68 ? forehead : color;
        cv::line(imgMat, cv::Point(points[a]), cv::Point(points[b]), segmentColor, thickness);
    }
}
