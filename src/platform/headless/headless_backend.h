#pragma once
// The engine's headless twin: no window and no video driver. The screen is a
// size in memory, the clock is virtual (each frame moves it on by a fixed
// step, and tests can move it on further), input comes only from what tests
// and scripts inject, and ImGui's output is built but not drawn. Its refresh
// rate is one frame per clock step, and waiting for a frame takes no time.
// Tests can hide and show it and ask for a redraw as a window system would.
//
// Missing: pixels. Screenshots fail with a clear message; textures keep
// their pixels in memory only.
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/backend.h"

namespace platform {

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(double frameSeconds = 1.0 / 60.0) : frameSeconds_(frameSeconds) {}

    bool Open(const WindowConfig& config, std::string& error) override;
    void Close() override {}
    void PollEvents(InputState& input, bool& quitRequested) override;
    bool TakeRedrawRequest() override { return std::exchange(redrawRequested_, false); }
    bool visible() const override { return visible_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    float dpi() const override { return dpi_; }
    void Resize(int width, int height) override;
    double Now() const override { return clock_; }
    double refreshRate() const override { return 1.0 / frameSeconds_; }
    void WaitUntil(double) override {}
    void EndFrame() override { clock_ += frameSeconds_; }
    void NewImGuiFrame() override {}
    void RenderAndPresent(const std::vector<BackgroundImage>&, ImDrawData*) override {}
    void* CreateTexture(int width, int height, bool rgba) override;
    void UpdateTexture(void*, const uint8_t*, int) override {}
    void DestroyTexture(void* handle) override;
    void RebuildFontTexture() override;
    void SetFullscreen(bool on) override { fullscreen_ = on; }
    bool fullscreen() const override { return fullscreen_; }
    std::optional<WindowRect> windowGeometry() override { return std::nullopt; }
    void RaiseWindow() override {}
    bool Screenshot(const std::filesystem::path& file, std::string& error) override;
    bool isHeadless() const override { return true; }

    // Moves the virtual clock on (a script's wait-seconds).
    void AdvanceClock(double seconds) { clock_ += seconds; }
    // As a window that is minimised (false) or shown again (true).
    void SetVisible(bool visible) { visible_ = visible; }
    // As a window system that asks for the window to be drawn again.
    void RequestRedraw() { redrawRequested_ = true; }

  private:
    int width_ = 0;
    int height_ = 0;
    float dpi_ = 96;
    double frameSeconds_;
    double clock_ = 0;
    bool visible_ = true;
    bool redrawRequested_ = false;
    bool fullscreen_ = false;
    std::vector<std::unique_ptr<int>> textures_;
};

}  // namespace platform
