// UB_Activity's hand-over: a file that another app sent opens in
// the photo viewer or the video screen with the listing of its folder, and
// the viewer's back returns to the screen that was active when it arrived.
// It opens the file as the device picker's answer does
// (TLX_FileBrowseOption::OpenInViewer), so it is built with the browser.
#include <string>

#include "platform/services/log.h"
#include "settings/UB_Options.h"
#include "shell/UB_Activity.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"

void UB_Activity::isReciveActivity() {
    platform::LogInfo("isReciveActivity");
    const std::string path = getMediaUri();
    if (path.empty())
        return;
    // Forgotten before anything else, so that it is handed over once.
    clearMediaUri();
    tlx::FileBrowser::TLX_FileBrowseOption::OpenInViewer(path);
}

void UB_Activity::Start() {
    UB_Options::init();
    isReciveActivity();
}

void UB_Activity::OnApplicationFocus(bool hasFocus) {
    platform::LogInfo(std::string("OnApplicationFocus=") + (hasFocus ? "True" : "False"));
    if (hasFocus)
        isReciveActivity();
}

void UB_Activity::OnApplicationPause(bool paused) {
    platform::LogInfo(std::string("OnApplicationPause=") + (paused ? "True" : "False"));
    if (!paused)
        isReciveActivity();
}
