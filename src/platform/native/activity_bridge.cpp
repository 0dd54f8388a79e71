/*
 * Asks the Android activity class for folders and the picked media's URI through static Java
 * calls, and answers small questions about the system version and file names. The string getters
 * share one helper, which turns a failed call into a log line and an empty string.
 */
#include "platform/native/activity_bridge.h"

#include <algorithm>
#include <optional>

#include "platform/native/java_bridge.h"
#include "platform/services/log.h"

namespace {

// Callers can't tell a failed call from an empty answer by the result; only the failure is logged.
std::string CallActivity(const char* method) {
    std::optional<std::string> answer =
        platform::native::CallStaticString(UB_ActivityBridge::ActivityClassName, method);
    if (!answer) {
        platform::LogError("Not create class:" + UB_ActivityBridge::ActivityClassName);
        return {};
    }
    return *answer;
}

}  // namespace

std::string UB_ActivityBridge::getAndroidDirDCIM() {
    return CallActivity("getDirDCIM");
}
std::string UB_ActivityBridge::getAndroidDirDocuments() {
    return CallActivity("getDirDocuments");
}
std::string UB_ActivityBridge::getAndroidDirDownloads() {
    return CallActivity("getDirDownloads");
}
std::string UB_ActivityBridge::getAndroidDirMusic() {
    return CallActivity("getDirMusic");
}
std::string UB_ActivityBridge::getAndroidDirMovies() {
    return CallActivity("getDirMovies");
}
std::string UB_ActivityBridge::getAndroidDirPictures() {
    return CallActivity("getDirPictures");
}

std::string UB_ActivityBridge::getMediaUri() {
    return getMediaUriAndroid();
}

void UB_ActivityBridge::clearMediaUri() {
    clearMediaUriAndroid();
}

std::string UB_ActivityBridge::getMediaUriAndroid() {
    return CallActivity("getMediaUri");
}

void UB_ActivityBridge::clearMediaUriAndroid() {
    if (!platform::native::CallStaticVoid(ActivityClassName, "clearMediaUri"))
        platform::LogError("Not create class: " + ActivityClassName);
}

int UB_ActivityBridge::getAndroidSDKInt() {
    // Java's binary name for a nested class joins it to the outer one with a dollar sign.
    return platform::native::GetStaticInt("android.os.Build$VERSION", "SDK_INT");
}

bool UB_ActivityBridge::isUseFileProvider() {
    return getAndroidSDKInt() > 23;
}

bool UB_ActivityBridge::isFileImage(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    // The extension keeps its dot and loses trailing spaces, so "a.jpg " is looked up as ".jpg".
    // The match is exact, including case.
    std::string ext = fileName.substr(dot);
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return std::find(fImgExt.begin(), fImgExt.end(), ext) != fImgExt.end();
}
