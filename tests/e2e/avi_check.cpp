// Checks a recording: avi_check FILE MIN_FRAMES exits 0 when OpenCV reads the
// file as Motion-JPEG with at least MIN_FRAMES frames that decode.
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: avi_check FILE MIN_FRAMES\n");
        return 2;
    }
    cv::VideoCapture clip(argv[1]);
    if (!clip.isOpened()) {
        std::fprintf(stderr, "%s does not open as a video\n", argv[1]);
        return 1;
    }
    const int fourcc = static_cast<int>(clip.get(cv::CAP_PROP_FOURCC));
    if (fourcc != cv::VideoWriter::fourcc('M', 'J', 'P', 'G')) {
        std::fprintf(stderr, "%s is not Motion-JPEG\n", argv[1]);
        return 1;
    }
    cv::Mat frame;
    long frames = 0;
    while (clip.read(frame)) ++frames;
    const double fps = clip.get(cv::CAP_PROP_FPS);
    std::printf("%s: %ld frames at %.2f frames per second\n", argv[1], frames, fps);
    if (frames < std::atol(argv[2]) || fps <= 0) {
        std::fprintf(stderr, "%s has too few frames\n", argv[1]);
        return 1;
    }
    return 0;
}
