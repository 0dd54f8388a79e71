/*
 * Opens camera nodes through OpenCV's V4L2 backend, describes the available cameras, and converts
 * pictures to RGBA. Test replacements sit in front of the real devices: CaptureDeviceList() and
 * CaptureOpener() read the same optional, so the list and the opener switch together, while the
 * describer is replaced separately.
 */
#include "platform/camera/capture_device.h"

#include "platform/camera/file_frames.h"

#include <optional>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace platform {
namespace {

class V4l2Device : public CaptureDevice {
  public:
    explicit V4l2Device(cv::VideoCapture capture) : capture_(std::move(capture)) {}
    // An empty picture counts as a failed read, so true means there are pixels.
    bool Read(cv::Mat& frame) override { return capture_.read(frame) && !frame.empty(); }
    // grab() takes the next frame without decoding it, which costs less than Read().
    bool Skip() override { return capture_.grab(); }
    // After the request was set, the driver's answer (VIDIOC_G_PARM).
    double FrameRate() const override { return capture_.get(cv::CAP_PROP_FPS); }

  private:
    cv::VideoCapture capture_;
};

struct TestDevices {
    std::vector<std::filesystem::path> devices;
    CaptureDeviceOpener opener;
};

std::optional<TestDevices>& DevicesForTests() {
    static std::optional<TestDevices> devices;
    return devices;
}

// An empty function means that Describe() asks the real node.
CaptureDeviceDescriber& DescriberForTests() {
    static CaptureDeviceDescriber describer;
    return describer;
}

CameraChoice Describe(const std::filesystem::path& node) {
    return DescriberForTests() ? DescriberForTests()(node) : DescribeV4l2Device(node);
}

}  // namespace

std::unique_ptr<CaptureDevice> OpenV4l2Device(const CaptureRequest& request,
                                              CameraErrorCode& error) {
    // The node's own errno tells a missing device from a missing permission;
    // OpenCV only says that it failed.
    if (const int err = ProbeCameraDevice(request.node); err != 0) {
        error = CameraErrorForErrno(err);
        return nullptr;
    }
    cv::VideoCapture capture;
    if (!capture.open(request.node.string(), cv::CAP_V4L2) || !capture.isOpened()) {
        error = CameraErrorCode::UNKNOWN;
        return nullptr;
    }
    // Size is requested as a pair; if either value is zero or negative, the device keeps its
    // current size.
    if (request.width > 0 && request.height > 0) {
        capture.set(cv::CAP_PROP_FRAME_WIDTH, request.width);
        capture.set(cv::CAP_PROP_FRAME_HEIGHT, request.height);
    }
    // A rate of -1 is not passed on, which leaves the choice to the driver.
    if (request.fps > 0)
        capture.set(cv::CAP_PROP_FPS, request.fps);
    return std::make_unique<V4l2Device>(std::move(capture));
}

void SetCaptureDevicesForTests(std::vector<std::filesystem::path> devices,
                               CaptureDeviceOpener opener) {
    DevicesForTests() = TestDevices{std::move(devices), std::move(opener)};
}

void ClearCaptureDevicesForTests() {
    DevicesForTests().reset();
    // The describer is reset as well, so one call undoes both test setters.
    DescriberForTests() = nullptr;
}

void SetCaptureDeviceDescriberForTests(CaptureDeviceDescriber describer) {
    DescriberForTests() = std::move(describer);
}

CameraChoice DescribeV4l2Device(const std::filesystem::path& node) {
    // Each call opens the node by itself. If it does not open, the name is the file name and the
    // sizes are empty.
    return {node, CameraDeviceName(node), CameraFrameSizes(node)};
}

std::vector<CameraChoice> CameraChoices() {
    std::vector<CameraChoice> choices;
    const std::filesystem::path& file = CameraFile();
    // The camera file goes before the devices here as it does in CameraSource::Initialize(), so
    // the choices match what would play.
    if (!file.empty()) {
        if (IsDeviceNode(file)) {
            choices.push_back(Describe(file));
            return choices;
        }
        CameraChoice choice{file, file.filename().string(), {}};
        // A file plays at its own size: that is the one size it offers.
        FileFrames frames;
        std::string error;
        // A file that does not open is still offered, with no sizes; the error text is dropped.
        if (frames.Open(file, 30, error))
            choice.sizes.push_back({frames.size().width, frames.size().height});
        choices.push_back(std::move(choice));
        return choices;
    }
    for (const auto& node : CaptureDeviceList()) choices.push_back(Describe(node));
    return choices;
}

std::vector<std::filesystem::path> CaptureDeviceList() {
    // Returned by value, so a caller's list is unaffected when the test devices are later changed
    // or cleared.
    return DevicesForTests() ? DevicesForTests()->devices : ListCameraDevices();
}

void ToRgbaFrame(const cv::Mat& picture, cv::Mat& rgba) {
    // OpenCV keeps colour pictures in BGR order, hence the swap; one and three channels gain an
    // opaque alpha. The default is meant for three channels, and cvtColor throws on a count it
    // cannot take, such as two.
    switch (picture.channels()) {
        case 1:
            cv::cvtColor(picture, rgba, cv::COLOR_GRAY2RGBA);
            break;
        case 4:
            cv::cvtColor(picture, rgba, cv::COLOR_BGRA2RGBA);
            break;
        default:
            cv::cvtColor(picture, rgba, cv::COLOR_BGR2RGBA);
            break;
    }
}

const CaptureDeviceOpener& CaptureOpener() {
    // The result is a reference, so the real opener must be static to outlive the call. A test
    // opener stays in place until ClearCaptureDevicesForTests().
    static const CaptureDeviceOpener v4l2 = OpenV4l2Device;
    return DevicesForTests() ? DevicesForTests()->opener : v4l2;
}

}  // namespace platform
