#pragma once
// Texture2D is a picture the engine can draw: RGBA32 or RGB24 pixels kept in
// memory, and a copy in the window backend that Apply() brings up to date.
// Its interface shows the rows bottom-up (as textures have them): pixels()
// and LoadRawTextureData. It stores them top-down, as cv::Mat and the backend
// have them, so a frame from a Mat is copied once, without flipping, and goes
// to the backend as it stands; the bottom-up view is made only when asked for.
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

    // Rows bottom-up, width x channels bytes each. The reference holds until
    // the pixels are next written through rows(), MatToPixels or MatToTexture;
    // what is written through it reaches the backend at the next Apply().
    std::vector<uint8_t>& pixels();
    const std::vector<uint8_t>& pixels() const;
    // The same pixels with the rows top-down, as the backend receives them.
    std::vector<uint8_t>& rows();
    const std::vector<uint8_t>& rows() const;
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
    // Which of the two stores holds the pixels: rows_ always unless
    // bottomUpOwned_ (written through pixels()); bottomUp_ mirrors rows_
    // while bottomUpCurrent_.
    void SyncRows() const;
    size_t size_;
    mutable std::vector<uint8_t> rows_;
    mutable std::vector<uint8_t> bottomUp_;
    mutable bool bottomUpCurrent_ = false;
    mutable bool bottomUpOwned_ = false;
    void* handle_ = nullptr;
    bool dirty_ = true;
};

// Copies an 8-bit RGBA or RGB Mat of the texture's size and channel count into
// it and applies it. Throws std::invalid_argument on a mismatch.
void MatToTexture(const cv::Mat& mat, Texture2D& texture);
// MatToTexture's copy without the upload: touches only the texture's pixels,
// so a worker thread may fill a texture that the main thread then applies.
void MatToPixels(const cv::Mat& mat, Texture2D& texture);
// Copies the texture into `mat` (reallocated to fit).
void TextureToMat(const Texture2D& texture, cv::Mat& mat);

}  // namespace platform
