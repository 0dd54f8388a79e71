#pragma once
// What the two video scan screens (UB_VideoPlayer and UB_VideoPlayerCV) do
// alike: the progress line, the open error and properties boxes, the way
// back, the fit of the picture to the screen, scanning and showing one frame,
// and the visibility of their button pairs.
#include <cstdint>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

class UB_FaceDetector;

namespace platform {
class Texture2D;
namespace ui {
class Widget;
}
}  // namespace platform

namespace tlx::MsgBox {
class TLX_MsgBox;
}

namespace VideoScreenParts {

// "{0}({1})x{2:F3}": frame index, frame count (each truncated to 32 bits) and
// the speed factor with three decimals, "120(900)x1.000".
std::string ProgressText(int64_t frame, uint64_t frameCount, float speed);

// The error box (OK button) with the table's Error_OpenVideo filled with
// `path`, or the built-in English text when the table lacks it. Nothing
// without a box.
void ShowOpenError(tlx::MsgBox::TLX_MsgBox* box, const std::string& path);

// The information box (OK button) with Info_VideoFilePropertis (or the
// built-in text) filled with the path, duration, frames, rate and size.
void ShowProperties(tlx::MsgBox::TLX_MsgBox* box, const std::string& path, double seconds,
                    uint64_t frameCount, float frameRate, uint32_t width, uint32_t height);

// Clears a box the user has answered (the screens ask nothing that waits on a reply).
void ClearAnswered(tlx::MsgBox::TLX_MsgBox* box);

// Back to UB_Options::returnSceene; an empty name ends the app.
void GoBack();

// The camera's orthographic half-height that fits a `videoWidth` x
// `videoHeight` picture whole into a `screenWidth` x `screenHeight` screen.
float FitHalfHeight(float screenWidth, float screenHeight, float videoWidth, float videoHeight);

// Frame rates at or below 1, not a number or beyond what a video can have
// (files without timing) give 25.
float PlausibleRate(double rate);

// Retrieves the frame `capture` grabbed last into `rgbFrame` as 8-bit R, G,
// B (from grey, B, G, R or B, G, R, A). False, with one warning for a decoder
// error, when there is no such frame.
bool RetrieveRgb(cv::VideoCapture& capture, cv::Mat& rgbFrame);

// Scans `rgbFrame` in place with `detector`; a scan that throws is logged and
// the frame is left as it was. False when it threw.
bool ScanFrame(UB_FaceDetector* detector, cv::Mat& rgbFrame);

// Which frame a screen scanned last, so that its face tracking restarts for
// a frame that does not follow on (a seek, a loop, a step back): a frame
// after a restart is marked as a fresh scan of that frame would mark it.
class FrameTracking {
  public:
    // The next frame starts afresh.
    void Restart() { fresh_ = true; }
    // Before `detector` scans frame `shown`: it forgets the faces it follows
    // when a restart was asked for or `shown` lies before the last frame.
    void Before(UB_FaceDetector* detector, int64_t shown);

  private:
    bool fresh_ = false;
    int64_t last_ = -1;
};

// Copies `rgbFrame` into `texture` (rows flipped); a frame of another size
// than the texture is logged and skipped. False when it was skipped.
bool ShowFrame(const cv::Mat& rgbFrame, platform::Texture2D* texture);

// Shows `whenOn` and hides `whenOff` when `on`, the other way round when not.
void ShowOneOf(platform::ui::Widget* whenOn, platform::ui::Widget* whenOff, bool on);

}  // namespace VideoScreenParts
