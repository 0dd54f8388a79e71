#pragma once
// The engine: one window (or its headless twin), the scenes switched by name,
// and the frame loop. Each frame: input, Update of every live component, the
// immediate-mode pass (OnGUI), the retained UI, present, then a pending scene
// switch. Everything runs on the main thread.
//
// Frames are stepped at the display's refresh rate (WaitForNextFrame), every
// frame runs all of its work, but a frame is drawn only when its picture
// changed (redraw_gate.h) and the window can be seen: a screen at rest costs
// almost nothing, a minimised window goes on capturing, recording and
// scanning. F11 switches the window between full screen and a window.
//
// The static facades below (Screen, Time, SceneManager, Application) are how
// screens reach it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/backend.h"
#include "platform/engine/input.h"
#include "platform/engine/redraw_gate.h"
#include "platform/engine/scene.h"

namespace platform {

using SceneFactory = std::function<void(Scene&)>;

class Engine {
  public:
    // Creates the engine on `backend`; false with `error` set when the window cannot open.
    static bool Create(std::unique_ptr<Backend> backend, const WindowConfig& config,
                       std::string& error);
    static void Destroy();
    static bool HasBackend();
    static Engine& Get();

    Backend& backend() { return *backend_; }

    void RegisterScene(const std::string& name, SceneFactory factory);
    bool HasScene(const std::string& name) const;
    // Switches at the end of the current frame (at once when no frame is running).
    // An unknown name logs an error and changes nothing.
    void LoadScene(const std::string& name);
    const std::string& ActiveSceneName() const;
    Scene* ActiveScene() { return active_.get(); }

    // Runs one frame. False once the app is quitting.
    bool RunFrame();
    // Sleeps until the next frame is due: one refresh period of the display
    // after the last one was due, or at once when that time has passed (a
    // slow frame is not made up for). No wait on a virtual clock.
    void WaitForNextFrame();
    // Runs paced frames until Quit.
    void Run();
    void Quit() { quitting_ = true; }
    bool quitting() const { return quitting_; }

    // Input hooks: run on each frame's state after the backend filled it and
    // before the frame uses it (scripts and tests inject taps and keys here).
    void AddInputHook(std::function<void(InputState&)> hook);
    void ClearInputHooks();

    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    long frameCount() const { return frameCount_; }
    // Frames that were drawn and shown (the others looked the same as the last one).
    long drawnFrames() const { return drawnFrames_; }

    // A texture's pixels changed (Texture2D::Apply): the next frame is drawn.
    void NoteTextureChange() { redraw_.NoteTextureChange(); }

    // The next frame tells the live components that the app gained (true) or
    // lost (false) the input focus, as when the window system reports it; a
    // report of the same change in that frame is not passed on twice. The
    // desktop activity sends a gained focus when a file handed to the app
    // has brought the window to the front.
    void SendFocusEvent(bool hasFocus) { sentFocus_ = hasFocus; }

    // Engine-wide tasks: each runs once per frame, before the components'
    // Update, until it returns false. They outlive scene switches (a device
    // answer arriving after the screen that asked for it has gone) and end
    // with the engine.
    void AddFrameTask(std::function<bool()> task);

    // Called after each frame is presented (the script runner waits on it).
    void SetAfterFrame(std::function<void()> callback) { afterFrame_ = std::move(callback); }

  private:
    Engine() = default;
    void SwitchScene();
    void RunFrameTasks();
    void FeedImGui();
    void CollectQuads();
    void Present();
    std::vector<BackgroundImage> backgroundImages_;
    RedrawGate redraw_;
    bool wasVisible_ = true;
    double nextFrameAt_ = -1;  // on the backend's clock; negative: no frame yet

    std::unique_ptr<Backend> backend_;
    std::map<std::string, SceneFactory> factories_;
    std::unique_ptr<Scene> active_;
    std::string activeName_;
    std::string pendingScene_;
    bool inFrame_ = false;
    bool quitting_ = false;
    std::optional<bool> sentFocus_;
    std::vector<std::function<void(InputState&)>> inputHooks_;
    std::vector<std::function<bool()>> frameTasks_;
    std::function<void()> afterFrame_;
    double time_ = 0;
    double startTime_ = 0;
    double lastFrameTime_ = 0;
    float deltaTime_ = 0;
    long frameCount_ = 0;
    long drawnFrames_ = 0;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};

struct Screen {
    static int width();
    static int height();
    static float dpi();
};

struct Time {
    static float deltaTime();
    static double time();  // seconds since the engine started
    static long frameCount();
};

struct SceneManager {
    static void LoadScene(const std::string& name);
    static std::string ActiveSceneName();
};

struct Application {
    static void Quit();
    // Opens a web address in the system's browser (platform/native/open_url.h);
    // nothing comes back, a failure is logged.
    static void OpenURL(const std::string& url);
};

}  // namespace platform
