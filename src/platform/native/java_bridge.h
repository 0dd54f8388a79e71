#pragma once
// The desktop's stand-in for the phone's bridge to Java classes: the few
// static calls the app makes of its native activity and of the system.
//
// Implemented: the activity's shared-folder methods (getDirDCIM,
// getDirDocuments, getDirDownloads, getDirMusic, getDirMovies,
// getDirPictures), answered from the XDG user directories
// ($XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config/user-dirs.dirs, with
// the standard ~/Pictures, ~/Videos, ~/Documents, ~/Downloads, ~/Music
// fallbacks; the camera folder is the pictures folder, the movies folder the
// videos folder); the activity's hand-over methods getMediaUri and
// clearMediaUri (native_activity.h keeps the pending file); and the system's
// API level "android.os.Build$VERSION" SDK_INT, which is 0 on the desktop.
// The activity's methods answer for its class name
// ("com.tlxsoft.umbrascan.UmbraMainActivity") only.
// Missing: every other class and method.
#include <filesystem>
#include <optional>
#include <string>

namespace platform::native {

// The String result of the static method `method` (no arguments) of the Java
// class `className`. Nullopt when the class cannot be reached or gives no
// answer; on the desktop a folder method answers "" when its folder does not
// exist, and getMediaUri answers the pending file or "".
std::optional<std::string> CallStaticString(const std::string& className,
                                            const std::string& method);

// Calls the static method `method` (no arguments, no result) of the Java
// class `className`; false when the class or the method cannot be reached.
bool CallStaticVoid(const std::string& className, const std::string& method);

// The static int field `field` of the Java class `className`. Throws
// std::runtime_error when the class or the field cannot be reached.
int GetStaticInt(const std::string& className, const std::string& field);

// The XDG user folder named by `key` as user-dirs.dirs spells it ("PICTURES",
// "VIDEOS", "DOCUMENTS", "DOWNLOAD", "MUSIC"), absolute; whether it exists is
// not checked.
std::filesystem::path XdgUserDir(const std::string& key);

// Test hook: the API level that "android.os.Build$VERSION" SDK_INT answers
// (0, the desktop's, by default), so the phone's forms can be checked as data.
void SetApiLevelForTests(int level);

// Test hook: with false, no class can be reached (as on a phone whose
// activity class is missing); true restores the bridge.
void SetBridgeReachable(bool reachable);

}  // namespace platform::native
