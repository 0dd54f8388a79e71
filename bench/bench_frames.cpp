#include "bench_frames.h"

#include <algorithm>
#include <map>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace bench {
namespace {

// Centre of the face in astronaut.png (512 x 512), in its own pixels.
const cv::Point2d kFaceCentre(225, 130);

// The scale of the portrait for a frame height: the face (about 100 pixels
// high in the original) must stay above the 80-pixel window of dlib's frontal
// face detector, which runs without upsampling.
double ScaleFor(cv::Size size) {
    return size.height <= 240 ? 0.95 : 1.25;
}

// The offset of the scaled picture along one axis: the face centred where the
// picture allows it, and the frame covered by the picture wherever it can be.
int Offset(int frame, int picture, double faceCentre) {
    int wanted = static_cast<int>(frame / 2.0 - faceCentre);
    if (picture >= frame)
        return std::clamp(wanted, frame - picture, 0);
    return std::clamp(wanted, 0, frame - picture);
}

cv::Mat MakeFrame(cv::Size size) {
    cv::Mat bgr = cv::imread(TestDataPath("astronaut.png"), cv::IMREAD_COLOR);
    if (bgr.empty())
        return {};
    const double scale = ScaleFor(size);
    cv::Mat scaled;
    cv::resize(bgr, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::Mat rgba;
    cv::cvtColor(scaled, rgba, cv::COLOR_BGR2RGBA);

    cv::Mat frame(size, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    const int dx = Offset(size.width, rgba.cols, kFaceCentre.x * scale);
    const int dy = Offset(size.height, rgba.rows, kFaceCentre.y * scale);
    // The part of the scaled picture that lands inside the frame.
    cv::Rect inFrame = cv::Rect(dx, dy, rgba.cols, rgba.rows) & cv::Rect(cv::Point(), size);
    rgba(inFrame - cv::Point(dx, dy)).copyTo(frame(inFrame));
    return frame;
}

}  // namespace

std::string TestDataPath(const std::string& name) {
    return std::string(UMBRASCAN_TEST_DATA_DIR) + "/" + name;
}

const cv::Mat& FaceFrameRgba(cv::Size size) {
    static std::map<std::pair<int, int>, cv::Mat> frames;
    auto key = std::make_pair(size.width, size.height);
    auto it = frames.find(key);
    if (it == frames.end())
        it = frames.emplace(key, MakeFrame(size)).first;
    return it->second;
}

}  // namespace bench
