#include "platform/ui/icons.h"

#include <filesystem>
#include <map>
#include <system_error>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/log.h"
#include "platform/paths.h"

namespace platform::ui {
namespace {

std::map<std::string, std::shared_ptr<Texture2D>>& Cache() {
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    return cache;
}

// The picture as 8-bit RGBA, or empty for a kind OpenCV reads but we cannot show.
cv::Mat ToRgba(const cv::Mat& image) {
    cv::Mat eight = image;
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

}  // namespace

std::shared_ptr<Texture2D> LoadIcon(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    std::shared_ptr<Texture2D> texture;
    const std::filesystem::path file = AssetDir() / "icons" / (name + ".png");
    // A name is a file name, not a path.
    const bool plainName = !name.empty() && name.find('/') == std::string::npos &&
                           name.find('\\') == std::string::npos;
    std::error_code ec;
    cv::Mat rgba;
    // Checked first: OpenCV reports a missing file on its own log otherwise.
    if (plainName && std::filesystem::is_regular_file(file, ec)) {
        rgba = ToRgba(cv::imread(file.string(), cv::IMREAD_UNCHANGED));
    }
    if (rgba.empty()) {
        LogWarning("icon \"" + name + "\" not found or unreadable: " + file.string());
    } else {
        texture = std::make_shared<Texture2D>(rgba.cols, rgba.rows, TextureFormat::RGBA32);
        MatToTexture(rgba, *texture);
    }
    cache.emplace(name, texture);
    return texture;
}

void ClearIconCache() {
    Cache().clear();
}

}  // namespace platform::ui
