/*
 * Loads icons by name as textures and shares them through a cache without a lock, so calls must
 * not overlap between threads. A name is looked up first, then checked, decoded and stored.
 */
#include "platform/ui/icons.h"

#include <filesystem>
#include <map>
#include <system_error>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/pictures/picture_file.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"

namespace platform::ui {
namespace {

std::map<std::string, std::shared_ptr<Texture2D>>& Cache() {
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    return cache;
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
    // Stays empty for a refused name, a missing file or a failed decode, so that one test below
    // covers all three.
    cv::Mat rgba;
    // Checked first: OpenCV reports a missing file on its own log otherwise.
    if (plainName && std::filesystem::is_regular_file(file, ec)) {
        rgba = PictureToRgba(cv::imread(file.string(), cv::IMREAD_UNCHANGED));
    }
    if (rgba.empty()) {
        LogWarning("icon \"" + name + "\" not found or unreadable: " + file.string());
    } else {
        texture = std::make_shared<Texture2D>(rgba.cols, rgba.rows, TextureFormat::RGBA32);
        MatToTexture(rgba, *texture);
    }
    // A null result is stored too, so a bad name is warned about once and not tried again until
    // ClearIconCache.
    cache.emplace(name, texture);
    return texture;
}

void ClearIconCache() {
    // Textures still held elsewhere live on through their shared_ptr.
    Cache().clear();
}

}  // namespace platform::ui
