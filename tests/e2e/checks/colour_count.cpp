// Counts a colour in a screenshot: colour_count FILE R G B MIN_PIXELS X Y W H
// exits 0 when at least MIN_PIXELS pixels inside the rectangle X, Y, W, H
// (top-left origin) are within 40 of R, G, B in every channel.
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: colour_count FILE R G B MIN_PIXELS X Y W H\n");
        return 2;
    }
    const cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "%s: not a readable picture\n", argv[1]);
        return 1;
    }
    const cv::Rect region =
        cv::Rect(std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9])) &
        cv::Rect(0, 0, picture.cols, picture.rows);
    const int r = std::atoi(argv[2]), g = std::atoi(argv[3]), b = std::atoi(argv[4]);
    const cv::Scalar low(b - 40, g - 40, r - 40), high(b + 40, g + 40, r + 40);
    cv::Mat inside;
    cv::inRange(picture(region), low, high, inside);
    const int count = cv::countNonZero(inside);
    const int wanted = std::atoi(argv[5]);
    if (count < wanted) {
        std::fprintf(stderr, "%s: %d pixels of %d,%d,%d in the region, not %d\n", argv[1], count, r,
                     g, b, wanted);
        return 1;
    }
    std::printf("%s: %d pixels of %d,%d,%d in the region\n", argv[1], count, r, g, b);
    return 0;
}
