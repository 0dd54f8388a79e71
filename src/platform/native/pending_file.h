#pragma once
// The desktop's stand-in for the app's native main activity (the Java class
// "com.tlxsoft.umbrascan.UmbraMainActivity" on a phone) keeps the path of a
// media file that another program handed to the app until the app clears it,
// so the file is handed over once. The bridge (java_bridge.h) answers the
// class's getMediaUri and clearMediaUri from it. The path comes from
// `umbrascan PATH` or from a second instance (native_activity.h), and is
// checked as a readable regular file first. Main thread only.
#include <optional>
#include <string>

namespace platform::native {

// The Java class whose static methods the activity answers.
inline constexpr const char* kActivityClassName = "com.tlxsoft.umbrascan.UmbraMainActivity";
// The activity's pending file: what getMediaUri answers ("" when none) until
// clearMediaUri.
void SetPendingMediaPath(const std::string& path);
const std::string& PendingMediaPath();
void ClearPendingMediaPath();

// Checks a path handed to the app. Ensures: the absolute path of an existing
// regular file that this user can read, with every link resolved; a relative
// path is taken from the current folder. Nullopt with `error` set (a sentence
// naming the path) for a folder, a device or other special file, a missing
// or unreadable path.
std::optional<std::string> AcceptMediaFile(const std::string& path, std::string& error);

}  // namespace platform::native
