#pragma once
// Runtime permissions of the device ("android.permission.CAMERA").
//
// Desktop version: there is no runtime permission system. The camera
// permission is whether this user may open the camera device the app would
// use (camera_devices.h: granted when there is no device, since the demo clip
// and camera files need none); asking for it logs how to get access (the
// "video" group). Every other permission counts as granted and asking for it
// does nothing. A phone backend asks the OS here instead.
#include <string>

namespace platform {

inline constexpr const char* kCameraPermission = "android.permission.CAMERA";

bool HasUserPermission(const std::string& permission);
// Asks the OS to show its request; the answer is found by asking again later.
void RequestUserPermission(const std::string& permission);

}  // namespace platform
