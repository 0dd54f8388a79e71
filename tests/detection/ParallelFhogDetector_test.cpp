#include "detection/ParallelFhogDetector.h"

#include <gtest/gtest.h>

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
        face.copyTo(crowd(cv::Rect(x, 960 - side - (x % 3) * 40, side, side)));
        x += side + 10;
    }
    pictures.push_back({"faces of many sizes", crowd});
    pictures.push_back({"face cut by the edge", portrait(cv::Rect(200, 0, 312, 330)).clone()});
    pictures.push_back({"smaller than the window", portrait(cv::Rect(150, 50, 60, 60)).clone()});
    pictures.push_back({"one level only", portrait(cv::Rect(100, 40, 90, 90)).clone()});
    pictures.push_back({"cat", rgbOf("chelsea.png")});
    pictures.push_back({"coffee", rgbOf("coffee.png")});
    return pictures;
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
                const std::vector<ParallelFhogDetector::Detection>& dlibs, const std::string& what) {
    ASSERT_EQ(ours.size(), dlibs.size()) << what;
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].rect, dlibs[i].rect) << what << " #" << i;
        EXPECT_EQ(ours[i].confidence, dlibs[i].confidence) << what << " #" << i;
        EXPECT_EQ(ours[i].weightIndex, dlibs[i].weightIndex) << what << " #" << i;
    }
}

void ExpectDlibsDetections(Detector& detector, const std::vector<Picture>& pictures,
                           int threads, std::initializer_list<double> adjusts, int& found) {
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
    for (int threads : {1, 4})
        ExpectDlibsDetections(detector, pictures, threads, {-0.6, 0.3}, found);
    EXPECT_GT(found, 30) << "the pictures hold faces at every threshold tried";
}

TEST(ParallelFhogDetector, FindsExactlyWhatTheCatDetectorFinds) {
    const std::string path = platform::FindModelFile("frontal_cat_face.svm").path;
    ASSERT_FALSE(path.empty());
    Detector detector;
    dlib::deserialize(path) >> detector;
    int found = 0;
    ExpectDlibsDetections(detector, Pictures(), 5, {-0.5, 0.0}, found);
    EXPECT_GT(found, 0) << "Chelsea's face is found";
}
