/*
 * Holds a picture's pixels in two row orders and converts between them lazily, whichever accessor
 * is called. Writers go through the non-const accessors, whose flags record which store is now
 * stale. Apply() then uploads the top-down store, creating the backend texture on first use, and
 * handle() calls it when an upload is still due. The Mat functions copy through the top-down
 * store, so they need no flip.
 */
#include "platform/gui/texture.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/engine/engine.h"

namespace platform {

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : width_(width), height_(height), format_(format) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("texture size " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    // The cast comes first so that the whole product is computed in size_t: 640 x 480 in RGBA32
    // gives 1228800 bytes.
    size_ = static_cast<size_t>(width) * height * channels();
    rows_.assign(size_, 0);
}

namespace {

// Copies `from` into `to` with the order of its rows turned round.
void FlipRows(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int rows,
              size_t rowBytes) {
    to.resize(from.size());
    for (int y = 0; y < rows; ++y)
        std::memcpy(to.data() + rowBytes * (rows - 1 - y), from.data() + rowBytes * y, rowBytes);
}

}  // namespace

// Const because reads need it too; it may still rewrite the mutable stores. After the flip both
// stores agree, so the bottom-up one stays current.
void Texture2D::SyncRows() const {
    if (!bottomUpOwned_)
        return;
    FlipRows(bottomUp_, rows_, height_, static_cast<size_t>(width_) * channels());
    bottomUpOwned_ = false;
    bottomUpCurrent_ = true;
}

const std::vector<uint8_t>& Texture2D::pixels() const {
    if (!bottomUpCurrent_) {
        FlipRows(rows_, bottomUp_, height_, static_cast<size_t>(width_) * channels());
        bottomUpCurrent_ = true;
    }
    return bottomUp_;
}

std::vector<uint8_t>& Texture2D::pixels() {
    // The const overload fills the bottom-up store first, so a caller that changes a few pixels
    // keeps the rest.
    std::as_const(*this).pixels();
    bottomUpOwned_ = true;
    return bottomUp_;
}

const std::vector<uint8_t>& Texture2D::rows() const {
    SyncRows();
    return rows_;
}

std::vector<uint8_t>& Texture2D::rows() {
    SyncRows();
    // The caller may write through the reference, so the next pixels() call must flip again.
    bottomUpCurrent_ = false;
    return rows_;
}

Texture2D::~Texture2D() {
    if (handle_ && Engine::HasBackend())
        Engine::Get().backend().DestroyTexture(handle_);
}

void Texture2D::LoadRawTextureData(const uint8_t* data, size_t size) {
    if (size != size_) {
        throw std::invalid_argument("texture data of " + std::to_string(size) +
                                    " bytes for a texture of " + std::to_string(size_));
    }
    std::vector<uint8_t>& to = rows();
    const size_t rowBytes = static_cast<size_t>(width_) * channels();
    // Source row 0 is the bottom one: with a height of 3 it lands in stored row 2.
    for (int y = 0; y < height_; ++y)
        std::memcpy(to.data() + rowBytes * (height_ - 1 - y), data + rowBytes * y, rowBytes);
    dirty_ = true;
}

void Texture2D::Apply() {
    // Set before the backend check, so without a backend the upload stays due and handle() tries
    // again.
    dirty_ = true;
    if (!Engine::HasBackend())
        return;
    Backend& backend = Engine::Get().backend();
    if (!handle_)
        handle_ = backend.CreateTexture(width_, height_, format_ == TextureFormat::RGBA32);
    if (handle_) {
        backend.UpdateTexture(handle_, std::as_const(*this).rows().data(), width_ * channels());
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
    // A Mat header over the texture's own memory. Size and type already match, so copyTo writes
    // there instead of allocating.
    cv::Mat rows(mat.rows, mat.cols, mat.type(), texture.rows().data());
    mat.copyTo(rows);
}

void TextureToMat(const Texture2D& texture, cv::Mat& mat) {
    mat.create(texture.height(), texture.width(), CV_8UC(texture.channels()));
    // The cast only satisfies the Mat constructor; the pixels are just read.
    const cv::Mat rows(mat.rows, mat.cols, mat.type(), const_cast<uint8_t*>(texture.rows().data()));
    rows.copyTo(mat);
}

}  // namespace platform
