#include "platform/runner/app_runner.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/camera/camera_devices.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/native/native_activity.h"
#include "platform/native/pending_file.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "platform/services/window_geometry.h"

namespace platform {
namespace {

std::string& VideoScreenSetting() {
    static std::string kind;
    return kind;
}

}  // namespace

void SetVideoScreenOption(const std::string& kind) {
    VideoScreenSetting() = kind;
}

const std::string& VideoScreenOption() {
    return VideoScreenSetting();
}

bool ReceiveHandedOverFile(native::ActivityServer& activity, Engine& engine) {
    std::optional<std::string> path = activity.Poll();
    if (!path)
        return false;
    LogInfo("a file was handed to the app: " + *path);
    native::SetPendingMediaPath(*path);
    engine.backend().RaiseWindow();
    engine.SendFocusEvent(true);
    return true;
}

namespace {

// Set by SIGTERM or SIGINT; the frame loop then ends the window the normal way.
volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

// Catches SIGTERM and SIGINT while alive, restoring the previous handlers.
// Installed before SDL starts, so that SDL keeps its own handlers out.
class StopSignals {
  public:
    StopSignals() {
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, &previousTerm_);
        ::sigaction(SIGINT, &action, &previousInt_);
    }
    ~StopSignals() {
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
        ::sigaction(SIGINT, &previousInt_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

// What starting the activity came to: the server listening for files handed
// to this window (null when it cannot listen), or the exit code of a run that
// is to end at once because its file was offered to the window that already
// listens: 0 when that window took it, 2 when it did not.
struct ActivityStart {
    std::unique_ptr<native::ActivityServer> server;
    std::optional<int> exitCode;
};

ActivityStart StartActivity(const AppOptions& options, bool retry = true) {
    auto activity = std::make_unique<native::ActivityServer>();
    const std::filesystem::path socket = native::ActivitySocketPath();
    std::string error;
    switch (activity->Listen(socket, error)) {
        case native::ActivityServer::Start::Listening:
            return {std::move(activity), std::nullopt};
        case native::ActivityServer::Start::Failed:
            LogWarning("files handed to the app cannot reach this window: " + error);
            return {};
        case native::ActivityServer::Start::AnotherInstance:
            break;
    }
    if (options.mediaFile.empty()) {
        LogInfo("another window of the app listens at " + socket.string() +
                "; files handed to the app go there");
        return {};
    }
    switch (native::HandOverToRunningInstance(socket, options.mediaFile, error)) {
        case native::HandOver::Done:
            LogInfo("handed " + options.mediaFile + " to the running window");
            return {nullptr, 0};
        case native::HandOver::NoInstance:
            // It ended in between: this run becomes the instance.
            if (retry)
                return StartActivity(options, false);
            LogWarning("cannot hand the file to the running window, opening it here: " + error);
            return {};
        case native::HandOver::Failed:
            break;
    }
    LogError("cannot hand " + options.mediaFile + " to the running window: " + error);
    return {nullptr, 2};
}

// Keeps the window's last place for the next run, when it moved or changed
// its size. The file is read afresh so that only the window's keys change.
void KeepWindowPlace(const std::optional<WindowRect>& place,
                     const std::optional<WindowRect>& remembered) {
    if (!place || place == remembered)
        return;
    Prefs store(Prefs::Instance().File());
    StoreWindowGeometry(store, *place);
    store.Save();
}

}  // namespace

int RunApp(const AppOptions& options, const std::function<void(Engine&)>& registerScenes,
           const std::string& defaultScene) {
    std::unique_ptr<ScriptRunner> runner;
    if (!options.script.empty()) {
        std::ifstream in(options.script);
        if (!in) {
            LogError("cannot read script " + options.script);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto steps = ParseScript(text.str(), error);
        if (!steps) {
            LogError(options.script + ": " + error);
            return 1;
        }
        runner = std::make_unique<ScriptRunner>(std::move(*steps));
    }

    std::unique_ptr<native::ActivityServer> activity;
    if (!options.headless) {
        ActivityStart started = StartActivity(options);
        if (started.exitCode)
            return *started.exitCode;
        activity = std::move(started.server);
    }
    // This run is a session of its own (not a hand-over to another window):
    // its log file starts here, with the lines logged so far.
    std::string logError;
    if (!OpenLogFile(StateDir(), logError))
        LogError("the session's log is not kept: " + logError);
    if (!options.mediaFile.empty())
        native::SetPendingMediaPath(options.mediaFile);

    if (!options.cameraFile.empty())
        SetCameraFile(options.cameraFile);
    if (!options.video.empty())
        SetVideoScreenOption(options.video);
    const StopSignals stopSignals;
    std::string error;
    if (!options.headless && !SdlBackend::FindDisplay(error)) {
        LogError(error);
        return 2;
    }
    WindowConfig config;
    config.width = options.width;
    config.height = options.height;
    config.dpi = options.dpi;
    std::optional<WindowRect> remembered;
    if (options.rememberWindow && !options.headless) {
        remembered = LoadWindowGeometry(Prefs::Instance());
        config.remembered = remembered;
        if (config.remembered && options.sizeGiven) {
            config.remembered->width = options.width;
            config.remembered->height = options.height;
        }
    }
    std::unique_ptr<Backend> backend;
    if (options.headless) {
        backend = std::make_unique<HeadlessBackend>();
    } else {
        backend = std::make_unique<SdlBackend>();
    }
    if (!Engine::Create(std::move(backend), config, error)) {
        LogError(error);
        return 1;
    }
    Engine& engine = Engine::Get();
    registerScenes(engine);
    const std::string start = options.scene.empty() ? defaultScene : options.scene;
    if (!engine.HasScene(start)) {
        LogError("no scene named \"" + start + "\"");
        Engine::Destroy();
        return 1;
    }
    if (runner)
        runner->Attach();
    engine.LoadScene(start);
    std::vector<double> frameMs;
    for (;;) {
        engine.WaitForNextFrame();
        auto begin = std::chrono::steady_clock::now();
        if (stopRequested && !engine.quitting()) {
            LogInfo("asked to end: closing the window");
            engine.Quit();
        }
        if (activity)
            ReceiveHandedOverFile(*activity, engine);
        bool more = engine.RunFrame();
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
        if (!more)
            break;
        // A headless run has nothing more to wait for once its script is done.
        if (options.headless && (!runner || runner->finished()))
            break;
    }
    if (options.frameStats && !frameMs.empty()) {
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double ms : frameMs) sum += ms;
        std::printf(
            "frames: %zu (%ld drawn), frame time median %.2f ms, mean %.2f ms, 95th percentile "
            "%.2f ms\n",
            sorted.size(), engine.drawnFrames(), sorted[sorted.size() / 2], sum / sorted.size(),
            sorted[sorted.size() * 95 / 100]);
    }
    if (options.rememberWindow)
        KeepWindowPlace(engine.backend().windowGeometry(), remembered);
    const bool failed = runner && runner->failed();
    Engine::Destroy();
    CloseLogFile();
    return failed ? 1 : 0;
}

}  // namespace platform
