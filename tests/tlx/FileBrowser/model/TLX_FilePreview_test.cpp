// Preview pictures: the 128-pixel rule, the square from the origin corner,
// and the file and OpenCV variants on real picture files.
#include <filesystem>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/gui/texture.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_File.h"

using namespace tlx::FileBrowser;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// An RGB picture, red in its left half and blue in its right half, with its
// top 10 rows (at most) green (rows top-down as in a Mat).
cv::Mat Halves(int width, int height) {
    cv::Mat rgb(height, width, CV_8UC3, cv::Scalar(255, 0, 0));
    rgb(cv::Rect(width / 2, 0, width - width / 2, height)).setTo(cv::Scalar(0, 0, 255));
    rgb(cv::Rect(0, 0, width, std::min(10, height))).setTo(cv::Scalar(0, 255, 0));
    return rgb;
}

std::shared_ptr<platform::Texture2D> Texture(const cv::Mat& rgb) {
    auto texture =
        std::make_shared<platform::Texture2D>(rgb.cols, rgb.rows, platform::TextureFormat::RGB24);
    platform::MatToTexture(rgb, *texture);
    return texture;
}

// The colour of the sprite's texture at (x, y) counted from the bottom-left, as RGB.
cv::Vec3b At(const platform::ui::Sprite& sprite, int x, int y) {
    const auto& pixels = sprite.texture->pixels();
    const size_t at = (static_cast<size_t>(y) * sprite.texture->width() + x) * 3;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

}  // namespace

TEST(TLX_FilePreview, ShorterSideBecomes128AndTheSquareComesFromTheOriginCorner) {
    struct Case {
        int w, h, scaledW, scaledH;
    } cases[] = {
        {640, 480, 170, 128}, {480, 640, 128, 170}, {300, 300, 128, 128}, {200, 3, 8533, 128}};
    for (const auto& c : cases) {
        TLX_File entry;
        std::shared_ptr<platform::Texture2D> source = Texture(Halves(c.w, c.h));
        std::weak_ptr<platform::Texture2D> watch = source;
        entry.loadIcon(std::move(source));
        EXPECT_TRUE(entry.isLoadIcon);
        EXPECT_TRUE(watch.expired()) << "the full-size picture is released at once";
        platform::ui::Sprite icon = entry.PreviewIcon();
        ASSERT_FALSE(icon.empty());
        EXPECT_EQ(icon.texture->width(), c.scaledW) << c.w << "x" << c.h;
        EXPECT_EQ(icon.texture->height(), c.scaledH) << c.w << "x" << c.h;
        EXPECT_EQ(icon.pixelWidth(), 128);
        EXPECT_EQ(icon.pixelHeight(), 128);
        EXPECT_EQ(icon.x, 0);
        EXPECT_EQ(icon.y, 0);
    }
    // Landscape: the square holds the left (red) part; portrait: the bottom
    // rows, far from the green top.
    TLX_File wide;
    wide.loadIcon(Texture(Halves(640, 480)));
    EXPECT_EQ(At(wide.PreviewIcon(), 10, 60), cv::Vec3b(255, 0, 0));
    TLX_File tall;
    tall.loadIcon(Texture(Halves(480, 640)));
    EXPECT_EQ(At(tall.PreviewIcon(), 10, 120), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(At(tall.PreviewIcon(), 10, 169), cv::Vec3b(0, 255, 0)) << "the top is outside";

    TLX_File none;
    none.loadIcon(nullptr);
    EXPECT_TRUE(none.isLoadIcon);
    EXPECT_TRUE(none.PreviewIcon().empty());
}

TEST(TLX_FilePreview, APictureOfThePreviewSizeKeepsItsSize) {
    EXPECT_EQ(TLX_File::PreviewSize(640, 480), cv::Size(170, 128));
    EXPECT_EQ(TLX_File::PreviewSize(480, 640), cv::Size(128, 170));
    EXPECT_EQ(TLX_File::PreviewSize(300, 300), cv::Size(128, 128));
    EXPECT_EQ(TLX_File::PreviewSize(4032, 3024), cv::Size(170, 128));
    // What the preview loader relies on when it scales pictures down first.
    for (int w = 1; w <= 5000; w += 7) {
        for (int h : {1, 127, 128, 129, 480, 481, 1080, 3024, 4999}) {
            const cv::Size once = TLX_File::PreviewSize(w, h);
            EXPECT_EQ(TLX_File::PreviewSize(once.width, once.height), once) << w << "x" << h;
        }
    }
}

TEST(TLX_FilePreview, ResizeStretchesIntoTheExactSize) {
    auto source = Texture(Halves(64, 48));
    auto scaled = TLX_File::ResizeImage(*source, 10, 30);
    EXPECT_EQ(scaled->width(), 10);
    EXPECT_EQ(scaled->height(), 30);
    EXPECT_EQ(source->width(), 64) << "the source is untouched";
}

TEST(TLX_FilePreview, FromFilesInBothVariants) {
    TempDir temp;
    cv::Mat bgr;
    cv::cvtColor(Halves(640, 480), bgr, cv::COLOR_RGB2BGR);
    ASSERT_TRUE(cv::imwrite((temp / "p.png").string(), bgr));
    ASSERT_TRUE(cv::imwrite((temp / "p.bmp").string(), bgr));
    testing_support::WriteFile(temp / "broken.jpg", "not a picture");

    TLX_File fromFile((temp / "p.png").string());
    fromFile.loadIcon();
    EXPECT_TRUE(fromFile.isLoadIcon);
    ASSERT_FALSE(fromFile.PreviewIcon().empty());
    EXPECT_EQ(fromFile.PreviewIcon().texture->width(), 170);

    TLX_File viaCv((temp / "p.png").string());
    viaCv.loadIconCv();
    EXPECT_TRUE(viaCv.isStartLoadIcon);
    EXPECT_TRUE(viaCv.isLoadIcon);
    ASSERT_EQ(viaCv.PreviewIconMat.size(), cv::Size(170, 128));
    EXPECT_EQ(viaCv.PreviewIconMat.at<cv::Vec3b>(64, 10), cv::Vec3b(255, 0, 0)) << "RGB order";
    platform::ui::Sprite icon = viaCv.PreviewIcon();
    ASSERT_FALSE(icon.empty());
    EXPECT_TRUE(viaCv.PreviewIconMat.empty()) << "converted once, then released";
    ASSERT_NE(viaCv.Icontexture, nullptr);
    EXPECT_EQ(viaCv.Icontexture->format(), platform::TextureFormat::RGB24);
    EXPECT_EQ(icon.pixelWidth(), 128);
    EXPECT_EQ(At(icon, 60, 60), cv::Vec3b(255, 0, 0));

    // BMP is not a preview kind; a broken or missing picture ends without one.
    for (const char* name : {"p.bmp", "broken.jpg", "missing.png"}) {
        TLX_File a((temp / name).string()), b((temp / name).string());
        a.loadIcon();
        b.loadIconCv();
        EXPECT_TRUE(a.isLoadIcon && b.isLoadIcon) << name;
        EXPECT_TRUE(a.PreviewIcon().empty()) << name;
        EXPECT_TRUE(b.PreviewIcon().empty()) << name;
    }
}
