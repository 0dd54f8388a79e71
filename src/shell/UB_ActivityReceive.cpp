// The hand-over half of UB_Activity: a file that another app sent opens in
// the photo viewer or the video screen with the listing of its folder, and
// the viewer's back returns to the screen that was active when it arrived.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui/icons.h"
#include "settings/UB_Options.h"
#include "shell/UB_Activity.h"
#include "tlx/FileBrowser/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/TLX_Files.h"
#include "tlx/FileBrowser/TLX_FilesType.h"
#include "tlx/FileBrowser/TLX_PathCategoris.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace {

using tlx::FileBrowser::TLX_FileBrowseOption;
using tlx::FileBrowser::TLX_Files;
using tlx::FileBrowser::TLX_FilesType;
using tlx::FileBrowser::TLX_FileUserType;
using tlx::FileBrowser::TLX_PathCategoris;
using tlx::FileBrowser::TLX_PathStandarts;

constexpr const char* kPhotoViewerScene = "UB_ImageViewer";
constexpr const char* kVideoScene = "UB_VideoPlayer";

// The browser screen's photo or video file type (its initForPhotoFile and
// initForVideoFile), built here until that screen is part of the app. Null
// with the logged error "Error current Locale not create." without a string
// table.
std::shared_ptr<TLX_FilesType> receivedFileTypeStandIn(bool photo) {
    const auto locale = tlx::TLX_LocaleHelper::getFileBrowseLocale();
    if (!locale) {
        platform::LogError("Error current Locale not create.");
        return nullptr;
    }
    auto type = std::make_shared<TLX_FilesType>();
    type->name = photo ? "photo" : "video";
    type->FileFilters = photo ? std::vector<std::string>{"*.bmp", "*.jpg", "*.jpeg", "*.png"}
                              : std::vector<std::string>{"*.mp4", "*.avi", "*.mjpeg"};
    type->fType = photo ? TLX_FileUserType::Photo : TLX_FileUserType::Video;
    type->IconGuiCnt = {"", platform::ui::LoadIcon(photo ? "Icon_FilePhoto" : "Icon_FileVideo"),
                        ""};
    type->nameLocale = photo ? locale->Name_Photo : locale->Name_Video;
    type->SharedStringForSend = photo ? locale->Info_SharePhoto : locale->Info_ShareVideo;
    type->SharedSubjectForSend =
        photo ? locale->Info_SharePhotoSubject : locale->Info_ShareVideoSubject;
    type->mainFileExtention = photo ? "bmp" : "mp4";
    type->mainActionScene = TLX_FileBrowseOption::mainActionScene;
    auto& categories = type->Categories;
    categories.Add(
        "Save", locale->Categories_Save,
        TLX_PathCategoris::getUserPath(photo ? TLX_FileUserType::Photo : TLX_FileUserType::Video));
    if (photo)
        categories.Add("MyPhoto", locale->Categories_MyPhoto,
                       TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Photo));
    else
        categories.Add("MyVideo", locale->Categories_MyVideo,
                       TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Video));
    categories.Add("MyDocuments", locale->Categories_MyDocuments,
                   TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Documents));
    categories.Add("Downloads", locale->Categories_Downloads,
                   TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Downloads));
    return type;
}

}  // namespace

void UB_Activity::isReciveActivity() {
    platform::LogWarning("isReciveActivity");
    const std::string path = getMediaUri();
    if (path.empty())
        return;
    TLX_FileBrowseOption::playFileName = path;
    clearMediaUri();
    platform::LogWarning(UB_Options::AppName + " receive URI: '" + path + "'");

    TLX_FileBrowseOption::curFiles.reset();
    TLX_FileBrowseOption::iSelectFile = 0;
    // A file that arrives while a viewer shows another one replaces it, and
    // back still leads where it led: never from a viewer to itself.
    const std::string active = platform::SceneManager::ActiveSceneName();
    if (active != kPhotoViewerScene && active != kVideoScene)
        UB_Options::returnSceene = active;
    TLX_FileBrowseOption::returnPath = "";

    const bool picture = isFileImage(path);
    auto type = receivedFileTypeStandIn(picture);
    TLX_FileBrowseOption::curFiles = std::make_shared<TLX_Files>(type, path);
    TLX_FileBrowseOption::iSelectFile = TLX_FileBrowseOption::curFiles->getIndex(path);
    platform::SceneManager::LoadScene(picture ? kPhotoViewerScene : kVideoScene);
}

void UB_Activity::Start() {
    UB_Options::init();
    isReciveActivity();
}

void UB_Activity::OnApplicationFocus(bool hasFocus) {
    platform::LogWarning(std::string("OnApplicationFocus=") + (hasFocus ? "True" : "False"));
    if (hasFocus)
        isReciveActivity();
}

void UB_Activity::OnApplicationPause(bool paused) {
    platform::LogWarning(std::string("OnApplicationPause=") + (paused ? "True" : "False"));
    if (!paused)
        isReciveActivity();
}
