#include "platform/gui/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"

using namespace platform;

namespace {

// The headless backend, keeping what each texture was last sent.
class UploadRecorder : public HeadlessBackend {
  public:
    struct Upload {
        std::vector<uint8_t> rows;
        int pitch = 0;
        int count = 0;
    };

    void* CreateTexture(int width, int height, bool rgba) override {
        void* handle = HeadlessBackend::CreateTexture(width, height, rgba);
        heights_[handle] = height;
        // A new texture may get the handle of one freed before it.
        uploads->erase(handle);
        return handle;
    }
    void UpdateTexture(void* handle, const uint8_t* pixels, int pitch) override {
        Upload& upload = (*uploads)[handle];
        upload.rows.assign(pixels, pixels + static_cast<size_t>(pitch) * heights_.at(handle));
        upload.pitch = pitch;
        ++upload.count;
    }

    // Outlives the backend, which the engine owns.
    std::shared_ptr<std::map<void*, Upload>> uploads = std::make_shared<std::map<void*, Upload>>();

  private:
    std::map<void*, int> heights_;
};

class TextureUpload : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<UploadRecorder>();
        uploads_ = backend->uploads;
        WindowConfig config;
        config.width = 64;
        config.height = 64;
        std::string error;
        ASSERT_TRUE(Engine::Create(std::move(backend), config, error)) << error;
    }
    void TearDown() override { Engine::Destroy(); }

    // What the backend last got for `texture`, as a Mat of its rows in the order received.
    cv::Mat Uploaded(Texture2D& texture) {
        UploadRecorder::Upload& upload = uploads_->at(texture.handle());
        EXPECT_EQ(upload.pitch, texture.width() * texture.channels());
        return cv::Mat(texture.height(), texture.width(), CV_8UC(texture.channels()),
                       upload.rows.data())
            .clone();
    }
    int UploadCount(Texture2D& texture) { return uploads_->at(texture.handle()).count; }

    std::shared_ptr<std::map<void*, UploadRecorder::Upload>> uploads_;
};

// A picture whose every byte tells its row, column and channel apart.
cv::Mat Numbered(int rows, int cols, int channels) {
    cv::Mat mat(rows, cols, CV_8UC(channels));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols * channels; ++x) mat.ptr(y)[x] = uchar(40 * y + x);
    }
    return mat;
}

bool Same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

TEST_F(TextureUpload, TheBackendGetsTheMatsRowsTopDownWhilePixelsStayBottomUp) {
    const cv::Mat wide = Numbered(4, 6, 4);
    struct Case {
        const char* name;
        cv::Mat mat;
        TextureFormat format;
    } cases[] = {
        {"RGBA", Numbered(3, 2, 4), TextureFormat::RGBA32},
        {"RGB", Numbered(2, 3, 3), TextureFormat::RGB24},
        {"a part of a wider Mat", wide(cv::Rect(1, 1, 3, 3)), TextureFormat::RGBA32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D texture(c.mat.cols, c.mat.rows, c.format);
        MatToTexture(c.mat, texture);
        EXPECT_TRUE(Same(Uploaded(texture), c.mat));
        EXPECT_EQ(UploadCount(texture), 1);

        // The engine's view is unchanged: the first row of pixels() is the picture's bottom row.
        const size_t rowBytes = static_cast<size_t>(c.mat.cols) * c.mat.channels();
        const std::vector<uint8_t>& pixels = std::as_const(texture).pixels();
        ASSERT_EQ(pixels.size(), rowBytes * c.mat.rows);
        for (int y = 0; y < c.mat.rows; ++y) {
            const uint8_t* row = pixels.data() + rowBytes * (c.mat.rows - 1 - y);
            EXPECT_TRUE(std::equal(row, row + rowBytes, c.mat.ptr(y))) << "row " << y;
        }
        cv::Mat back;
        TextureToMat(texture, back);
        EXPECT_TRUE(Same(back, c.mat));
    }
}

// Every way into the pixels ends up in the backend the right way up.
TEST_F(TextureUpload, BottomUpWritesReachTheBackendTopDown) {
    const cv::Mat picture = Numbered(3, 2, 4);
    cv::Mat bottomUp;
    cv::flip(picture, bottomUp, 0);
    const std::vector<uint8_t> raw(bottomUp.datastart, bottomUp.dataend);

    Texture2D texture(2, 3);
    texture.LoadRawTextureData(raw.data(), raw.size());
    texture.Apply();
    EXPECT_TRUE(Same(Uploaded(texture), picture));

    // Written through pixels(): the old contents are there, the change shows at Apply().
    MatToTexture(cv::Mat(3, 2, CV_8UC4, cv::Scalar::all(9)), texture);
    std::vector<uint8_t>& pixels = texture.pixels();
    EXPECT_EQ(pixels[0], 9);
    pixels = raw;
    cv::Mat beforeApply;
    TextureToMat(texture, beforeApply);
    EXPECT_TRUE(Same(beforeApply, picture));
    texture.Apply();
    EXPECT_TRUE(Same(Uploaded(texture), picture));

    // A Mat after a write through pixels() wins over it.
    const cv::Mat next = Numbered(3, 2, 4) + cv::Scalar::all(1);
    MatToTexture(next, texture);
    EXPECT_TRUE(Same(Uploaded(texture), next));
    EXPECT_EQ(std::as_const(texture).pixels()[0], next.ptr(2)[0]);
}
