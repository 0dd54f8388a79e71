#pragma once
// The real window: SDL2 with its 2-D renderer (hardware when there is one,
// SDL's software renderer otherwise, e.g. under Xvfb), and Dear ImGui drawn
// by DrawDataRenderer (draw_data_renderer.h), with ImGui's SDL_Renderer
// backend keeping the font texture.
//
// UMBRASCAN_IMGUI_DRAW chooses how ImGui's output is drawn: "fast" (the
// default), "exact" (no approximate blending: the same pixels as ImGui's
// backend), "plain" (every triangle through SDL_RenderGeometryRaw) or
// "backend" (ImGui's backend itself), to compare them.
//
// Implemented: a resizable window whose size is the screen size, opened where
// it was last time (fitted onto the displays there are), full screen on the
// desktop, the display's density (or the one given) and refresh rate, mouse,
// wheel, keyboard and text input, touch events with their phases, focus
// changes, raising the window, textures in RGBA32 and RGB24, screenshots of
// the current frame. It needs a real video driver: SDL's offscreen and dummy
// drivers show nothing, so Open refuses them (see FindDisplay).
// Missing: the phone's back key arrives as Escape; there is no on-screen keyboard.
#include <map>
#include <memory>

#include "platform/engine/backend.h"

struct SDL_Window;
struct SDL_Renderer;

namespace platform {

class DrawDataRenderer;

class SdlBackend : public Backend {
  public:
    SdlBackend();
    ~SdlBackend() override;

    // The message of a run that finds no display to show its window on.
    static constexpr const char* kNoDisplay =
        "no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless / umbrascan scan";
    // Whether SDL finds a video driver that shows windows to a person (not
    // its offscreen or dummy driver); false with `error` set to kNoDisplay
    // when it does not. Leaves SDL as it found it.
    static bool FindDisplay(std::string& error);

    bool Open(const WindowConfig& config, std::string& error) override;
    void Close() override;
    void PollEvents(InputState& input, bool& quitRequested) override;
    bool TakeRedrawRequest() override;
    bool visible() const override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    float dpi() const override { return dpi_; }
    void Resize(int width, int height) override;
    double Now() const override;
    double refreshRate() const override { return refreshRate_; }
    void WaitUntil(double time) override;
    void EndFrame() override {}
    void NewImGuiFrame() override;
    void RenderAndPresent(const std::vector<BackgroundImage>& images,
                          ImDrawData* drawData) override;
    void* CreateTexture(int width, int height, bool rgba) override;
    void UpdateTexture(void* handle, const uint8_t* pixels, int pitch) override;
    void DestroyTexture(void* handle) override;
    void RebuildFontTexture() override;
    void SetFullscreen(bool on) override;
    bool fullscreen() const override;
    std::optional<WindowRect> windowGeometry() override;
    void RaiseWindow() override;
    bool Screenshot(const std::filesystem::path& file, std::string& error) override;
    bool isHeadless() const override { return false; }

  private:
    void Draw(const std::vector<BackgroundImage>& images, ImDrawData* drawData);
    void Clear(const std::vector<BackgroundImage>& images);
    void ReadRefreshRate();
    // Keeps the window's place while it is a plain window.
    void NoteWindowPlace();

    // Keys and mouse buttons as this frame sees them. A press and its
    // release in the same frame (a quick tap, or events that arrive
    // together) would leave no trace: such a release is held back to the
    // next frame, so every press is seen for one frame at least.
    template <int N>
    struct Presses {
        bool pressed[N] = {};       // went down in this frame
        bool releaseLater[N] = {};  // went up again in this frame
        void Change(int i, bool down, bool& held) {
            if (down) {
                held = pressed[i] = true;
                releaseLater[i] = false;
            } else if (pressed[i]) {
                releaseLater[i] = true;
            } else {
                held = false;
            }
        }
    };
    static constexpr int kKeys = static_cast<int>(Key::Count);
    Presses<kKeys> keys_;
    Presses<3> buttons_;

    struct FingerState {
        Touch touch;
        double lastChange = 0;
        bool ended = false;
    };

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    float dpi_ = 96;
    double refreshRate_ = 60;
    bool redrawRequested_ = false;
    WindowRect windowed_;               // the window's own area, when it last was a plain window
    int frameLeft_ = 0, frameTop_ = 0;  // the window manager's frame around it
    bool imguiReady_ = false;
    std::unique_ptr<DrawDataRenderer> drawer_;  // null: ImGui's backend draws
    std::map<long, FingerState> fingers_;
    std::map<void*, std::pair<int, int>> textureRows_;  // height, bytes per row
    std::vector<BackgroundImage> lastImages_;
};

}  // namespace platform
