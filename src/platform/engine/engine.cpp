/*
 * Holds the one engine instance and steps it frame by frame on the backend's clock. RunFrame polls
 * events into Input, feeds the same state to ImGui, runs the tasks and the active scene, and gives
 * the collected quads and draw data to Present. A scene switch asked for during a frame waits in
 * pendingScene_ until that frame is over, so a scene is not destroyed under its own running
 * components. Create must succeed before Get is used.
 */
#include "platform/engine/engine.h"

#include <algorithm>

#include <imgui.h>

#include "platform/gui/fonts.h"
#include "platform/gui/imgui_pass.h"
#include "platform/gui/texture.h"
#include "platform/services/log.h"
#include "platform/ui/icons.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

std::unique_ptr<Engine>& Instance() {
    static std::unique_ptr<Engine> engine;
    return engine;
}

// ImGui's key slots for the keys it edits text with.
void MapImGuiKeys(ImGuiIO& io) {
    // KeyMap stores indices into io.KeysDown, which FeedImGui fills by Key value, so both sides
    // must keep the same numbering.
    io.KeyMap[ImGuiKey_Tab] = static_cast<int>(Key::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(Key::Left);
    io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(Key::Right);
    io.KeyMap[ImGuiKey_UpArrow] = static_cast<int>(Key::Up);
    io.KeyMap[ImGuiKey_DownArrow] = static_cast<int>(Key::Down);
    io.KeyMap[ImGuiKey_Home] = static_cast<int>(Key::Home);
    io.KeyMap[ImGuiKey_End] = static_cast<int>(Key::End);
    io.KeyMap[ImGuiKey_Delete] = static_cast<int>(Key::Delete);
    io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(Key::Backspace);
    io.KeyMap[ImGuiKey_Enter] = static_cast<int>(Key::Enter);
    io.KeyMap[ImGuiKey_Escape] = static_cast<int>(Key::Escape);
    io.KeyMap[ImGuiKey_A] = static_cast<int>(Key::A);
    // ImGui's text fields repeat held keys as the retained ones do.
    io.KeyRepeatDelay = kKeyRepeatDelay;
    io.KeyRepeatRate = kKeyRepeatRate;
}

}  // namespace

bool Engine::Create(std::unique_ptr<Backend> backend, const WindowConfig& config,
                    std::string& error) {
    Destroy();
    // A new engine starts with nothing held: no key or button of an engine
    // before it (in the same process) carries over.
    Input::BeginFrame(InputState{});
    // The first call still leaves the old engine's last state as the previous frame, where a held
    // key would read as just released; the second makes both frames blank.
    Input::BeginFrame(InputState{});
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    MapImGuiKeys(io);
    Fonts::Init();

    std::unique_ptr<Engine> engine(new Engine());
    engine->backend_ = std::move(backend);
    Instance() = std::move(engine);
    // The instance is already set here, so HasBackend() is true while the window opens; a failure
    // takes back both the instance and the ImGui context.
    if (!Instance()->backend_->Open(config, error)) {
        Instance().reset();
        ImGui::DestroyContext();
        return false;
    }
    Engine& e = *Instance();
    // Tooltips are body text: never smaller than the desktop's at this density.
    GUI::skin().tooltip.fontSize = std::max(16.0f, Fonts::BodySize(e.backend_->dpi()));
    e.startTime_ = e.backend_->Now();
    e.lastFrameTime_ = e.startTime_;
    e.lastWidth_ = e.backend_->width();
    e.lastHeight_ = e.backend_->height();
    return true;
}

void Engine::Destroy() {
    if (!Instance())
        return;
    Engine& e = *Instance();
    if (e.active_) {
        e.active_->DestroyScene();
        e.active_.reset();
    }
    // Cached icons hold backend textures: release them while the backend lives.
    ui::ClearIconCache();
    e.backend_->Close();
    // Textures still alive after this point have no backend to release them in.
    Instance().reset();
    if (ImGui::GetCurrentContext())
        ImGui::DestroyContext();
}

bool Engine::HasBackend() {
    return Instance() && Instance()->backend_;
}

Engine& Engine::Get() {
    return *Instance();
}

void Engine::RegisterScene(const std::string& name, SceneFactory factory) {
    // Registering a name again replaces its factory from the next load on; a scene already running
    // stays as it is.
    factories_[name] = std::move(factory);
}

bool Engine::HasScene(const std::string& name) const {
    return factories_.count(name) > 0;
}

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        LogError("no scene named \"" + name + "\"");
        return;
    }
    // A later request in the same frame overwrites this one, so just the last scene named is
    // built.
    pendingScene_ = name;
    if (!inFrame_)
        SwitchScene();
}

const std::string& Engine::ActiveSceneName() const {
    return activeName_;
}

void Engine::SwitchScene() {
    std::string name = std::move(pendingScene_);
    // A moved-from string has no guaranteed content, and RunFrame takes any non-empty name as a
    // switch to make.
    pendingScene_.clear();
    if (active_) {
        active_->DestroyScene();
        active_.reset();
    }
    // The old scene is gone before the name changes, so its teardown still sees its own name,
    // while the new factory and components see the new one.
    activeName_ = name;
    active_ = std::make_unique<Scene>(name);
    factories_[name](*active_);
    active_->StartScene();
}

void Engine::AddInputHook(std::function<void(InputState&)> hook) {
    inputHooks_.push_back(std::move(hook));
}
void Engine::ClearInputHooks() {
    inputHooks_.clear();
}

void Engine::AddFrameTask(std::function<bool()> task) {
    frameTasks_.push_back(std::move(task));
}

void Engine::RunFrameTasks() {
    // A task may add tasks (or switch scenes); those run from the next frame.
    std::vector<std::function<bool()>> tasks = std::move(frameTasks_);
    frameTasks_.clear();
    std::vector<std::function<bool()>> kept;
    // Kept tasks stay ahead of those added meanwhile: with A and B queued, if A ends and B adds C
    // but goes on, the next frame runs B, then C.
    for (auto& task : tasks)
        if (task())
            kept.push_back(std::move(task));
    for (auto& task : frameTasks_) kept.push_back(std::move(task));
    frameTasks_ = std::move(kept);
}

void Engine::FeedImGui() {
    ImGuiIO& io = ImGui::GetIO();
    const InputState& in = Input::current();
    const float height = static_cast<float>(backend_->height());
    io.DisplaySize = ImVec2(static_cast<float>(backend_->width()), height);
    // ImGui needs a time step above zero, which two frames at the same clock reading would not
    // give.
    io.DeltaTime = std::max(deltaTime_, 1.0e-4f);
    // A touch screen drives the immediate-mode pass with its first finger.
    if (!in.touches.empty()) {
        const Touch& t = in.touches.front();
        // Flips y to ImGui's top-left origin: in a window 800 high, a touch at y 700 lands at 100.
        io.MousePos = ImVec2(t.position.x, height - t.position.y);
        io.MouseDown[0] = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        io.MouseDown[1] = io.MouseDown[2] = false;
    } else {
        // -FLT_MAX is ImGui's mark for no mouse, so nothing stays hovered once the pointer leaves.
        io.MousePos = in.mouseInside ? ImVec2(in.mousePosition.x, height - in.mousePosition.y)
                                     : ImVec2(-FLT_MAX, -FLT_MAX);
        for (int b = 0; b < 3; ++b) io.MouseDown[b] = in.mouseButtons[b];
    }
    io.MouseWheel = in.wheel;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) io.KeysDown[k] = in.keys[k];
    io.KeyShift = in.keys[static_cast<int>(Key::Shift)];
    io.KeyCtrl = in.keys[static_cast<int>(Key::Ctrl)];
    if (!in.text.empty())
        io.AddInputCharactersUTF8(in.text.c_str());
}

void Engine::CollectQuads() {
    backgroundImages_.clear();
    if (!active_)
        return;
    const int w = backend_->width(), h = backend_->height();
    const OrthoCamera2D& camera = active_->camera();
    for (const auto& quad : active_->quads()) {
        if (!quad->visible || !quad->texture)
            continue;
        // The upper-left corner pairs the smallest x with the largest y because y grows upwards
        // here. The push below turns it over: with h = 600, a top at 500 and a bottom at 200
        // become 100 and 400.
        Vec2 topLeft = camera.WorldToScreenPoint({quad->boundsMin().x, quad->boundsMax().y}, w, h);
        Vec2 bottomRight =
            camera.WorldToScreenPoint({quad->boundsMax().x, quad->boundsMin().y}, w, h);
        backgroundImages_.push_back({quad->texture->handle(), topLeft.x, h - topLeft.y,
                                     bottomRight.x, h - bottomRight.y, quad->opaque});
    }
}

bool Engine::RunFrame() {
    if (quitting_)
        return false;
    inFrame_ = true;

    // Starting from the last state keeps held keys and the pointer when no event arrives; wheel
    // and text belong to one frame and are cleared.
    InputState state = Input::current();
    state.wheel = 0;
    state.text.clear();
    bool quitRequested = false;
    backend_->PollEvents(state, quitRequested);
    for (auto& hook : inputHooks_) hook(state);
    // Must be worked out before Input::BeginFrame, while current() is still the last frame; a hook
    // that changes the focus counts too.
    const bool focusChanged = state.focused != Input::current().focused;
    if (quitRequested)
        quitting_ = true;

    const double now = backend_->Now();
    // The first frame has no earlier one to measure from and counts as 1/60 s. Later steps have no
    // upper limit: a stall of two seconds gives a deltaTime of 2.
    deltaTime_ = frameCount_ == 0 ? 1.0f / 60.0f : static_cast<float>(now - lastFrameTime_);
    lastFrameTime_ = now;
    time_ = now - startTime_;
    Input::BeginFrame(state, deltaTime_);
    if (Input::GetKeyDown(Key::F11))
        backend_->SetFullscreen(!backend_->fullscreen());
    if (focusChanged && active_) {
        active_->NotifyFocus(state.focused);
        active_->NotifyPause(!state.focused);
    }
    // A sent event is dropped when the window reported the same change above, or when no scene is
    // active. If the window lost focus while a gain was sent, components hear the loss, then the
    // gain.
    if (sentFocus_) {
        if (active_ && !(focusChanged && state.focused == *sentFocus_))
            active_->NotifyFocus(*sentFocus_);
        sentFocus_.reset();
    }

    // Needs deltaTime_ and Input already moved on to this frame, and must precede ImGui::NewFrame,
    // which reads the io values.
    FeedImGui();
    backend_->NewImGuiFrame();
    ImGui::NewFrame();
    GUI::BeginFrame();
    RunFrameTasks();
    if (active_) {
        active_->UpdateComponents();
        active_->RunJobs();
        active_->GuiComponents();
        // Runs after the components and jobs so that the quads are taken where this frame left
        // them.
        CollectQuads();
        ui::ProcessCanvases(*active_, ImGui::GetBackgroundDrawList());
    }
    GUI::EndFrame();
    ImGui::Render();
    Present();
    backend_->EndFrame();
    ++frameCount_;
    inFrame_ = false;

    if (!pendingScene_.empty())
        SwitchScene();
    // Runs after the switch, so the callback already finds the new scene active, though the frame
    // just presented showed the old one.
    if (afterFrame_)
        afterFrame_();
    return !quitting_;
}

void Engine::Present() {
    const bool visible = backend_->visible();
    // Shown again, or its pixels lost: the window is drawn whatever changed.
    if (backend_->TakeRedrawRequest() || (visible && !wasVisible_))
        redraw_.Invalidate();
    wasVisible_ = visible;
    if (!visible || !redraw_.ShouldDraw(backend_->width(), backend_->height(), backgroundImages_,
                                        ImGui::GetDrawData()))
        return;
    backend_->RenderAndPresent(backgroundImages_, ImGui::GetDrawData());
    ++drawnFrames_;
}

void Engine::WaitForNextFrame() {
    const double rate = backend_->refreshRate();
    const double period = 1.0 / (rate > 0 ? rate : 60.0);
    const double now = backend_->Now();
    if (nextFrameAt_ > now) {
        backend_->WaitUntil(nextFrameAt_);
        // Counts from the due time, not the waking time, so late wake-ups do not add up. At 50 Hz,
        // a frame due at 1.00 s makes the next due at 1.02; arriving at 1.05 instead skips the
        // wait and makes it 1.07.
        nextFrameAt_ += period;
    } else {
        nextFrameAt_ = now + period;
    }
}

void Engine::Run() {
    do {
        WaitForNextFrame();
    } while (RunFrame());
}

int Screen::width() {
    return Engine::HasBackend() ? Engine::Get().backend().width() : 0;
}
int Screen::height() {
    return Engine::HasBackend() ? Engine::Get().backend().height() : 0;
}
float Screen::dpi() {
    return Engine::HasBackend() ? Engine::Get().backend().dpi() : 0.0f;
}

float Time::deltaTime() {
    return Engine::HasBackend() ? Engine::Get().deltaTime() : 0.0f;
}
double Time::time() {
    return Engine::HasBackend() ? Engine::Get().time() : 0.0;
}
long Time::frameCount() {
    return Engine::HasBackend() ? Engine::Get().frameCount() : 0;
}

void SceneManager::LoadScene(const std::string& name) {
    Engine::Get().LoadScene(name);
}
std::string SceneManager::ActiveSceneName() {
    return Engine::HasBackend() ? Engine::Get().ActiveSceneName() : std::string();
}

void Application::Quit() {
    // Sets a flag only: a frame in progress runs to its end, and its RunFrame then returns false.
    if (Engine::HasBackend())
        Engine::Get().Quit();
}

}  // namespace platform
