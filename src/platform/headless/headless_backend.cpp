#include "platform/headless/headless_backend.h"

#include <algorithm>

#include <imgui.h>

namespace platform {

bool HeadlessBackend::Open(const WindowConfig& config, std::string& error) {
    if (config.width <= 0 || config.height <= 0) {
        error = "screen size must be positive";
        return false;
    }
    width_ = config.width;
    height_ = config.height;
    dpi_ = config.dpi > 0 ? config.dpi : 96.0f;
    RebuildFontTexture();
    return true;
}

// Nothing arrives from outside: the state stays as the last frame left it,
// and input hooks inject what tests and scripts do.
void HeadlessBackend::PollEvents(InputState&, bool&) {}

void HeadlessBackend::Resize(int width, int height) {
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
}

void* HeadlessBackend::CreateTexture(int, int, bool) {
    textures_.push_back(std::make_unique<int>(static_cast<int>(textures_.size()) + 1));
    return textures_.back().get();
}

void HeadlessBackend::DestroyTexture(void* handle) {
    textures_.erase(
        std::remove_if(textures_.begin(), textures_.end(),
                       [handle](const std::unique_ptr<int>& t) { return t.get() == handle; }),
        textures_.end());
}

void HeadlessBackend::RebuildFontTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // ImGui only needs a non-null id to draw with; nothing is drawn here.
    static int fontTextureToken = 0;
    io.Fonts->SetTexID(&fontTextureToken);
}

bool HeadlessBackend::Screenshot(const std::filesystem::path&, std::string& error) {
    error = "screenshots need a window; the headless engine draws nothing";
    return false;
}

}  // namespace platform
