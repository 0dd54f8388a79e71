/*
 * Loads a local picture on a worker thread and hands it to the polling thread as a texture. The
 * constructors start Load, which first turns an address into a path, or LoadFile directly; both
 * are static and return a Result, so the worker shares no members with the object. Settle moves
 * the finished Result out of the future once, and isDone, error and TakeTexture each call it
 * first, so polling through any of them makes progress. The object has no lock, so these calls
 * belong on one thread.
 */
#include "platform/pictures/picture_request.h"
#include "platform/pictures/picture_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace platform {
namespace {

// The path of a "file:" address: "file://" and a path starting with "/", or
// "file:" and a path. Empty for other addresses.
std::string FilePath(const std::string& address) {
    static const std::string kLong = "file://", kShort = "file:";
    if (address.rfind(kLong, 0) == 0 && address.size() > kLong.size() &&
        address[kLong.size()] == '/')
        return address.substr(kLong.size());
    if (address.rfind(kShort, 0) == 0 && address.rfind(kLong, 0) != 0)
        return address.substr(kShort.size());
    return {};
}

}  // namespace

cv::Mat DecodePictureFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read file: " + ec.message();
        return {};
    }
    if (size > PictureRequest::kMaxBytes) {
        error = "file too large to decode (" + std::to_string(size) + " bytes)";
        return {};
    }
    std::vector<uchar> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // A file that shrank after its size was taken makes this read come up short and counts as
    // unreadable.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read file";
        return {};
    }
    DropColourProfile(bytes);
    // An empty file reads without error above, so it is kept from the decoder here and reported as
    // undecodable.
    cv::Mat bgr = bytes.empty()
                      ? cv::Mat()
                      : cv::imdecode(bytes, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    if (bgr.empty()) {
        error = "not a picture that can be decoded";
        return {};
    }
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

PictureRequest::PictureRequest(std::string address) : address_(std::move(address)) {
    pending_ = std::async(std::launch::async, &PictureRequest::Load, address_);
}

PictureRequest::PictureRequest(FromFile, std::string path, FitSize fit)
    : address_(std::move(path)) {
    pending_ = std::async(std::launch::async, &PictureRequest::LoadFile, address_, std::move(fit));
}

std::unique_ptr<PictureRequest> PictureRequest::ForFile(std::string path, FitSize fit) {
    return std::unique_ptr<PictureRequest>(
        new PictureRequest(FromFile{}, std::move(path), std::move(fit)));
}

PictureRequest::~PictureRequest() {
    // Once Settle has called get(), the future is no longer valid and there is nothing to wait
    // for.
    if (pending_.valid())
        pending_.wait();
}

PictureRequest::Result PictureRequest::Load(const std::string& address) {
    Result result;
    try {
        const std::string path = FilePath(address);
        if (path.empty()) {
            result.error = "unsupported address";
            return result;
        }
        return LoadFile(path, {});
    } catch (const std::exception& e) {
        // Drops pixels already decoded, for instance when the fit callback throws, so an error
        // never comes with a picture.
        result.rgb.release();
        result.error = e.what();
    }
    return result;
}

PictureRequest::Result PictureRequest::LoadFile(const std::string& path, const FitSize& fit) {
    Result result;
    try {
        result.rgb = DecodePictureFile(path, result.error);
        if (fit && !result.rgb.empty()) {
            const cv::Size target = fit(result.rgb.size());
            // Both sides must shrink: 4000x3000 with target 1000x750 is scaled, but with target
            // 4000x750 it stays as decoded.
            if (target.width > 0 && target.height > 0 && target.width < result.rgb.cols &&
                target.height < result.rgb.rows) {
                cv::Mat scaled;
                cv::resize(result.rgb, scaled, target, 0, 0, cv::INTER_AREA);
                result.rgb = scaled;
            }
        }
    } catch (const std::exception& e) {
        result.rgb.release();
        result.error = e.what();
    }
    return result;
}

void PictureRequest::Settle() {
    // A zero wait only polls. The settled_ test comes first since get() may be called just once.
    if (!settled_ && pending_.valid() &&
        pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        result_ = pending_.get();
        settled_ = true;
    }
}

bool PictureRequest::isDone() {
    Settle();
    return settled_;
}

const std::string& PictureRequest::error() {
    Settle();
    return result_.error;
}

std::shared_ptr<Texture2D> PictureRequest::TakeTexture() {
    Settle();
    if (!settled_ || result_.rgb.empty())
        return nullptr;
    auto texture =
        std::make_shared<Texture2D>(result_.rgb.cols, result_.rgb.rows, TextureFormat::RGB24);
    MatToTexture(result_.rgb, *texture);
    // Frees the pixels and makes a second call return null, while isDone() stays true and error()
    // stays empty.
    result_.rgb.release();
    return texture;
}

}  // namespace platform
