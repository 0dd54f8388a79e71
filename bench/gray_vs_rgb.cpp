// Runs dlib's frontal face detector through FaceLandmarkDetector on the grey
// and on the RGB version of every frame of the test clips and astronaut.png,
// and prints per file how many frames had a face on each and the mean
// detector time of each. This decides which picture the Base_Dlib detector
// is given.
//
// usage: umbrascan_gray_vs_rgb [files...]   (default: the test media)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench_frames.h"
#include "detection/FaceLandmarkDetector.h"
#include "platform/services/models.h"
#include "settings/UB_Options.h"

namespace {

// Each frame is timed this many times per picture; the fastest run counts,
// which keeps scheduler noise out of the means.
constexpr int kRuns = 3;

struct Tally {
    int frames = 0;
    int withFace = 0;  // frames with at least one face
    int faces = 0;     // faces over all frames
    double seconds = 0;
};

struct Comparison {
    Tally gray, rgb;
    int onlyGray = 0;   // frames with a face on the grey picture only
    int onlyRgb = 0;    // frames with a face on the RGB picture only
    double iouSum = 0;  // over frames where both found exactly one face
    int iouFrames = 0;
};

std::vector<cv::Mat> ReadFrames(const std::string& path) {
    std::vector<cv::Mat> frames;
    cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
    if (!image.empty()) {
        frames.push_back(image);
        return frames;
    }
    cv::VideoCapture capture(path);
    cv::Mat frame;
    while (capture.isOpened() && capture.read(frame)) frames.push_back(frame.clone());
    return frames;
}

double Detect(FaceLandmarkDetector& detector, const cv::Mat& picture, double threshold,
              std::vector<cv::Rect>& faces) {
    detector.SetImage(picture);
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        detector.Detect(threshold, faces);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void Count(Tally& tally, const std::vector<cv::Rect>& faces, double seconds) {
    tally.frames++;
    tally.withFace += faces.empty() ? 0 : 1;
    tally.faces += static_cast<int>(faces.size());
    tally.seconds += seconds;
}

Comparison Compare(FaceLandmarkDetector& detector, const std::vector<cv::Mat>& frames,
                   double threshold) {
    Comparison result;
    cv::Mat rgb, gray;
    std::vector<cv::Rect> onGray, onRgb;
    for (const cv::Mat& bgr : frames) {
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        double grayTime = Detect(detector, gray, threshold, onGray);
        double rgbTime = Detect(detector, rgb, threshold, onRgb);
        Count(result.gray, onGray, grayTime);
        Count(result.rgb, onRgb, rgbTime);
        if (!onGray.empty() && onRgb.empty())
            result.onlyGray++;
        if (onGray.empty() && !onRgb.empty())
            result.onlyRgb++;
        if (onGray.size() == 1 && onRgb.size() == 1) {
            const cv::Rect& a = onGray[0];
            const cv::Rect& b = onRgb[0];
            double overlap = (a & b).area();
            result.iouSum += overlap / (a.area() + b.area() - overlap);
            result.iouFrames++;
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(0);  // one core, as in umbrascan_bench
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    if (files.empty()) {
        files.push_back(bench::TestDataPath("astronaut.png"));
        files.push_back(bench::TestDataPath("astronaut_320x240.avi"));
        const std::string shared =
            std::string(UMBRASCAN_SOURCE_DIR) + "/../shared/media/astronaut_640x480.avi";
        if (std::filesystem::exists(shared))
            files.push_back(shared);
    }

    std::string error;
    auto detector = FaceLandmarkDetector::CreateWithFrontalFaceDetector(
        platform::FindModelFile("sp_human_face_68_for_mobile.dat").path, error);
    if (!detector) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    const double thresholds[] = {UB_Options::adjust_threshold_Base_Dlib, 0.0};
    std::printf(
        "Frames with a face / faces found / mean detector time per frame (fastest of %d runs)\n",
        kRuns);
    std::printf("%-22s %9s %6s | %-27s | %-27s | %9s %8s %8s\n", "file", "threshold", "frames",
                "grey picture", "RGB picture", "only grey", "only RGB", "mean IoU");
    int failures = 0;
    for (const std::string& path : files) {
        std::vector<cv::Mat> frames = ReadFrames(path);
        const std::string name = std::filesystem::path(path).filename().string();
        if (frames.empty()) {
            std::printf("%-22s cannot be read\n", name.c_str());
            ++failures;
            continue;
        }
        for (double threshold : thresholds) {
            Comparison c = Compare(*detector, frames, threshold);
            std::printf(
                "%-22s %9.2f %6d | %5d frames %4d %7.2f ms | %5d frames %4d %7.2f ms | %9d %8d "
                "%8.3f\n",
                name.c_str(), threshold, c.gray.frames, c.gray.withFace, c.gray.faces,
                1e3 * c.gray.seconds / c.gray.frames, c.rgb.withFace, c.rgb.faces,
                1e3 * c.rgb.seconds / c.rgb.frames, c.onlyGray, c.onlyRgb,
                c.iouFrames ? c.iouSum / c.iouFrames : 0.0);
        }
    }
    return failures == 0 ? 0 : 1;
}
