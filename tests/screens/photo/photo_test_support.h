#pragma once
// The photo viewer's test bench: a headless engine with the scene
// "UB_ImageViewer" and a stand-in browser, folders of real pictures, the
// hand-over record filled as the browser fills it, scripts, and input played
// frame by frame (touches, mouse buttons, wheel, keys) through an input hook.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "support/TestSupport.h"

class UB_PhotoVeiwer;

namespace tlx::MsgBox {
class TLX_MsgBox;
}

namespace photo_test {

using FrameInput = std::function<void(platform::InputState&)>;

struct ExifFields {
    int orientation = 1;
    std::string dateTimeOriginal;  // "YYYY:MM:DD hh:mm:ss"; empty: none
    bool gps = false;              // 52 31' 12" N, 13 24' 18" E
};
// Writes `bgr` as a JPEG and then its EXIF block with exiv2.
void WriteJpegWithExif(const std::filesystem::path& file, const cv::Mat& bgr,
                       const ExifFields& fields);

// One frame's input on a touch device: a single touch at (x, y) (y up) that
// moved by `delta` in `deltaTime` seconds.
FrameInput TouchAt(float x, float y, platform::TouchPhase phase, platform::Vec2 delta = {},
                   float deltaTime = 1.0f / 60);
// Two touches moving by opposite deltas along x (a pinch; apart for delta > 0).
FrameInput Pinch(float centreX, float y, float halfDistance, float delta);
// The fingers lifted (still a touch device).
FrameInput NoTouch();
// A mouse device: the button `button` held or not, the pointer at (x, y) (y up).
FrameInput MouseButton(int button, bool down, float x = 270, float y = 480);
// A mouse device: `notches` of the wheel this frame.
FrameInput Wheel(float notches);
// The Escape (back) key held or not.
FrameInput BackKey(bool down);

// Holds the viewer's worker before each of its jobs (readings and scans, in
// order, counted from 1) until the test lets that job go.
class WorkerGate {
  public:
    // Hooks a new gate into UB_PhotoVeiwer::beforeWork (unhooked in TearDown).
    static std::shared_ptr<WorkerGate> Install();
    void Allow(int jobs);
    int Entered();

  private:
    void Enter();
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int allowed_ = 0;
};

class PhotoViewerTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the engine at width x height and starts "UB_ImageViewer".
    void Start(int width = 540, int height = 960);
    // Opens the engine and loads the scene without running a frame.
    void Launch(int width = 540, int height = 960);
    // Runs n frames, then on until the viewer has read and scanned what it opened.
    void Frames(int n);
    // Runs frames until `done` holds or 20 s of the steady clock have passed;
    // whether it held.
    bool FramesUntil(const std::function<bool()>& done);
    // Runs frames until the viewer has read and scanned what it opened.
    void WaitIdle();
    // Runs a script to its end; the failure, or "".
    std::string Run(const std::string& text);
    // Plays one input per frame. What an input sets stays for the frames
    // after it (the engine carries the state on), except the wheel.
    void Feed(const std::vector<FrameInput>& inputs);

    UB_PhotoVeiwer& Viewer();
    tlx::MsgBox::TLX_MsgBox& Box();
    platform::OrthoCamera2D& Camera();

    // A folder "pictures" holding copies of test pictures: (test file, new name).
    std::filesystem::path Folder(const std::vector<std::pair<std::string, std::string>>& pictures);
    // Fills TLX_FileBrowseOption as the browser does when `file` is chosen.
    void HandOver(const std::filesystem::path& file);

    std::unique_ptr<platform::ScriptRunner> runner_;
    std::deque<FrameInput> inputs_;
};

}  // namespace photo_test
