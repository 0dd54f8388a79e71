/*
 * Finds cameras by scanning a folder for videoN names, asking each node for its V4L2 capabilities
 * and sorting by number, and tells whether the user can open one. Three function-local statics
 * hold the process-wide state: the camera file, the device folder and a test answer for access.
 * HasCameraAccess() consults the test answer first, then the camera file, then the listed devices.
 * Each query opens its own descriptor and closes it before returning, so no node stays open
 * between calls.
 */
#include "platform/camera/camera_devices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/services/log.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

fs::path& CameraFileSetting() {
    static fs::path file;
    return file;
}
fs::path& DeviceDirSetting() {
    static fs::path dir;
    return dir;
}
// Unset means the real devices are asked; true or false fixes the answer.
std::optional<bool>& AccessForTests() {
    static std::optional<bool> granted;
    return granted;
}

// The N of a "videoN" name, or -1.
int VideoNodeNumber(const std::string& name) {
    constexpr std::string_view kPrefix = "video";
    // The <= also turns away the bare "video", which has no number.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0)
        return -1;
    int number = 0;
    for (size_t i = kPrefix.size(); i < name.size(); ++i) {
        // The bound is tested before each multiplication, so number is at most 100000 there and
        // the result at most 1000009, well inside an int. For "video12" the value goes 0, 1, 12.
        if (name[i] < '0' || name[i] > '9' || number > 100000)
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// NoAccess is kept apart from NotCapture because ListCameraDevices() drops only the latter.
enum class NodeKind { Capture, NotCapture, NoAccess };

NodeKind QueryNode(const fs::path& node) {
    // O_NONBLOCK keeps the call from waiting on the device, and O_CLOEXEC keeps the descriptor out
    // of programs started by exec.
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Other failures, such as a node unplugged since the folder was read, count as NotCapture.
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? NodeKind::NoAccess : NodeKind::NotCapture;
    v4l2_capability caps{};
    NodeKind kind = NodeKind::NotCapture;
    if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
        // With V4L2_CAP_DEVICE_CAPS set, capabilities describes the whole physical device and
        // device_caps this node alone. Testing capabilities would let a webcam's metadata node
        // through, because its sibling node captures.
        const uint32_t have =
            (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
        if (have & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))
            kind = NodeKind::Capture;
    }
    ::close(fd);
    return kind;
}

// Retries an ioctl that a signal interrupted.
int Ioctl(int fd, unsigned long request, void* arg) {
    int result;
    do {
        result = ::ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

std::string CameraDeviceName(const fs::path& node) {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    std::string name;
    if (fd >= 0) {
        v4l2_capability caps{};
        // card is a fixed-size byte array, so strnlen stops at the field's end even when no
        // terminator is found.
        if (Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0)
            name.assign(reinterpret_cast<const char*>(caps.card),
                        strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
        ::close(fd);
    }
    // An empty name covers a failed open, a failed query and a driver that reports a blank card.
    return name.empty() ? node.filename().string() : name;
}

std::vector<FrameSize> CameraFrameSizes(const fs::path& node) {
    std::vector<FrameSize> sizes;
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return sizes;
    // Drops zero sizes, values that turn negative as int, and sizes already added under another
    // pixel format.
    auto add = [&sizes](uint32_t width, uint32_t height) {
        const FrameSize size{static_cast<int>(width), static_cast<int>(height)};
        if (size.width > 0 && size.height > 0 &&
            std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    };
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // A driver ends the list by failing the ioctl; the caps of 64 formats and 256 sizes also end
    // the loops for one that never does.
    for (format.index = 0; format.index < 64 && Ioctl(fd, VIDIOC_ENUM_FMT, &format) == 0;
         ++format.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; size.index < 256 && Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0;
             ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                add(size.discrete.width, size.discrete.height);
            } else {
                // One entry describes the whole range, so its two ends are added and the index
                // loop stops.
                add(size.stepwise.min_width, size.stepwise.min_height);
                add(size.stepwise.max_width, size.stepwise.max_height);
                break;
            }
        }
    }
    ::close(fd);
    // Sizes of equal area keep the driver's order. By area, 640 x 480 (307200) comes before 1280 x
    // 720 (921600).
    std::stable_sort(sizes.begin(), sizes.end(), [](const FrameSize& a, const FrameSize& b) {
        return static_cast<long>(a.width) * a.height < static_cast<long>(b.width) * b.height;
    });
    return sizes;
}

const char* CameraErrorCodeName(CameraErrorCode code) {
    switch (code) {
        case CameraErrorCode::CAMERA_DEVICE_NOT_EXIST:
            return "CAMERA_DEVICE_NOT_EXIST";
        case CameraErrorCode::CAMERA_PERMISSION_DENIED:
            return "CAMERA_PERMISSION_DENIED";
        case CameraErrorCode::TIMEOUT:
            return "TIMEOUT";
        // Leaves the switch for the final return, which also answers a value outside the enum.
        case CameraErrorCode::UNKNOWN:
            break;
    }
    return "UNKNOWN";
}

void SetCameraFile(const fs::path& file) {
    CameraFileSetting() = file;
}
const fs::path& CameraFile() {
    return CameraFileSetting();
}

void SetCameraDeviceDir(const fs::path& dir) {
    DeviceDirSetting() = dir;
}
fs::path CameraDeviceDir() {
    return DeviceDirSetting().empty() ? fs::path("/dev") : DeviceDirSetting();
}

std::vector<fs::path> ListCameraDevices() {
    std::vector<std::pair<int, fs::path>> nodes;
    std::error_code ec;
    // The error_code forms do not throw on filesystem errors: a missing folder gives an empty
    // list, and an error midway ends the scan with the nodes found so far.
    for (fs::directory_iterator it(CameraDeviceDir(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const int number = VideoNodeNumber(it->path().filename().string());
        // The checks run from cheap to costly, so only character devices with a fitting name are
        // ever opened here.
        if (number >= 0 && IsDeviceNode(it->path()) &&
            QueryNode(it->path()) != NodeKind::NotCapture)
            nodes.emplace_back(number, it->path());
    }
    // Pairs compare by number first, so video2 precedes video10; sorting by name would reverse
    // them.
    std::sort(nodes.begin(), nodes.end());
    std::vector<fs::path> devices;
    for (auto& node : nodes) devices.push_back(std::move(node.second));
    return devices;
}

bool IsDeviceNode(const fs::path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a device node counts as one.
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

int ProbeCameraDevice(const fs::path& node) {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

CameraErrorCode CameraErrorForErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return CameraErrorCode::CAMERA_DEVICE_NOT_EXIST;
        case EACCES:
        case EPERM:
            return CameraErrorCode::CAMERA_PERMISSION_DENIED;
        // Any other errno ends here, for example EBUSY from a node in use.
        default:
            return CameraErrorCode::UNKNOWN;
    }
}

bool HasCameraAccess() {
    if (AccessForTests())
        return *AccessForTests();
    const fs::path& file = CameraFile();
    // A picture, a video or even a missing path counts as granted; only a device node is probed.
    if (!file.empty())
        return !IsDeviceNode(file) || ProbeCameraDevice(file) == 0;
    const auto devices = ListCameraDevices();
    if (devices.empty())
        return true;
    // The list can hold nodes this user may not open, so each is probed until one opens.
    return std::any_of(devices.begin(), devices.end(),
                       [](const fs::path& node) { return ProbeCameraDevice(node) == 0; });
}

void RequestCameraAccess() {
    if (HasCameraAccess())
        return;
    LogError(
        "camera: this user may not open the camera; add the user to the \"video\" group "
        "(sudo usermod -aG video $USER) and log in again");
}

void SetCameraAccessForTests(bool granted) {
    AccessForTests() = granted;
}
void ClearCameraAccessForTests() {
    AccessForTests().reset();
}

}  // namespace platform
