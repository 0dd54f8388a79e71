#pragma once
// Runtime permissions of the device ("android.permission.CAMERA").
//
// Desktop version: there is no runtime permission system, so every permission
// counts as granted and a request does nothing. Whether a camera device can
// actually be opened is reported by the camera source itself.
// A phone backend asks the OS here instead.
#include <string>

namespace platform {

bool HasUserPermission(const std::string& permission);
// Asks the OS to show its request; the answer is found by asking again later.
void RequestUserPermission(const std::string& permission);

}  // namespace platform
