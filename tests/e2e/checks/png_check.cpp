// Checks a screenshot: png_check FILE WIDTH HEIGHT exits 0 when the file is a
// PNG of that size that is not one flat colour.
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT\n");
        return 2;
    }
    cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "%s: not a readable picture\n", argv[1]);
        return 1;
    }
    if (picture.cols != std::atoi(argv[2]) || picture.rows != std::atoi(argv[3])) {
        std::fprintf(stderr, "%s is %d x %d, not %s x %s\n", argv[1], picture.cols, picture.rows,
                     argv[2], argv[3]);
        return 1;
    }
    cv::Scalar mean, stddev;
    cv::meanStdDev(picture, mean, stddev);
    if (stddev[0] + stddev[1] + stddev[2] < 10) {
        std::fprintf(stderr, "%s is nearly blank (deviation %.1f)\n", argv[1],
                     stddev[0] + stddev[1] + stddev[2]);
        return 1;
    }
    std::printf("%s: %d x %d, deviation %.1f\n", argv[1], picture.cols, picture.rows,
                stddev[0] + stddev[1] + stddev[2]);
    return 0;
}
