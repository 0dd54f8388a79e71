#pragma once
// Texture2D is a picture the engine can draw: RGBA32 or RGB24 pixels kept in
// memory with the rows bottom-up (as textures have them), and a copy in the
// window backend that Apply() brings up to date. cv::Mat rows run top-down, so
// the copies between the two flip the rows.
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace platform {

enum class TextureFormat { RGBA32, RGB24 };

class Texture2D {
  public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int channels() const { return format_ == TextureFormat::RGBA32 ? 4 : 3; }

    // Rows bottom-up, width x channels bytes each.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Copies raw bottom-up data of exactly width x height x channels bytes.
    // Throws std::invalid_argument for another size.
    void LoadRawTextureData(const uint8_t* data, size_t size);
    // Sends the pixels to the window backend.
    void Apply();

    // What ImGui draws with (the backend's texture); null until first applied.
    void* handle();

  private:
    int width_;
    int height_;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
    void* handle_ = nullptr;
    bool dirty_ = true;
};

// Copies an 8-bit RGBA or RGB Mat of the texture's size and channel count into
// it, flipping the rows, and applies it. Throws std::invalid_argument on a mismatch.
void MatToTexture(const cv::Mat& mat, Texture2D& texture);
// MatToTexture's copy without the upload: touches only the texture's pixels,
// so a worker thread may fill a texture that the main thread then applies.
void MatToPixels(const cv::Mat& mat, Texture2D& texture);
// Copies the texture into `mat` (reallocated to fit), flipping the rows back.
void TextureToMat(const Texture2D& texture, cv::Mat& mat);

}  // namespace platform
