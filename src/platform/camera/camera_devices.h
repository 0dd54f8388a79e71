#pragma once
// The desktop's cameras: the video4linux capture nodes (/dev/videoN), the
// process-wide camera file (`umbrascan --camera FILE`), whether the user may
// open a camera, and the error codes the camera source reports.
//
// Desktop version: cameras are the capture-capable /dev/videoN nodes in index
// order (a webcam's metadata node is left out); access is the node's file
// permission (membership of the "video" group). A phone backend lists its
// cameras and asks the OS for the runtime permission instead.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Why a camera source could not start or stopped delivering frames.
enum class CameraErrorCode {
    UNKNOWN,
    CAMERA_DEVICE_NOT_EXIST,
    CAMERA_PERMISSION_DENIED,
    TIMEOUT,
};

// The code's name as written here ("CAMERA_PERMISSION_DENIED").
const char* CameraErrorCodeName(CameraErrorCode code);

// The file every camera source plays instead of a device: a picture, a video
// or a device node such as /dev/video2. Empty (the default): the devices.
void SetCameraFile(const std::filesystem::path& file);
const std::filesystem::path& CameraFile();

// The folder searched for videoN nodes, /dev unless set. Tests point it at an
// empty folder to have no camera device; an empty path restores /dev.
void SetCameraDeviceDir(const std::filesystem::path& dir);
std::filesystem::path CameraDeviceDir();

// The capture devices in CameraDeviceDir(), ordered by their number. A node
// that cannot be opened for lack of permission is listed (it may well be a
// camera); nodes that open but capture nothing (metadata nodes) are not.
std::vector<std::filesystem::path> ListCameraDevices();

// A picture size in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize& other) const {
        return width == other.width && height == other.height;
    }
};

// The node's card name (VIDIOC_QUERYCAP), or the node's file name when the
// node does not open or does not answer.
std::string CameraDeviceName(const std::filesystem::path& node);

// The frame sizes the node reports (VIDIOC_ENUM_FRAMESIZES over its pixel
// formats), largest area last, each once; a stepwise range gives its
// smallest and largest size. Empty when the node does not open or answer.
std::vector<FrameSize> CameraFrameSizes(const std::filesystem::path& node);

// True when `path` names a character device (a camera node rather than a file).
bool IsDeviceNode(const std::filesystem::path& path);

// Opens and closes `node` as a capture would: 0 when it opens, else the errno.
int ProbeCameraDevice(const std::filesystem::path& node);

// The error code for an errno of opening a camera node: ENOENT, ENODEV and
// ENXIO are a missing device, EACCES and EPERM a missing permission.
CameraErrorCode CameraErrorForErrno(int error);

// Whether this user may use the camera the app would use: the camera file when
// it is a device node, else the devices. Granted when any listed device opens,
// and when there is no device or the camera file is a picture or a video (the
// demo clip and files need no permission).
bool HasCameraAccess();
// Logs how to get access (the "video" group) when access is missing.
void RequestCameraAccess();

// Tests: fixes the answer of HasCameraAccess (true granted, false denied);
// ClearCameraAccessForTests goes back to asking the devices.
void SetCameraAccessForTests(bool granted);
void ClearCameraAccessForTests();

}  // namespace platform
