#pragma once
// The engine's window system, as an interface: the real SDL window
// (platform/sdl) and the headless twin (platform/headless) implement it.
// Only the backends talk to SDL; the engine and everything above it talk to
// this interface.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/input.h"

struct ImDrawData;

namespace platform {

class Texture2D;

// A picture drawn under everything else in the frame (the 2-D view's quads),
// in screen pixels, top-left origin.
struct BackgroundImage {
    void* texture = nullptr;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool opaque = true;  // drawn without blending
};

// A window's place on the desktop: its top-left corner and size in pixels.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const WindowRect& other) const { return !(*this == other); }
};

struct WindowConfig {
    int width = 540;
    int height = 960;
    float dpi = 0;  // 0: ask the display
    std::string title = "Umbrascan";
    // Where the window was last time (window_geometry.h): it opens there, moved
    // and shrunk onto the displays there are now. None: the size above, centred.
    std::optional<WindowRect> remembered;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Opens the window (or its stand-in); false with `error` set on failure.
    virtual bool Open(const WindowConfig& config, std::string& error) = 0;
    virtual void Close() = 0;

    // Collects this frame's events into `input`. Sets `quitRequested` when the
    // user closed the window.
    virtual void PollEvents(InputState& input, bool& quitRequested) = 0;

    // The window system asked for the window to be drawn again (it was
    // uncovered, restored or resized) since the last call.
    virtual bool TakeRedrawRequest() = 0;
    // False while the window is minimised or hidden: frames go on, but
    // nothing needs drawing.
    virtual bool visible() const = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual float dpi() const = 0;
    virtual void Resize(int width, int height) = 0;

    // Seconds since the backend opened: the wall clock, or the virtual one.
    virtual double Now() const = 0;
    // Frames a second the display shows (60 when it does not say); the engine
    // steps its frames at this rate.
    virtual double refreshRate() const = 0;
    // Sleeps until Now() reaches `time`; at once for a virtual clock.
    virtual void WaitUntil(double time) = 0;
    // Called once per frame after the frame's work; the headless clock moves on here.
    virtual void EndFrame() = 0;

    // Starts ImGui's frame for this backend (display size, backend state).
    virtual void NewImGuiFrame() = 0;
    // Draws the background images, then ImGui's output, and shows the frame.
    virtual void RenderAndPresent(const std::vector<BackgroundImage>& images,
                                  ImDrawData* drawData) = 0;

    // Backend textures for Texture2D. The handle is what ImGui draws with.
    // UpdateTexture gets the rows top-down, `pitch` bytes apart.
    virtual void* CreateTexture(int width, int height, bool rgba) = 0;
    virtual void UpdateTexture(void* handle, const uint8_t* pixels, int pitch) = 0;
    virtual void DestroyTexture(void* handle) = 0;
    // The font atlas changed: upload it again.
    virtual void RebuildFontTexture() = 0;

    // Full screen on the window's display, or back to the window it was.
    virtual void SetFullscreen(bool on) = 0;
    virtual bool fullscreen() const = 0;
    // The window's place as a window (not full screen, maximised or
    // minimised): the last one it had. None without a window.
    virtual std::optional<WindowRect> windowGeometry() = 0;

    // Brings the window to the front and asks for the input focus (the window
    // system may refuse the focus); nothing for a backend without a window.
    virtual void RaiseWindow() = 0;

    // Writes the last presented frame as PNG; false with `error` set.
    virtual bool Screenshot(const std::filesystem::path& file, std::string& error) = 0;

    virtual bool isHeadless() const = 0;
};

}  // namespace platform
