/*
 * Builds the configured photo or video file type, and passes state between the browser and the
 * scenes before and after it. MakeFileType takes its patterns from FileFilters, its texts from the
 * string table, and its viewer scene from TLX_FileBrowseOption at the moment of the call.
 * OpenInViewer later loads the scene name stored in the type, so changing the option afterwards
 * does not affect a type already built. The hand-over goes through static fields, which have to be
 * filled before the scene switch is requested.
 */
#include "tlx/FileBrowser/screens/FileBrowserCommon.h"

#include "platform/engine/engine.h"
#include "platform/services/log.h"
#include "platform/ui/icons.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
#include "tlx/MsgBox/TLX_MsgTypes.h"

namespace tlx::FileBrowser::FileBrowserCommon {

std::vector<std::string> FileFilters(bool photo, bool withMov) {
    // Photo is tested first, so `withMov` has no effect on pictures: (true, true) gives the same
    // four patterns as (true, false).
    if (photo)
        return {"*.bmp", "*.jpg", "*.jpeg", "*.png"};
    if (withMov)
        return {"*.mp4", "*.avi", "*.mjpeg", "*.mov"};
    return {"*.mp4", "*.avi", "*.mjpeg"};
}

std::shared_ptr<TLX_FilesType> MakeFileType(bool photo,
                                            const std::shared_ptr<TLX_FileBrowseLocale>& locale,
                                            bool withMov) {
    if (!locale) {
        platform::LogError("Error current Locale not create.");
        return nullptr;
    }
    auto type = std::make_shared<TLX_FilesType>();
    type->name = photo ? "photo" : "video";
    type->FileFilters = FileFilters(photo, withMov);
    type->fType = photo ? TLX_FileUserType::Photo : TLX_FileUserType::Video;
    type->IconGuiCnt = {"", platform::ui::LoadIcon(photo ? "Icon_FilePhoto" : "Icon_FileVideo"),
                        ""};
    type->nameLocale = photo ? locale->Name_Photo : locale->Name_Video;
    type->SharedStringForSend = photo ? locale->Info_SharePhoto : locale->Info_ShareVideo;
    type->SharedSubjectForSend =
        photo ? locale->Info_SharePhotoSubject : locale->Info_ShareVideoSubject;
    type->mainFileExtention = photo ? "bmp" : "mp4";
    type->mainActionScene = TLX_FileBrowseOption::mainActionScene;
    const auto kind = photo ? TLX_FileUserType::Photo : TLX_FileUserType::Video;
    // A reference, so the folders land in the type itself. "Save" comes from getUserPath and the
    // other three from getStandartPath. The key "Save" is the same text that
    // TLX_FileBrowseOption::OpenGallery stores in openCatName.
    auto& cats = type->Categories;
    cats.Add("Save", locale->Categories_Save, TLX_PathCategoris::getUserPath(kind));
    if (photo)
        cats.Add("MyPhoto", locale->Categories_MyPhoto,
                 TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Photo));
    else
        cats.Add("MyVideo", locale->Categories_MyVideo,
                 TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Video));
    cats.Add("MyDocuments", locale->Categories_MyDocuments,
             TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Documents));
    cats.Add("Downloads", locale->Categories_Downloads,
             TLX_PathCategoris::getStandartPath(TLX_PathStandarts::Downloads));
    return type;
}

void OpenInViewer(const std::shared_ptr<TLX_Files>& files, const TLX_File& entry, int iNum) {
    // Checked before anything is written, so a type without a viewer leaves the previous hand-over
    // intact.
    if (!files || !files->type || files->type->mainActionScene.empty())
        return;
    TLX_FileBrowseOption::playFileName = entry.getFullOsName();
    ++TLX_FileBrowseOption::handOverCount;
    TLX_FileBrowseOption::iSelectFile = iNum;
    TLX_FileBrowseOption::curFiles = files;
    // The way back from the viewer is kept in UB_Options; the field of the same name in
    // TLX_FileBrowseOption is the browser's own way out, read by LeaveBrowser.
    UB_Options::returnSceene = platform::SceneManager::ActiveSceneName();
    TLX_FileBrowseOption::returnPath = files->curPath;
    platform::SceneManager::LoadScene(files->type->mainActionScene);
}

void LeaveBrowser() {
    if (TLX_FileBrowseOption::returnSceene.empty())
        platform::Application::Quit();
    else
        platform::SceneManager::LoadScene(TLX_FileBrowseOption::returnSceene);
}

void ShowNoticeOnOpen(tlx::MsgBox::TLX_MsgState* box) {
    // Without a box the notice is kept, so a later call that has one can still show it.
    if (!box || TLX_FileBrowseOption::noticeOnOpen.empty())
        return;
    box->Info(tlx::MsgBox::TLX_MsgButtonType::OK, TLX_FileBrowseOption::noticeOnOpen);
    TLX_FileBrowseOption::noticeOnOpen.clear();
}

}  // namespace tlx::FileBrowser::FileBrowserCommon
