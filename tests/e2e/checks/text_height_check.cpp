// Measures the text in a rectangle of a screenshot:
//   text_height_check FILE X Y WIDTH HEIGHT MIN_LINE
// The rectangle's most common colour is its background; pixels far from it
// are text. Rows holding text pixels form the text lines (runs of rows), and
// each line's height is the glyphs' ink from the highest ascender to the
// lowest descender. Exits 0 when there is text, every line is at least
// MIN_LINE pixels high and the background is one flat colour (an opaque box:
// nothing behind it shows through).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {

int Distance(const cv::Vec3b& a, const cv::Vec3b& b) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: text_height_check FILE X Y WIDTH HEIGHT MIN_LINE\n");
        return 2;
    }
    const cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "%s: not a readable picture\n", argv[1]);
        return 1;
    }
    const cv::Rect rect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::atoi(argv[5]));
    const int minLine = std::atoi(argv[6]);
    if ((rect & cv::Rect(0, 0, picture.cols, picture.rows)) != rect || rect.area() == 0) {
        std::fprintf(stderr, "%s: the rectangle is not inside the %d x %d picture\n", argv[1],
                     picture.cols, picture.rows);
        return 1;
    }
    const cv::Mat area = picture(rect);
    std::map<int, int> counts;
    for (int y = 0; y < area.rows; ++y)
        for (int x = 0; x < area.cols; ++x) {
            const cv::Vec3b p = area.at<cv::Vec3b>(y, x);
            ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
        }
    int key = 0, most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            key = colour;
            most = count;
        }
    const cv::Vec3b background(key >> 16, (key >> 8) & 0xFF, key & 0xFF);

    // Text pixels differ clearly from the background; pixels in between are
    // the glyphs' soft edges, or a picture behind a see-through box.
    constexpr int kText = 80, kFlat = 2;
    std::vector<bool> textRows(area.rows, false);
    long uneven = 0, plain = 0;
    for (int y = 0; y < area.rows; ++y)
        for (int x = 0; x < area.cols; ++x) {
            const int d = Distance(area.at<cv::Vec3b>(y, x), background);
            if (d >= kText)
                textRows[y] = true;
            else if (d > kFlat)
                ++uneven;
            else
                ++plain;
        }
    std::vector<int> lines;
    for (int y = 0; y < area.rows;) {
        if (!textRows[y]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < area.rows && textRows[end]) ++end;
        lines.push_back(end - y);
        y = end;
    }
    std::printf("%s: %zu text lines, heights", argv[1], lines.size());
    for (int h : lines) std::printf(" %d", h);
    // Soft glyph edges are a small share of the rectangle; a picture showing
    // through makes much of it uneven.
    const double unevenShare = double(uneven) / double(uneven + plain);
    std::printf(" px; uneven background %.1f %%\n", 100 * unevenShare);
    if (lines.empty()) {
        std::fprintf(stderr, "%s: no text in the rectangle\n", argv[1]);
        return 1;
    }
    for (int h : lines)
        if (h < minLine) {
            std::fprintf(stderr, "%s: a text line is %d px high, less than %d\n", argv[1], h,
                         minLine);
            return 1;
        }
    if (unevenShare > 0.05) {
        std::fprintf(stderr, "%s: the background is not flat: the box is see-through\n", argv[1]);
        return 1;
    }
    return 0;
}
