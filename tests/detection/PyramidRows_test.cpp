/*
 * Builds pyramid levels band by band with SizeLevel and MakeRows and compares them pixel for pixel
 * with the ones dlib makes whole. Generated pictures feed ExpectLevelsAsDlibMakesThem, which tries
 * each set of cuts from Bands on three levels in a row. SizeLevel comes before MakeRows on a
 * level, and a level is finished before the next is made from it. A last test gives MakeRows bands
 * with no rows of the level in them.
 */
#include "detection/PyramidRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// A picture with smooth gradients, sharp edges and noise: every weight and
// rounding of the resize shows in it.
cv::Mat Picture(int rows, int cols, int type, unsigned seed) {
    cv::Mat picture(rows, cols, type);
    cv::RNG rng(seed);
    // The upper bound is exclusive, so 256 lets 255 occur; a given seed yields the same noise on
    // each run.
    rng.fill(picture, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat ramp(rows, cols, type);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            ramp.ptr<unsigned char>(r)[c * picture.channels()] =
                static_cast<unsigned char>((r * 7 + c * 3) % 256);
    cv::addWeighted(picture, 0.5, ramp, 0.5, 0, picture);
    cv::rectangle(picture, {cols / 5, rows / 4, cols / 3, rows / 3}, cv::Scalar::all(255), -1);
    return picture;
}

// Row bands of a level of `rows` rows: one, several even ones, uneven ones,
// and one-row bands.
std::vector<std::vector<long>> Bands(long rows) {
    // A list of n + 1 cuts stands for n bands, each from one cut up to but not including the next.
    std::vector<std::vector<long>> bands = {{0, rows}};
    for (long n : {2L, 3L, 7L}) {
        std::vector<long> cuts;
        for (long b = 0; b <= n; ++b) cuts.push_back(rows * b / n);
        bands.push_back(cuts);
    }
    // In a level of 5 rows this is 0, 1, 2, 2, 3, 5, so the band at row 2 is empty.
    bands.push_back({0, 1, 2, rows / 2, rows / 2 + 1, rows});
    std::vector<long> single;
    for (long r = 0; r <= rows; ++r) single.push_back(r);
    bands.push_back(single);
    return bands;
}

template <typename Pixel>
bool SamePixels(const dlib::array2d<Pixel>& a, const dlib::array2d<Pixel>& b, std::string& where) {
    // Sizes come first, as the loops index both pictures by the size of a.
    if (a.nr() != b.nr() || a.nc() != b.nc()) {
        where = "size " + std::to_string(a.nc()) + "x" + std::to_string(a.nr()) + " against " +
                std::to_string(b.nc()) + "x" + std::to_string(b.nr());
        return false;
    }
    for (long r = 0; r < a.nr(); ++r)
        for (long c = 0; c < a.nc(); ++c)
            if (std::memcmp(&a[r][c], &b[r][c], sizeof(Pixel)) != 0) {
                where = "pixel (" + std::to_string(c) + ", " + std::to_string(r) + ")";
                return false;
            }
    return true;
}

// Makes three levels down from `picture` both ways, band by band here and
// whole by dlib, and compares every level pixel by pixel.
template <typename Pixel>
void ExpectLevelsAsDlibMakesThem(const cv::Mat& picture, const std::string& name) {
    const dlib::cv_image<Pixel> view(picture);
    const dlib::pyramid_down<6> pyr;
    dlib::array2d<Pixel> expected[3];
    pyr(view, expected[0]);
    pyr(expected[0], expected[1]);
    pyr(expected[1], expected[2]);
    for (const std::vector<long>& cuts : Bands(expected[0].nr())) {
        dlib::array2d<Pixel> made[3];
        for (int l = 0; l < 3; ++l) {
            const long rows = l == 0 ? view.nr() : made[l - 1].nr();
            const long cols = l == 0 ? view.nc() : made[l - 1].nc();
            pyramid_rows::SizeLevel(rows, cols, made[l]);
            // The same cut points, as fractions, on every level.
            const long levelRows = made[l].nr();
            const long whole = cuts.back();
            for (size_t b = 0; b + 1 < cuts.size(); ++b) {
                // The cuts were made for the first level and are scaled to this one: cut 200 of
                // 400 rows becomes 200 * 333 / 400 = 166 on a level of 333. One band's end is the
                // next one's start by the same formula, so rows are covered once; one-row bands
                // can shrink to nothing.
                const long first = cuts[b] * levelRows / whole;
                const long end = cuts[b + 1] * levelRows / whole;
                if (l == 0)
                    pyramid_rows::MakeRows(view, made[0], first, end);
                else
                    pyramid_rows::MakeRows(made[l - 1], made[l], first, end);
            }
            std::string where;
            EXPECT_TRUE(SamePixels(made[l], expected[l], where))
                << name << ", level " << l + 1 << ", " << cuts.size() - 1 << " bands: " << where;
        }
    }
}

TEST(PyramidRows, BandsPutTogetherEqualDlibsLevelsPixelForPixel) {
    const struct {
        int rows, cols;
    } sizes[] = {{480, 640}, {240, 320}, {720, 1280}, {97, 131}, {50, 43}, {7, 9}};
    unsigned seed = 1;
    for (const auto& size : sizes) {
        const std::string name = std::to_string(size.cols) + "x" + std::to_string(size.rows);
        ExpectLevelsAsDlibMakesThem<dlib::rgb_pixel>(Picture(size.rows, size.cols, CV_8UC3, seed++),
                                                     "RGB " + name);
        ExpectLevelsAsDlibMakesThem<unsigned char>(Picture(size.rows, size.cols, CV_8UC1, seed++),
                                                   "grey " + name);
    }
}

TEST(PyramidRows, BandsOutsideTheLevelWriteNothing) {
    const cv::Mat picture = Picture(60, 80, CV_8UC1, 7);
    const dlib::cv_image<unsigned char> view(picture);
    dlib::array2d<unsigned char> level;
    pyramid_rows::SizeLevel(view.nr(), view.nc(), level);
    // The value 3 marks untouched pixels. A 60-row picture gives a 50-row level, so the calls
    // below ask for rows 50 to 60 and for the empty band 5 to 5.
    dlib::assign_all_pixels(level, 3);
    pyramid_rows::MakeRows(view, level, level.nr(), level.nr() + 10);
    pyramid_rows::MakeRows(view, level, 5, 5);
    for (long r = 0; r < level.nr(); ++r)
        for (long c = 0; c < level.nc(); ++c) ASSERT_EQ(level[r][c], 3);
}

}  // namespace
