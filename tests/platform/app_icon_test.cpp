// The app's icon among the assets: a picture for every desktop size, opaque
// in the middle (a filled tile, not line art that vanishes on dark panels),
// and a scalable version that is well-formed XML.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace {

namespace fs = std::filesystem;

const fs::path kTheme = fs::path(UMBRASCAN_SOURCE_ASSETS) / "appicon" / "hicolor";
constexpr const char* kId = "io.github.umbrascan.Umbrascan";

class AppIconPng : public testing::TestWithParam<int> {};

TEST_P(AppIconPng, HasItsSizeAndIsOpaqueInTheMiddle) {
    const int size = GetParam();
    const std::string edge = std::to_string(size);
    const fs::path file = kTheme / (edge + "x" + edge) / "apps" / (std::string(kId) + ".png");
    const cv::Mat icon = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(icon.empty()) << file;
    ASSERT_EQ(icon.type(), CV_8UC4) << file;
    EXPECT_EQ(icon.size(), cv::Size(size, size));
    // The middle and a point between the centre and each corner: the tile shows there.
    for (const cv::Point p : {cv::Point(size / 2, size / 2), cv::Point(size / 4, size / 4),
                              cv::Point(3 * size / 4, size / 4), cv::Point(size / 4, 3 * size / 4),
                              cv::Point(3 * size / 4, 3 * size / 4)}) {
        EXPECT_EQ(icon.at<cv::Vec4b>(p)[3], 255) << size << " px at " << p;
    }
    // The corner itself stays clear: the tile's corners are rounded.
    EXPECT_EQ(icon.at<cv::Vec4b>(0, 0)[3], 0) << size << " px";
}

INSTANTIATE_TEST_SUITE_P(DesktopSizes, AppIconPng,
                         testing::Values(16, 24, 32, 48, 64, 128, 256, 512));

TEST(AppIconSvg, IsWellFormed) {
    const fs::path file = kTheme / "scalable" / "apps" / (std::string(kId) + ".svg");
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    }
    const std::string command = "xmllint --noout '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
