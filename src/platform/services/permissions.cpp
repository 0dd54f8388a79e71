/*
 * Answers permission questions by name: the camera permission goes to the camera device code,
 * every other name is granted.
 */
#include "platform/services/permissions.h"

#include "platform/camera/camera_devices.h"

namespace platform {

bool HasUserPermission(const std::string& permission) {
    return permission != kCameraPermission || HasCameraAccess();
}

void RequestUserPermission(const std::string& permission) {
    if (permission == kCameraPermission)
        RequestCameraAccess();
}

}  // namespace platform
