#pragma once
// A CaptureDevice is one opened camera, read frame by frame on the capture
// thread. The desktop opens video4linux nodes through OpenCV (V4L2 backend);
// tests replace the opener with a fake camera, since the build machine has
// no camera.
#include <filesystem>
#include <functional>
#include <memory>

#include <opencv2/core.hpp>

#include "platform/camera/camera_devices.h"

namespace platform {

class CaptureDevice {
  public:
    virtual ~CaptureDevice() = default;
    // Blocks until the next frame and writes it into `frame` (8-bit BGR, grey
    // or BGRA; the buffer is reused when the size stays). False when the
    // device failed or was interrupted.
    virtual bool Read(cv::Mat& frame) = 0;
    // Takes the next frame without decoding it (while the source is paused).
    virtual bool Skip() { return Read(scratch_); }
    // Asks a blocked Read to return (called from the main thread before the
    // capture thread is joined). Devices whose read returns by itself ignore it.
    virtual void Interrupt() {}
    // The frames per second the device granted when it was opened; 0 when it
    // does not say. Called once, on the capture thread, right after opening.
    virtual double FrameRate() const { return 0; }

  private:
    cv::Mat scratch_;
};

struct CaptureRequest {
    std::filesystem::path node;  // the /dev/videoN node
    int width = 0;               // 0: the device's own
    int height = 0;
    float fps = -1;  // <= 0: the device's own
};

// Opens the device; null with `error` set when it cannot be opened. Runs on
// the capture thread.
using CaptureDeviceOpener =
    std::function<std::unique_ptr<CaptureDevice>(const CaptureRequest&, CameraErrorCode& error)>;

// The V4L2 opener: the size and rate are asked for, the device answers with
// what it has.
std::unique_ptr<CaptureDevice> OpenV4l2Device(const CaptureRequest& request,
                                              CameraErrorCode& error);

// Tests: replaces the device list and the opener for every camera source;
// ClearCaptureDevicesForTests goes back to the real devices.
void SetCaptureDevicesForTests(std::vector<std::filesystem::path> devices,
                               CaptureDeviceOpener opener);
void ClearCaptureDevicesForTests();

// The devices camera sources use (the real list, or the tests' list), and the
// opener for them.
std::vector<std::filesystem::path> CaptureDeviceList();
const CaptureDeviceOpener& CaptureOpener();

// Writes an 8-bit grey, BGR or BGRA picture into `rgba` as 8-bit RGBA (alpha
// 255 unless the picture has its own), reusing rgba's buffer when the size stays.
void ToRgbaFrame(const cv::Mat& picture, cv::Mat& rgba);

}  // namespace platform
