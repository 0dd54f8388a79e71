#include "shell/UB_Activity.h"

#include <algorithm>
#include <optional>

#include "platform/log.h"
#include "platform/native/java_bridge.h"

namespace {

std::string CallActivity(const char* method) {
    std::optional<std::string> answer =
        platform::native::CallStaticString(UB_Activity::ActivityClassName, method);
    if (!answer) {
        platform::LogError("Not create class:" + UB_Activity::ActivityClassName);
        return {};
    }
    return *answer;
}

}  // namespace

std::string UB_Activity::getAndroidDirDCIM() {
    return CallActivity("getDirDCIM");
}
std::string UB_Activity::getAndroidDirDocuments() {
    return CallActivity("getDirDocuments");
}
std::string UB_Activity::getAndroidDirDownloads() {
    return CallActivity("getDirDownloads");
}
std::string UB_Activity::getAndroidDirMusic() {
    return CallActivity("getDirMusic");
}
std::string UB_Activity::getAndroidDirMovies() {
    return CallActivity("getDirMovies");
}
std::string UB_Activity::getAndroidDirPictures() {
    return CallActivity("getDirPictures");
}

std::string UB_Activity::getMediaUri() {
    return getMediaUriAndroid();
}

void UB_Activity::clearMediaUri() {
    clearMediaUriAndroid();
}

std::string UB_Activity::getMediaUriAndroid() {
    return CallActivity("getMediaUri");
}

void UB_Activity::clearMediaUriAndroid() {
    if (!platform::native::CallStaticVoid(ActivityClassName, "clearMediaUri"))
        platform::LogError("Not create class: " + ActivityClassName);
}

int UB_Activity::getAndroidSDKInt() {
    return platform::native::GetStaticInt("android.os.Build$VERSION", "SDK_INT");
}

bool UB_Activity::isUseFileProvider() {
    return getAndroidSDKInt() > 23;
}

bool UB_Activity::isFileImage(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = fileName.substr(dot);
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return std::find(fImgExt.begin(), fImgExt.end(), ext) != fImgExt.end();
}
