/*
 * Runs one SDL window with its renderer, turns SDL events into the app's input state, and draws
 * background pictures with ImGui's output on top. Open builds the parts in order (SDL, window,
 * renderer, ImGui's renderer backend, optional drawer) and Close takes them down in reverse. Each
 * frame PollEvents updates the input, and RenderAndPresent clears, draws and shows the picture;
 * Screenshot repeats that drawing without showing it. The table of texture row sizes doubles as
 * the list of live textures, so a handle not in it is ignored wherever a texture is used. The
 * window's place is noted only while it is neither full screen, maximised nor minimised, which
 * keeps a usable place to remember.
 */
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/sdl/draw_data_renderer.h"
#include "platform/sdl/x11_display.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/whole_file.h"
#include "platform/services/window_geometry.h"

namespace platform {
namespace {

// Gives the index into the input's key array, or -1 for a key the app does not track. Several SDL
// keys may share an index, as the two Shift keys or the main and keypad Enter do.
int KeyIndex(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return static_cast<int>(Key::Escape);
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return static_cast<int>(Key::Enter);
        case SDLK_BACKSPACE:
            return static_cast<int>(Key::Backspace);
        case SDLK_DELETE:
            return static_cast<int>(Key::Delete);
        case SDLK_TAB:
            return static_cast<int>(Key::Tab);
        case SDLK_LEFT:
            return static_cast<int>(Key::Left);
        case SDLK_RIGHT:
            return static_cast<int>(Key::Right);
        case SDLK_UP:
            return static_cast<int>(Key::Up);
        case SDLK_DOWN:
            return static_cast<int>(Key::Down);
        case SDLK_HOME:
            return static_cast<int>(Key::Home);
        case SDLK_END:
            return static_cast<int>(Key::End);
        case SDLK_SPACE:
            return static_cast<int>(Key::Space);
        case SDLK_EQUALS:
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
            return static_cast<int>(Key::Plus);
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return static_cast<int>(Key::Minus);
        case SDLK_0:
        case SDLK_KP_0:
            return static_cast<int>(Key::Zero);
        case SDLK_LEFTBRACKET:
            return static_cast<int>(Key::LeftBracket);
        case SDLK_RIGHTBRACKET:
            return static_cast<int>(Key::RightBracket);
        case SDLK_COMMA:
            return static_cast<int>(Key::Comma);
        case SDLK_PERIOD:
            return static_cast<int>(Key::Period);
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return static_cast<int>(Key::Shift);
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return static_cast<int>(Key::Ctrl);
        case SDLK_a:
            return static_cast<int>(Key::A);
        case SDLK_p:
            return static_cast<int>(Key::P);
        case SDLK_r:
            return static_cast<int>(Key::R);
        case SDLK_s:
            return static_cast<int>(Key::S);
        case SDLK_F11:
            return static_cast<int>(Key::F11);
        default:
            return -1;
    }
}

// A key of a layout that types no Latin letter there (Cyrillic, Greek, ...)
// counts as the Latin letter, comma or period on the same physical key.
int KeyIndex(const SDL_Keysym& keysym) {
    // The typed character is tried first, so shortcuts follow the user's layout. An ASCII
    // character without an entry ends here with -1 and is not looked up by position: where the
    // physical A key types "q", the result is -1 and not Key::A.
    const int k = KeyIndex(keysym.sym);
    if (k >= 0 || keysym.sym < 0x80)
        return k;
    // SDL numbers the scancodes A to Z in a row, like the letters, so the distance from A carries
    // over. On a Russian layout the physical A key types U+0444, which is above 0x80, and scancode
    // A gives SDLK_a and so Key::A. Letters the first function does not list still give -1.
    if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z)
        return KeyIndex(static_cast<SDL_Keycode>(SDLK_a + (keysym.scancode - SDL_SCANCODE_A)));
    if (keysym.scancode == SDL_SCANCODE_COMMA)
        return static_cast<int>(Key::Comma);
    if (keysym.scancode == SDL_SCANCODE_PERIOD)
        return static_cast<int>(Key::Period);
    // Function and navigation keys without an entry end here too: SDL gives them key codes far
    // above 0x80, but their scancodes are not letters.
    return -1;
}

// The result indexes input.mouseButtons, which holds three buttons in the order left, right,
// middle. SDL counts middle before right, so its numbers cannot be used directly. Side buttons
// give -1.
int MouseButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// SDL falls back to these when it finds no display: they draw into memory
// that no one sees.
bool ShowsWindows(const char* driver) {
    // A null name means that no video driver is running, which counts as no display.
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The usable areas of the displays, the primary one first.
std::vector<WindowRect> UsableDisplayAreas() {
    std::vector<WindowRect> areas;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        // The full bounds stand in when the usable ones cannot be read, and a display that gives
        // neither is left out. A failed display count is negative, so the loop does not run and
        // the list is empty.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

// Gives the window the app's icon (the 64 px picture among the assets), for
// task bars and window switchers that do not look the icon up by the app's
// ID. Without the file the window keeps the desktop's default icon.
void SetWindowIcon(SDL_Window* window) {
    const std::filesystem::path file =
        AssetDir() / "appicon" / "hicolor" / "64x64" / "apps" / "io.github.umbrascan.Umbrascan.png";
    const cv::Mat bgra = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    // A missing or unreadable file gives an empty matrix. The type is checked as well because the
    // surface below is described as four 8-bit channels: a picture without alpha would have
    // shorter rows than SDL is told.
    if (bgra.empty() || bgra.type() != CV_8UC4) {
        LogInfo("no window icon: cannot read " + file.string() + " as a picture with alpha");
        return;
    }
    // OpenCV keeps the channels as B, G, R, A, while SDL_PIXELFORMAT_RGBA32 means the bytes R, G,
    // B, A on either byte order. The matrix owns the pixels and has to outlive the surface that
    // borrows them.
    cv::Mat rgba;
    cv::cvtColor(bgra, rgba, cv::COLOR_BGRA2RGBA);
    // SDL copies the pixels, so the surface may borrow them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        rgba.data, rgba.cols, rgba.rows, 32, static_cast<int>(rgba.step), SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LogInfo(std::string("no window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

// Tells whether a window could be seen, without opening one. Video is started only if it was not
// running and is then stopped again, so a caller that already uses SDL keeps its state. The error
// is written only when the result is false.
bool SdlBackend::FindDisplay(std::string& error) {
    const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogInfo(std::string("SDL finds no video driver: ") + SDL_GetError());
        error = kNoDisplay;
        return false;
    }
    // The driver's name has to be read before the subsystem is stopped, as there is no current
    // driver afterwards.
    const bool shows = ShowsWindows(SDL_GetCurrentVideoDriver());
    if (!wasUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!shows)
        error = kNoDisplay;
    return shows;
}

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
    Close();
}

// On failure, what had been started is taken down again and the reason is in the error. The ImGui
// context must exist before the call, because ImGui's renderer backend attaches to it.
bool SdlBackend::Open(const WindowConfig& config, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    if (!ShowsWindows(SDL_GetCurrentVideoDriver())) {
        error = kNoDisplay;
        SDL_Quit();
        return false;
    }
    // Touches are read as touches; no mouse events are made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Without a remembered place the window is centred at the configured size. A remembered one is
    // fitted to the displays present now, which may differ from those of the last run.
    WindowRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width, config.height};
    if (config.remembered)
        place = FitToDisplays(*config.remembered, UsableDisplayAreas());
    window_ = SDL_CreateWindow(config.title.c_str(), place.x, place.y, place.width, place.height,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && std::strcmp(video, "x11") == 0)
        EndOnDisplayLoss();
    SetWindowIcon(window_);
    // SDL's software renderer shows its frames faster through the X server's
    // shared memory than through an OpenGL window surface emulated on the CPU.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // Set before the renderer is created, since SDL consults the hint when it sets up the window's
    // surface.
    if (driver && std::string(driver) == "software")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A renderer that waits for the display's refresh is preferred. The second attempt asks for
    // the software renderer without that wait, so frames then have to be paced by the caller's
    // timer.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        // The message is taken before Close, whose SDL calls could replace SDL's last error. Close
        // copes with the half-built state: the window exists, while the renderer, the drawer and
        // ImGui's backend do not.
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GetWindowSize(window_, &width_, &height_);
    NoteWindowPlace();
    ReadRefreshRate();
    float ddpi = 0;
    // A configured value wins, then the display's own if it is reported and positive, and 96 is
    // the last resort. Some displays report no size, so success alone is not enough.
    if (config.dpi > 0) {
        dpi_ = config.dpi;
    } else if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) ==
                   0 &&
               ddpi > 0) {
        dpi_ = ddpi;
    } else {
        dpi_ = 96;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        LogInfo(std::string("window ") + std::to_string(width_) + " x " + std::to_string(height_) +
                " at " + std::to_string(static_cast<int>(dpi_)) + " dpi, " +
                std::to_string(static_cast<int>(std::lround(refreshRate_))) + " Hz, renderer " +
                info.name +
                ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " (vsync)" : " (paced by a timer)"));
    }
    ImGui_ImplSDLRenderer_Init(renderer_);
    imguiReady_ = true;
    // How ImGui's output is drawn, to compare the ways (see sdl_backend.h).
    const char* drawEnv = std::getenv("UMBRASCAN_IMGUI_DRAW");
    std::string drawMode = drawEnv ? drawEnv : "fast";
    if (drawMode != "fast" && drawMode != "exact" && drawMode != "plain" && drawMode != "backend") {
        LogWarning("UMBRASCAN_IMGUI_DRAW=" + drawMode +
                   " is none of fast, exact, plain, backend: drawing the fast way");
        drawMode = "fast";
    }
    // "fast" uses both shortcuts, "exact" the shapes without approximate blending, and "plain"
    // neither. For "backend" no drawer is made, and its absence is what sends Draw to ImGui's own
    // backend.
    if (drawMode != "backend") {
        DrawDataRenderer::Options options;
        options.fastShapes = drawMode != "plain";
        options.approximateBlending = drawMode == "fast";
        drawer_ = std::make_unique<DrawDataRenderer>(renderer_, options);
    }
    if (drawMode != "fast")
        LogInfo("ImGui drawn the " + drawMode + " way");
    // SDL delivers SDL_TEXTINPUT events only while text input is on; PollEvents collects typed
    // text from them.
    SDL_StartTextInput();
    return true;
}

// May be called at any stage and more than once. The drawer and ImGui's backend go first because
// they hold textures of the renderer.
void SdlBackend::Close() {
    drawer_.reset();
    if (imguiReady_) {
        ImGui_ImplSDLRenderer_Shutdown();
        imguiReady_ = false;
    }
    // SDL destroys a renderer's textures along with it, so only the table is emptied. A handle
    // passed to DestroyTexture later is then unknown and ignored, not freed twice.
    textureRows_.clear();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    // The test uses the old pointers, so they are cleared only afterwards. With both null there is
    // nothing to quit: either Open never got this far and has quit SDL itself, or Close has
    // already run.
    if (renderer_ || window_)
        SDL_Quit();
    renderer_ = nullptr;
    window_ = nullptr;
}

// Seconds on SDL's high-resolution counter, whose zero point is arbitrary: only differences mean
// something, and times given to WaitUntil must come from this clock.
double SdlBackend::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlBackend::WaitUntil(double time) {
    // A time already past gives no wait, so a late frame goes on at once.
    const double seconds = time - Now();
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void SdlBackend::ReadRefreshRate() {
    SDL_DisplayMode mode;
    // SDL returns -1 when it cannot tell the window's display; the clamp below turns that into the
    // first display. A rate of 0 means unknown and is replaced by 60.
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    refreshRate_ =
        SDL_GetCurrentDisplayMode(std::max(0, display), &mode) == 0 && mode.refresh_rate > 0
            ? mode.refresh_rate
            : 60;
}

// Records the window's normal position and size. In the other states the last noted values stay,
// so quitting from full screen still remembers the window it would return to.
void SdlBackend::NoteWindowPlace() {
    if (!window_ || (SDL_GetWindowFlags(window_) &
                     (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    // The window manager's frame is known once the window is shown.
    int top = 0, left = 0, bottom = 0, right = 0;
    // Not every driver can report the frame; on failure the sizes known so far are kept.
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        frameLeft_ = left;
        frameTop_ = top;
    }
}

bool SdlBackend::TakeRedrawRequest() {
    // Reading clears the request, so one request causes one redraw, and several raised before the
    // call merge into one.
    return std::exchange(redrawRequested_, false);
}

bool SdlBackend::visible() const {
    return window_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

void SdlBackend::SetFullscreen(bool on) {
    if (!window_ || on == fullscreen())
        return;
    // The desktop variant keeps the display's mode and stretches the window over it, so no mode
    // switch takes place.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogWarning(std::string("cannot switch full screen: ") + SDL_GetError());
        return;
    }
    // The size is read back at once, so that drawing before the next PollEvents already uses it.
    SDL_GetWindowSize(window_, &width_, &height_);
    redrawRequested_ = true;
}

bool SdlBackend::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN is one bit of SDL_WINDOW_FULLSCREEN_DESKTOP, so this test recognises
    // both kinds.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
}

std::optional<WindowRect> SdlBackend::windowGeometry() {
    if (!window_)
        return std::nullopt;
    NoteWindowPlace();
    // A new window is placed by its frame's corner (the window manager puts
    // the frame where the window was asked for), so the frame's corner is
    // what is kept.
    WindowRect place = windowed_;
    // With the window's contents at (110, 137), a left border of 10 and a title bar of 37, the
    // kept corner is (100, 100). Without this step the window would move by the frame's size at
    // each start. Width and height remain those of the contents.
    place.x -= frameLeft_;
    place.y -= frameTop_;
    return place;
}

// Brings the input up to date with the events queued since the last call. Keys, buttons and focus
// carry over between calls, and wheel and text are added to without being reset here. The quit
// flag is only ever set, never cleared.
void SdlBackend::PollEvents(InputState& input, bool& quitRequested) {
    const double now = Now();
    // Releases held back from the last frame (see the header) happen now.
    for (int k = 0; k < kKeys; ++k) {
        // Done before the queue is read, so that a new press arriving in this call is not undone
        // by an old release. The pressed marks are cleared here as well, since they describe one
        // call's events only.
        if (std::exchange(keys_.releaseLater[k], false))
            input.keys[k] = false;
        keys_.pressed[k] = false;
    }
    for (int b = 0; b < 3; ++b) {
        if (std::exchange(buttons_.releaseLater[b], false))
            input.mouseButtons[b] = false;
        buttons_.pressed[b] = false;
    }
    // Touches that ended last frame are gone; the others are still until they move.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        // An ended touch stays in the map for one call, so that the caller sees its Ended phase
        // once. The iterator moves on by hand because erase already returns the next entry.
        if (it->second.ended) {
            it = fingers_.erase(it);
            continue;
        }
        it->second.touch.phase = TouchPhase::Stationary;
        it->second.touch.deltaPosition = {};
        ++it;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                // SDL sends this event for size changes by the user and by the program alike,
                // whereas SDL_WINDOWEVENT_RESIZED leaves out the program's own.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    width_ = event.window.data1;
                    height_ = event.window.data2;
                    NoteWindowPlace();
                    redrawRequested_ = true;
                } else if (event.window.event == SDL_WINDOWEVENT_MOVED) {
                    NoteWindowPlace();
                } else if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    // The new display may refresh at another rate.
                    ReadRefreshRate();
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SHOWN ||
                           event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    redrawRequested_ = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    input.focused = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    input.focused = false;
                } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                    input.mouseInside = false;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The renderer lost what it had drawn.
                redrawRequested_ = true;
                break;
            case SDL_MOUSEMOTION:
                // SDL measures y downwards from the top, the input upwards from the bottom. In a
                // window 600 high, y = 0 becomes 600 and y = 599 becomes 1.
                input.mousePosition = {static_cast<float>(event.motion.x),
                                       static_cast<float>(height_ - event.motion.y)};
                input.mouseInside = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // An untracked button changes no button state, but its position below still
                // counts.
                if (int b = MouseButtonIndex(event.button.button); b >= 0)
                    buttons_.Change(b, event.type == SDL_MOUSEBUTTONDOWN, input.mouseButtons[b]);
                input.mousePosition = {static_cast<float>(event.button.x),
                                       static_cast<float>(height_ - event.button.y)};
                input.mouseInside = true;
                break;
            case SDL_MOUSEWHEEL:
                // Wheel steps within a frame add up: two events of 1 give 2.
                input.wheel += static_cast<float>(event.wheel.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Key-downs that SDL repeats while a key is held are passed on too.
                if (int k = KeyIndex(event.key.keysym); k >= 0)
                    keys_.Change(k, event.type == SDL_KEYDOWN, input.keys[k]);
                break;
            case SDL_TEXTINPUT:
                input.text += event.text.text;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first event of a finger creates its entry.
                FingerState& finger = fingers_[static_cast<long>(event.tfinger.fingerId)];
                // SDL gives touch positions as fractions of the window. At 800 x 600, (0.25, 0.1)
                // becomes (200, 540), with y again counted from the bottom.
                Vec2 position{event.tfinger.x * width_, (1.0f - event.tfinger.y) * height_};
                if (event.type == SDL_FINGERDOWN) {
                    finger.touch = Touch{};
                    finger.touch.fingerId = static_cast<long>(event.tfinger.fingerId);
                    finger.touch.phase = TouchPhase::Began;
                    finger.lastChange = now;
                } else {
                    // The movement was zeroed at the start of the call and grows with each event,
                    // so three motions of 2 pixels give 6. It must be worked out before the stored
                    // position is overwritten below.
                    finger.touch.deltaPosition.x += position.x - finger.touch.position.x;
                    finger.touch.deltaPosition.y += position.y - finger.touch.position.y;
                    finger.touch.phase =
                        event.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
                    finger.ended = event.type == SDL_FINGERUP;
                }
                finger.touch.deltaTime = static_cast<float>(now - finger.lastChange);
                finger.lastChange = now;
                finger.touch.position = position;
                break;
            }
            default:
                break;
        }
    }
    // Rebuilt from the map, so fingers that sent no event are listed too, as Stationary.
    input.touches.clear();
    for (auto& [id, finger] : fingers_) input.touches.push_back(finger.touch);
    input.touchSupported = SDL_GetNumTouchDevices() > 0;
    input.mousePresent = true;
}

void SdlBackend::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || !window_)
        return;
    SDL_SetWindowSize(window_, width, height);
    // The window manager may grant another size than the one asked for, so the actual one is read
    // back.
    SDL_GetWindowSize(window_, &width_, &height_);
    NoteWindowPlace();
}

// Belongs before ImGui's own NewFrame; the backend creates its font texture here if it has none.
void SdlBackend::NewImGuiFrame() {
    ImGui_ImplSDLRenderer_NewFrame();
}

// Clears to black what the opaque background pictures will not cover: on the
// software renderer clearing costs as much per pixel as copying a picture.
void SdlBackend::Clear(const std::vector<BackgroundImage>& images) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The largest opaque picture, shrunk by a pixel all round so that the
    // rounding of its scaled copy cannot leave an uncleared edge.
    SDL_Rect hidden{0, 0, 0, 0};
    for (const BackgroundImage& image : images) {
        // A translucent picture lets the ground show through, and a texture not in the table will
        // not be drawn by Draw. Counting either as cover would leave old pixels visible.
        if (!image.opaque || !image.texture || !textureRows_.count(image.texture))
            continue;
        // Converting NaN or infinity to an integer is undefined, so such a picture counts as
        // covering nothing.
        if (!std::isfinite(image.x0) || !std::isfinite(image.y0) || !std::isfinite(image.x1) ||
            !std::isfinite(image.y1))
            continue;
        const float w = static_cast<float>(width_);
        const float h = static_cast<float>(height_);
        // The clamp keeps the conversion in range and allows one pixel beyond the window, which
        // the shrinking takes back. At a width of 800, a picture from -20 to 820 gives 0 and 800,
        // the full width, while one from 100.4 to 700.6 gives 102 and 699.
        const int x0 = static_cast<int>(std::ceil(std::clamp(image.x0, -1.0f, w))) + 1;
        const int y0 = static_cast<int>(std::ceil(std::clamp(image.y0, -1.0f, h))) + 1;
        const int x1 = static_cast<int>(std::floor(std::clamp(image.x1, 0.0f, w + 1))) - 1;
        const int y1 = static_cast<int>(std::floor(std::clamp(image.y1, 0.0f, h + 1))) - 1;
        // Only the largest single picture counts; areas of neighbouring pictures are not joined.
        if (x1 > x0 && y1 > y0 && (x1 - x0) * (y1 - y0) > hidden.w * hidden.h)
            hidden = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // With no picture, or one hiding less than an eighth of the window, a plain clear is used. At
    // 800 x 600 the limit is 60000 pixels: 300 x 200 still gets bands, 299 x 200 does not.
    if (hidden.w * hidden.h < width_ * height_ / 8) {
        SDL_RenderClear(renderer_);
        return;
    }
    // The bands above and below the picture, and left and right of it.
    const SDL_Rect bands[4] = {
        {0, 0, width_, hidden.y},
        {0, hidden.y + hidden.h, width_, height_ - hidden.y - hidden.h},
        {0, hidden.y, hidden.x, hidden.h},
        {hidden.x + hidden.w, hidden.y, width_ - hidden.x - hidden.w, hidden.h},
    };
    // The bands do not overlap, so no pixel is filled twice. At 800 x 600 with a hidden area of
    // 600 x 500 at (100, 50), they are two of 800 x 50 and two of 100 x 500. A picture reaching
    // the window's edge leaves an empty band, which is dropped.
    SDL_Rect nonEmpty[4];
    int count = 0;
    for (const SDL_Rect& band : bands) {
        if (band.w > 0 && band.h > 0)
            nonEmpty[count++] = band;
    }
    // Unlike SDL_RenderClear, filling rectangles obeys the clip rectangle and the blend mode, so
    // both are reset in case earlier drawing left others.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (count > 0)
        SDL_RenderFillRects(renderer_, nonEmpty, count);
}

// Paints a whole frame without presenting it. Pictures are drawn in the order of the list, later
// ones over earlier ones, and ImGui's output comes last.
void SdlBackend::Draw(const std::vector<BackgroundImage>& images, ImDrawData* drawData) {
    Clear(images);
    // Big pictures go through SDL's blitter, which is far cheaper than
    // drawing them as textured triangles (on the software renderer above all).
    for (const BackgroundImage& image : images) {
        auto* texture = static_cast<SDL_Texture*>(image.texture);
        // The list may be the one kept from an earlier frame, whose textures can have been
        // destroyed since; those are skipped.
        if (!texture || !textureRows_.count(texture))
            continue;
        SDL_FRect target{image.x0, image.y0, image.x1 - image.x0, image.y1 - image.y0};
        // An opaque picture is copied without reading what lies beneath. Afterwards the texture
        // gets back the mode CreateTexture gave it, for other uses of the same texture.
        SDL_SetTextureBlendMode(texture, image.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer_, texture, nullptr, &target);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    if (drawData && drawer_) {
        drawer_->Render(*drawData);
    } else if (drawData) {
        ImGui_ImplSDLRenderer_RenderDrawData(drawData);
    }
}

void SdlBackend::RenderAndPresent(const std::vector<BackgroundImage>& images,
                                  ImDrawData* drawData) {
    // Kept for Screenshot. The list holds handles only, so it does not keep the textures alive.
    lastImages_ = images;
    Draw(images, drawData);
    SDL_RenderPresent(renderer_);
}

// The handle stays valid until DestroyTexture or Close; null means failure. The streaming kind is
// needed because UpdateTexture locks the texture to write to it.
void* SdlBackend::CreateTexture(int width, int height, bool rgba) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, rgba ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_RGB24,
                          SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        LogError(std::string("cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Stores the rows and the bytes in each: a 640 x 480 texture without alpha gives 480 and 1920.
    textureRows_[texture] = {height, width * (rgba ? 4 : 3)};
    return texture;
}

// Replaces the whole picture. The source must hold as many rows as the texture, pitch bytes apart.
// An unknown handle or a failed lock leaves the texture as it was.
void SdlBackend::UpdateTexture(void* handle, const uint8_t* pixels, int pitch) {
    auto it = textureRows_.find(handle);
    if (it == textureRows_.end())
        return;
    const int rows = it->second.first;
    const size_t rowBytes = static_cast<size_t>(it->second.second);
    // The rows come top-down, as SDL wants them.
    void* locked = nullptr;
    int lockedPitch = 0;
    auto* texture = static_cast<SDL_Texture*>(handle);
    if (SDL_LockTexture(texture, nullptr, &locked, &lockedPitch) != 0)
        return;
    auto* out = static_cast<uint8_t*>(locked);
    for (int y = 0; y < rows; ++y) {
        // Copied row by row because either side may pad its rows. Locked memory need not hold the
        // old pixels, so each row is written in full.
        std::memcpy(out + static_cast<size_t>(lockedPitch) * y,
                    pixels + static_cast<size_t>(pitch) * y, rowBytes);
    }
    SDL_UnlockTexture(texture);
}

void SdlBackend::DestroyTexture(void* handle) {
    // erase finds nothing for null or an already destroyed handle, so those calls have no effect.
    if (textureRows_.erase(handle))
        SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
}

// The texture is a copy of ImGui's font atlas, so it has to be made anew once the atlas has
// changed.
void SdlBackend::RebuildFontTexture() {
    if (!imguiReady_)
        return;
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    ImGui_ImplSDLRenderer_CreateFontsTexture();
}

void SdlBackend::RaiseWindow() {
    if (!window_)
        return;
    // A minimised window comes back first; raising asks for the focus too.
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

// The back buffer's contents are undefined after presenting, which is why the frame is drawn
// again. Between ImGui's NewFrame and Render there is no draw data, and the picture then shows the
// backgrounds alone.
bool SdlBackend::Screenshot(const std::filesystem::path& file, std::string& error) {
    // Draw the last frame again into the back buffer and read it there.
    Draw(lastImages_, ImGui::GetDrawData());
    cv::Mat rgba(height_, width_, CV_8UC4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data,
                             static_cast<int>(rgba.step)) != 0) {
        error = std::string("cannot read the window: ") + SDL_GetError();
        return false;
    }
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    // Encoded in memory and written whole, so a failure has its reason.
    std::vector<uchar> bytes;
    try {
        // The file's extension chooses the format. OpenCV throws for an extension it has no
        // encoder for and may return false for other failures, so both are handled.
        if (!cv::imencode(file.extension().string(), bgr, bytes)) {
            error = "cannot write " + file.string() + ": the picture cannot be encoded";
            return false;
        }
    } catch (const cv::Exception& e) {
        error = "cannot write " + file.string() + ": " + e.what();
        return false;
    }
    WriteFailure failure;
    // An existing file of that name is replaced.
    if (WriteWholeFile(file,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       Existing::Replace, failure))
        return true;
    error = "cannot write " + file.string() + ": " + failure.reason;
    return false;
}

}  // namespace platform
