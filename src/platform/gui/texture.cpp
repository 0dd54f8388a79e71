#include "platform/gui/texture.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/engine/engine.h"

namespace platform {

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : width_(width), height_(height), format_(format) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("texture size " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    pixels_.assign(static_cast<size_t>(width) * height * channels(), 0);
}

Texture2D::~Texture2D() {
    if (handle_ && Engine::HasBackend())
        Engine::Get().backend().DestroyTexture(handle_);
}

void Texture2D::LoadRawTextureData(const uint8_t* data, size_t size) {
    if (size != pixels_.size()) {
        throw std::invalid_argument("texture data of " + std::to_string(size) +
                                    " bytes for a texture of " + std::to_string(pixels_.size()));
    }
    std::memcpy(pixels_.data(), data, size);
    dirty_ = true;
}

void Texture2D::Apply() {
    dirty_ = true;
    if (!Engine::HasBackend())
        return;
    Backend& backend = Engine::Get().backend();
    if (!handle_)
        handle_ = backend.CreateTexture(width_, height_, format_ == TextureFormat::RGBA32);
    if (handle_) {
        backend.UpdateTexture(handle_, pixels_.data(), width_ * channels());
        Engine::Get().NoteTextureChange();
    }
    dirty_ = false;
}

void* Texture2D::handle() {
    if (dirty_ || !handle_)
        Apply();
    return handle_;
}

void MatToTexture(const cv::Mat& mat, Texture2D& texture) {
    MatToPixels(mat, texture);
    texture.Apply();
}

void MatToPixels(const cv::Mat& mat, Texture2D& texture) {
    if (mat.cols != texture.width() || mat.rows != texture.height() || mat.depth() != CV_8U ||
        mat.channels() != texture.channels()) {
        throw std::invalid_argument(
            "MatToTexture: a " + std::to_string(mat.cols) + " x " + std::to_string(mat.rows) +
            " Mat with " + std::to_string(mat.channels()) + " channels for a " +
            std::to_string(texture.width()) + " x " + std::to_string(texture.height()) +
            " texture with " + std::to_string(texture.channels()));
    }
    const size_t rowBytes = static_cast<size_t>(mat.cols) * mat.channels();
    uint8_t* out = texture.pixels().data();
    for (int y = 0; y < mat.rows; ++y) {
        std::memcpy(out + rowBytes * (mat.rows - 1 - y), mat.ptr(y), rowBytes);
    }
}

void TextureToMat(const Texture2D& texture, cv::Mat& mat) {
    mat.create(texture.height(), texture.width(), CV_8UC(texture.channels()));
    const size_t rowBytes = static_cast<size_t>(mat.cols) * mat.channels();
    const uint8_t* in = texture.pixels().data();
    for (int y = 0; y < mat.rows; ++y) {
        std::memcpy(mat.ptr(y), in + rowBytes * (mat.rows - 1 - y), rowBytes);
    }
}

}  // namespace platform
