#pragma once
// PictureRequest loads and decodes one picture from an address on a worker
// thread, so the main thread only waits frame by frame and turns the finished
// pixels into a texture. It stands in for the phone's web request for
// textures.
//
// Implemented: "file:" addresses ("file:///abs/path", "file:/abs/path"), read
// as raw paths (no percent-decoding, as the browser builds them); any picture
// OpenCV decodes. Missing: network addresses (they fail with a message).
#include <functional>
#include <future>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "platform/gui/texture.h"

namespace platform {

// Reads and decodes the picture file `path` into 8-bit RGB (rows top-down),
// as stored: an EXIF orientation is not applied (callers rotate by it).
// Empty, with `error` set, when the file cannot be read, is larger than
// PictureRequest::kMaxBytes or is not a picture OpenCV decodes. Any thread.
cv::Mat DecodePictureFile(const std::string& path, std::string& error);

class PictureRequest {
  public:
    // Starts loading `address` at once on a worker thread.
    explicit PictureRequest(std::string address);
    // The size a decoded picture of the given size is to be scaled down to
    // on the worker thread; a size not smaller in both directions keeps the
    // picture as decoded. Called on the worker thread.
    using FitSize = std::function<cv::Size(cv::Size)>;
    // Starts loading the picture file `path` itself at once on a worker
    // thread: no address is built or parsed, so every character of the name
    // ("#", "?", "%", "\\") stays part of the file name. With `fit`, the
    // picture is also scaled down there (area filter), so the full-size
    // pixels never reach the calling thread.
    static std::unique_ptr<PictureRequest> ForFile(std::string path, FitSize fit = {});
    // Waits for the worker when it is still running.
    ~PictureRequest();
    PictureRequest(const PictureRequest&) = delete;
    PictureRequest& operator=(const PictureRequest&) = delete;

    const std::string& address() const { return address_; }
    // Whether the load is over (with or without a picture). Never blocks.
    bool isDone();
    // After isDone(): the failure text, empty when a picture was decoded.
    const std::string& error();
    // After isDone() without error: the picture as an RGB24 texture (made on
    // the calling thread, rows bottom-up). Null before, after a failure, or
    // when taken already.
    std::shared_ptr<Texture2D> TakeTexture();

    // Files above this size are not decoded.
    static constexpr size_t kMaxBytes = size_t{256} << 20;

  private:
    struct Result {
        cv::Mat rgb;
        std::string error;
    };
    struct FromFile {};
    PictureRequest(FromFile, std::string path, FitSize fit);
    static Result Load(const std::string& address);
    static Result LoadFile(const std::string& path, const FitSize& fit);
    void Settle();

    std::string address_;
    std::future<Result> pending_;
    bool settled_ = false;
    Result result_;
};

}  // namespace platform
