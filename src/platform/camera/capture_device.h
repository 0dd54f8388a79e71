#pragma once
// A CaptureDevice is one opened camera, read frame by frame on the capture
// thread. The desktop opens video4linux nodes through OpenCV (V4L2 backend);
// tests replace the opener with a fake camera, since the build machine has
// no camera.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// A camera the options offer: its node (or the camera file), the name shown
// for it and the frame sizes it gives.
struct CameraChoice {
    std::filesystem::path node;
    std::string name;
    std::vector<FrameSize> sizes;
};
// Describes one device node: the V4L2 card name and frame sizes.
using CaptureDeviceDescriber = std::function<CameraChoice(const std::filesystem::path& node)>;
CameraChoice DescribeV4l2Device(const std::filesystem::path& node);

// The cameras to choose from: the camera file alone when one is set (a device
// node with its name and sizes, a picture or video with its own size and its
// file name), else the capture devices in their order. Empty when there is
// neither (the demo clip plays).
std::vector<CameraChoice> CameraChoices();

// Tests: replaces the device list and the opener for every camera source;
// ClearCaptureDevicesForTests goes back to the real devices (and describer).
void SetCaptureDevicesForTests(std::vector<std::filesystem::path> devices,
                               CaptureDeviceOpener opener);
void ClearCaptureDevicesForTests();
// Tests: replaces how device nodes are described (names and sizes).
void SetCaptureDeviceDescriberForTests(CaptureDeviceDescriber describer);

// The devices camera sources use (the real list, or the tests' list), and the
// opener for them.
std::vector<std::filesystem::path> CaptureDeviceList();
const CaptureDeviceOpener& CaptureOpener();

// Writes an 8-bit grey, BGR or BGRA picture into `rgba` as 8-bit RGBA (alpha
// 255 unless the picture has its own), reusing rgba's buffer when the size stays.
void ToRgbaFrame(const cv::Mat& picture, cv::Mat& rgba);

}  // namespace platform
