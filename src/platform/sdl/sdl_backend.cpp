#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstring>
#include <cstdio>
#include <cmath>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/log.h"

namespace platform {
namespace {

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
        default:
            return -1;
    }
}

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

}  // namespace

SdlBackend::~SdlBackend() {
    Close();
}

bool SdlBackend::Open(const WindowConfig& config, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    // Touches are read as touches; no mouse events are made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    // SDL's software renderer shows its frames faster through the X server's
    // shared memory than through an OpenGL window surface emulated on the CPU.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && std::string(driver) == "software")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GetWindowSize(window_, &width_, &height_);
    float ddpi = 0;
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
                " at " + std::to_string(static_cast<int>(dpi_)) + " dpi, renderer " + info.name);
    }
    ImGui_ImplSDLRenderer_Init(renderer_);
    imguiReady_ = true;
    SDL_StartTextInput();
    return true;
}

void SdlBackend::Close() {
    if (imguiReady_) {
        ImGui_ImplSDLRenderer_Shutdown();
        imguiReady_ = false;
    }
    textureRows_.clear();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (renderer_ || window_)
        SDL_Quit();
    renderer_ = nullptr;
    window_ = nullptr;
}

double SdlBackend::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlBackend::PollEvents(InputState& input, bool& quitRequested) {
    const double now = Now();
    // Touches that ended last frame are gone; the others are still until they move.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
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
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    width_ = event.window.data1;
                    height_ = event.window.data2;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    input.focused = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    input.focused = false;
                } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                    input.mouseInside = false;
                }
                break;
            case SDL_MOUSEMOTION:
                input.mousePosition = {static_cast<float>(event.motion.x),
                                       static_cast<float>(height_ - event.motion.y)};
                input.mouseInside = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (int b = MouseButtonIndex(event.button.button); b >= 0) {
                    input.mouseButtons[b] = event.type == SDL_MOUSEBUTTONDOWN;
                }
                input.mousePosition = {static_cast<float>(event.button.x),
                                       static_cast<float>(height_ - event.button.y)};
                input.mouseInside = true;
                break;
            case SDL_MOUSEWHEEL:
                input.wheel += static_cast<float>(event.wheel.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (int k = KeyIndex(event.key.keysym.sym); k >= 0)
                    input.keys[k] = event.type == SDL_KEYDOWN;
                break;
            case SDL_TEXTINPUT:
                input.text += event.text.text;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                FingerState& finger = fingers_[static_cast<long>(event.tfinger.fingerId)];
                Vec2 position{event.tfinger.x * width_, (1.0f - event.tfinger.y) * height_};
                if (event.type == SDL_FINGERDOWN) {
                    finger.touch = Touch{};
                    finger.touch.fingerId = static_cast<long>(event.tfinger.fingerId);
                    finger.touch.phase = TouchPhase::Began;
                    finger.lastChange = now;
                } else {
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
    input.touches.clear();
    for (auto& [id, finger] : fingers_) input.touches.push_back(finger.touch);
    input.touchSupported = SDL_GetNumTouchDevices() > 0;
    input.mousePresent = true;
}

void SdlBackend::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || !window_)
        return;
    SDL_SetWindowSize(window_, width, height);
    SDL_GetWindowSize(window_, &width_, &height_);
}

void SdlBackend::NewImGuiFrame() {
    ImGui_ImplSDLRenderer_NewFrame();
}

static double g_t[4]; static int g_n;
static double NowMs(){return SDL_GetPerformanceCounter()*1000.0/SDL_GetPerformanceFrequency();}
void SdlBackend::Draw(const std::vector<BackgroundImage>& images, ImDrawData* drawData) {
    double t0=NowMs();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    double t1=NowMs(); g_t[0]+=t1-t0;
    // Big pictures go through SDL's blitter, which is far cheaper than
    // drawing them as textured triangles (on the software renderer above all).
    for (const BackgroundImage& image : images) {
        auto* texture = static_cast<SDL_Texture*>(image.texture);
        if (!texture || !textureRows_.count(texture))
            continue;
        SDL_FRect target{image.x0, image.y0, image.x1 - image.x0, image.y1 - image.y0};
        SDL_SetTextureBlendMode(texture, image.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer_, texture, nullptr, &target);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    double t2=NowMs(); g_t[1]+=t2-t1;
    if (drawData)
        ImGui_ImplSDLRenderer_RenderDrawData(drawData);
    double t3=NowMs(); g_t[2]+=t3-t2;
    if (drawData && g_n==300) {
      for (int n=0;n<drawData->CmdListsCount;++n){const ImDrawList*l=drawData->CmdLists[n]; fprintf(stderr,"list %d vtx %d idx %d cmds %d\n",n,l->VtxBuffer.Size,l->IdxBuffer.Size,l->CmdBuffer.Size);
        for (auto&c:l->CmdBuffer) { fprintf(stderr,"  cmd elems %u tex %p clip %.0f %.0f %.0f %.0f\n",c.ElemCount,c.TextureId,c.ClipRect.x,c.ClipRect.y,c.ClipRect.z,c.ClipRect.w);
          const ImDrawIdx* ix=l->IdxBuffer.Data+c.IdxOffset; const ImDrawVert* vx=l->VtxBuffer.Data+c.VtxOffset; ImVec2 wp=ImGui::GetIO().Fonts->TexUvWhitePixel;
          for (unsigned i=0;i<c.ElemCount;){
            const ImDrawVert&a=vx[ix[i]],&b=vx[ix[i+1]],&cc=vx[ix[i+2]];
            bool quad = i+5<c.ElemCount && ix[i+3]==ix[i] && ix[i+4]==ix[i+2];
            if (quad){const ImDrawVert&d=vx[ix[i+5]]; bool white=a.uv.x==wp.x&&a.uv.y==wp.y&&cc.uv.x==wp.x&&b.uv.x==wp.x&&d.uv.x==wp.x; bool same=a.col==b.col&&b.col==cc.col&&cc.col==d.col;
               bool aligned=(a.pos.y==b.pos.y&&b.pos.x==cc.pos.x&&cc.pos.y==d.pos.y&&d.pos.x==a.pos.x);
               fprintf(stderr,"    quad %s %s %s %.2f,%.2f-%.2f,%.2f area %.0f alpha %u uv %.4f,%.4f-%.4f,%.4f\n",white?"white":"tex",same?"samecol":"diffcol",aligned?"aligned":"notaligned",a.pos.x,a.pos.y,cc.pos.x,cc.pos.y,(cc.pos.x-a.pos.x)*(cc.pos.y-a.pos.y),a.col>>24,a.uv.x,a.uv.y,cc.uv.x,cc.uv.y); i+=6;}
            else {float ar=0.5f*std::abs((b.pos.x-a.pos.x)*(cc.pos.y-a.pos.y)-(cc.pos.x-a.pos.x)*(b.pos.y-a.pos.y)); fprintf(stderr,"    tri area %.1f alpha %u %u %u\n",ar,a.col>>24,b.col>>24,cc.col>>24); i+=3;}
          }}}
    }
}

void SdlBackend::RenderAndPresent(const std::vector<BackgroundImage>& images,
                                  ImDrawData* drawData) {
    lastImages_ = images;
    Draw(images, drawData);
    double t0=NowMs();
    SDL_RenderPresent(renderer_);
    g_t[3]+=NowMs()-t0; if(++g_n%100==0){fprintf(stderr,"clear %.3f bg %.3f imgui %.3f present %.3f\n",g_t[0]/100,g_t[1]/100,g_t[2]/100,g_t[3]/100); g_t[0]=g_t[1]=g_t[2]=g_t[3]=0;}
}

void* SdlBackend::CreateTexture(int width, int height, bool rgba) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, rgba ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_RGB24,
                          SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        LogError(std::string("cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textureRows_[texture] = {height, width * (rgba ? 4 : 3)};
    return texture;
}

void SdlBackend::UpdateTexture(void* handle, const uint8_t* pixels, int pitch) {
    auto it = textureRows_.find(handle);
    if (it == textureRows_.end())
        return;
    const int rows = it->second.first;
    const size_t rowBytes = static_cast<size_t>(it->second.second);
    // Texture2D keeps its rows bottom-up; SDL wants them top-down.
    void* locked = nullptr;
    int lockedPitch = 0;
    auto* texture = static_cast<SDL_Texture*>(handle);
    if (SDL_LockTexture(texture, nullptr, &locked, &lockedPitch) != 0)
        return;
    auto* out = static_cast<uint8_t*>(locked);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(out + static_cast<size_t>(lockedPitch) * y,
                    pixels + static_cast<size_t>(pitch) * (rows - 1 - y), rowBytes);
    }
    SDL_UnlockTexture(texture);
}

void SdlBackend::DestroyTexture(void* handle) {
    if (textureRows_.erase(handle))
        SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
}

void SdlBackend::RebuildFontTexture() {
    if (!imguiReady_)
        return;
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    ImGui_ImplSDLRenderer_CreateFontsTexture();
}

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
    try {
        if (cv::imwrite(file.string(), bgr))
            return true;
        error = "cannot write " + file.string();
    } catch (const cv::Exception& e) {
        error = "cannot write " + file.string() + ": " + e.what();
    }
    return false;
}

}  // namespace platform
