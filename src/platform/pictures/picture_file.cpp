/*
 * Decodes pictures through OpenCV, taking iCCP chunks out of PNG data in memory first, and
 * converts decoded pictures to 8-bit RGBA. ReadPicture looks at the first eight bytes of the file:
 * a PNG is then loaded whole, filtered and decoded from memory, while other files, or a run with
 * library warnings shown, go straight to cv::imread. The filter builds a second buffer and
 * replaces the caller's bytes only once the whole chunk walk has succeeded.
 */
#include "platform/pictures/picture_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/engine/library_logs.h"

namespace platform {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(const std::vector<uchar>& bytes) {
    return bytes.size() >= sizeof kPngSignature &&
           std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool StartsAsPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uchar> head(sizeof kPngSignature);
    return in.read(reinterpret_cast<char*>(head.data()),
                   static_cast<std::streamsize>(head.size())) &&
           IsPng(head);
}

}  // namespace

void DropColourProfile(std::vector<uchar>& bytes) {
    if (LibraryWarningsShown() || !IsPng(bytes))
        return;
    // Chunks: a 4-byte big-endian length, a 4-byte type, the data, a 4-byte CRC.
    std::vector<uchar> kept(bytes.begin(), bytes.begin() + sizeof kPngSignature);
    size_t at = sizeof kPngSignature;
    bool dropped = false;
    while (at < bytes.size()) {
        // Length, type and CRC take 12 bytes even with no data; a shorter tail leaves the input
        // untouched.
        if (bytes.size() - at < 12)
            return;
        const size_t length = (size_t{bytes[at]} << 24) | (size_t{bytes[at + 1]} << 16) |
                              (size_t{bytes[at + 2]} << 8) | size_t{bytes[at + 3]};
        // Compared by subtraction, which cannot wrap because at least 12 bytes remain here.
        if (length > bytes.size() - at - 12)
            return;
        // A chunk with 3 data bytes spans 15, so one at offset 8 ends at 23.
        const size_t end = at + 12 + length;
        if (std::memcmp(&bytes[at + 4], "iCCP", 4) == 0) {
            dropped = true;
        } else {
            kept.insert(kept.end(), bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(end));
        }
        at = end;
    }
    if (dropped)
        bytes = std::move(kept);
}

cv::Mat ReadPicture(const std::string& path, int flags) {
    if (LibraryWarningsShown() || !StartsAsPng(path))
        return cv::imread(path, flags);
    std::ifstream in(path, std::ios::binary);
    std::vector<uchar> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty())
        return cv::Mat();
    DropColourProfile(bytes);
    return cv::imdecode(bytes, flags);
}

cv::Mat PictureToRgba(const cv::Mat& image) {
    cv::Mat eight = image;
    // 65535 / 257 is exactly 255, so 16-bit white stays full white.
    if (image.depth() == CV_16U)
        image.convertTo(eight, CV_8U, 1.0 / 257.0);
    if (eight.depth() != CV_8U)
        return {};
    cv::Mat rgba;
    switch (eight.channels()) {
        case 1:
            cv::cvtColor(eight, rgba, cv::COLOR_GRAY2RGBA);
            break;
        case 3:
            cv::cvtColor(eight, rgba, cv::COLOR_BGR2RGBA);
            break;
        case 4:
            cv::cvtColor(eight, rgba, cv::COLOR_BGRA2RGBA);
            break;
        default:
            return {};
    }
    return rgba;
}

}  // namespace platform
