// Checks a recording: avi_check FILE MIN_FRAMES [SECONDS] exits 0 when OpenCV
// reads the file as Motion-JPEG with at least MIN_FRAMES frames that decode
// and, with SECONDS, when it plays for SECONDS (within 10 %) at the rate it
// states: a recording plays at the speed it was filmed.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: avi_check FILE MIN_FRAMES [SECONDS]\n");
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
    if (argc == 4) {
        const double filmed = std::atof(argv[3]);
        const double plays = static_cast<double>(frames) / fps;
        if (std::fabs(plays - filmed) > 0.1 * filmed) {
            std::fprintf(stderr, "%s plays for %.2f s, not the %.2f s filmed\n", argv[1], plays,
                         filmed);
            return 1;
        }
    }
    return 0;
}
