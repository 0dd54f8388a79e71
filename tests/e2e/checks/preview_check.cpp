// Checks that a part of a screenshot shows a photo rather than a stock icon:
// preview_check FILE X Y WIDTH HEIGHT exits 0 when the rectangle (pixels,
// top-left origin) is colourful. The browser's stock icons are grey line
// drawings; a camera photo's preview has coloured pixels.
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: preview_check FILE X Y WIDTH HEIGHT\n");
        return 2;
    }
    cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "%s: not a readable picture\n", argv[1]);
        return 1;
    }
    const cv::Rect part(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::atoi(argv[5]));
    if ((part & cv::Rect(0, 0, picture.cols, picture.rows)) != part || part.area() == 0) {
        std::fprintf(stderr, "%s: the rectangle is outside the picture\n", argv[1]);
        return 2;
    }
    double chroma = 0;
    for (int y = part.y; y < part.y + part.height; ++y) {
        for (int x = part.x; x < part.x + part.width; ++x) {
            const cv::Vec3b p = picture.at<cv::Vec3b>(y, x);
            chroma += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
        }
    }
    chroma /= part.area();
    std::printf("%s: mean chroma %.1f in %d,%d %dx%d\n", argv[1], chroma, part.x, part.y,
                part.width, part.height);
    if (chroma < 15) {
        std::fprintf(stderr, "%s: no photo in that part (grey, chroma %.1f)\n", argv[1], chroma);
        return 1;
    }
    return 0;
}
