#pragma once
// Starting the engine with the options of a window run (AppOptions; the command
// line's window options are read above, in app/cli/WindowOptions.h), opening the real window
// or the headless twin,
// registering the scenes, and running the frame loop with an optional script. A window
// run is also the desktop activity's receiving end (native/native_activity.h):
// it listens for files that a later `umbrascan FILE` hands over.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Engine;
namespace native {
class ActivityServer;
}

struct AppOptions {
    bool headless = false;
    int width = 540;
    int height = 960;
    bool sizeGiven = false;  // --size was given: it wins over the remembered size
    // The window opens where it was when the last run ended, and its place at
    // the end is kept in the settings store (window_geometry.h). The app does
    // this; the test programs leave the settings alone.
    bool rememberWindow = false;
    float dpi = 0;            // 0: the display's
    std::string scene;        // empty: the default scene
    std::string script;       // empty: none
    bool frameStats = false;  // print frame-time figures at exit
    std::string cameraFile;   // played as the camera (absolute); empty: the devices
    std::string video;        // "capture" or "player"; empty: the stored setting
    // A file handed to the app (as native::AcceptMediaFile gives it): the
    // activity's pending file at start. Empty: none.
    std::string mediaFile;
};

// The video screen the command line chose (--video capture or --video player);
// empty when it chose none, and the stored setting "video" decides.
void SetVideoScreenOption(const std::string& kind);
const std::string& VideoScreenOption();

// Runs the app until it quits; a camera file becomes the process's CameraFile() and a video
// choice its VideoScreenOption(). Returns 0, or 1
// when the window cannot open, the script cannot be read or parsed, a step of it fails, or the
// start scene does not exist, or 2 (with SdlBackend::kNoDisplay logged) for a window run that
// finds no display. A run with a window first listens at the activity's socket; when
// another window of this user already listens there, a mediaFile is handed to it and RunApp
// returns 0 without opening a window (without a mediaFile this window runs on, not listening).
// A run that goes on keeps its log in StateDir()'s log file (OpenLogFile).
int RunApp(const AppOptions& options, const std::function<void(Engine&)>& registerScenes,
           const std::string& defaultScene);

// One frame's look at the activity's socket: a file handed over becomes the
// activity's pending file, the window comes to the front and the live
// components hear that the app gained the focus. True when a file came.
bool ReceiveHandedOverFile(native::ActivityServer& activity, Engine& engine);

}  // namespace platform
