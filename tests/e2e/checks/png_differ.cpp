// Compares two screenshots: png_differ A B MIN_PIXELS [X Y W H] exits 0 when
// both are readable pictures of one size that differ in at least MIN_PIXELS
// pixels (by more than a little, in any channel), inside the rectangle
// X, Y, W, H (top-left origin) when one is given.
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 8) {
        std::fprintf(stderr, "usage: png_differ A B MIN_PIXELS [X Y W H]\n");
        return 2;
    }
    cv::Mat a = cv::imread(argv[1], cv::IMREAD_COLOR);
    cv::Mat b = cv::imread(argv[2], cv::IMREAD_COLOR);
    if (a.empty() || b.empty() || a.size() != b.size()) {
        std::fprintf(stderr, "%s and %s are not two pictures of one size\n", argv[1], argv[2]);
        return 1;
    }
    if (argc == 8) {
        const cv::Rect region = cv::Rect(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                                         std::atoi(argv[7])) &
                                cv::Rect(0, 0, a.cols, a.rows);
        a = a(region);
        b = b(region);
    }
    cv::Mat diff, channelMax;
    cv::absdiff(a, b, diff);
    cv::Mat channels[3];
    cv::split(diff, channels);
    channelMax = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    const int differing = cv::countNonZero(channelMax > 40);
    const int wanted = std::atoi(argv[3]);
    std::printf("%s vs %s: %d pixels differ\n", argv[1], argv[2], differing);
    return differing >= wanted ? 0 : 1;
}
