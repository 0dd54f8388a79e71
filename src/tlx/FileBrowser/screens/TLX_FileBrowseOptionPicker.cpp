// The hand-over to the device's own file picker and its answer, and the
// opening of a file from outside the browser that it shares with the files
// other apps send. It lives with the browser screen, whose file types it builds.
#include "platform/engine/engine.h"
#include "platform/native/activity_bridge.h"
#include "platform/native/file_picker.h"
#include "platform/services/log.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
#include "tlx/FileBrowser/screens/FileActionSteps.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"

namespace tlx::FileBrowser {

// `onNoPicker` is moved into the platform call together with the start folder, while a chosen path
// comes back through FilePickedCallback. FileTypes must be set before the call, as OpenGallery
// does.
void TLX_FileBrowseOption::PickFile(const std::string& startFolder,
                                    std::function<void()> onNoPicker) {
    platform::native::PickFile(FileTypes, [](const std::string& path) { FilePickedCallback(path); },
                               {startFolder, std::move(onNoPicker)});
}

void TLX_FileBrowseOption::OpenGallery(TLX_FileStandartType nType, bool externalManager) {
    openCatName = "Save";
    if (!externalManager) {
        LoadBrowser(nType);
        return;
    }
    FileTypes = {nType == TLX_FileStandartType::Video ? "video/*" : "image/*"};
    const std::string folder = TLX_PathCategoris::getUserPath(
        nType == TLX_FileStandartType::Video ? TLX_FileUserType::Video : TLX_FileUserType::Photo);
    PickFile(folder, [nType] {
        // The flag is static, so the notice is prepared only the first time no picker is found.
        // The string table is set up before its text is read, and the text waits in noticeOnOpen
        // until a browser screen shows it.
        if (!isNoPickerNoticeGiven) {
            isNoPickerNoticeGiven = true;
            TLX_FileBrowserUI::setCurLocale();
            noticeOnOpen = FileActionSteps::Text(TLX_FileBrowserUI::curLocale.get(),
                                                 &TLX_FileBrowseLocale::Info_NoFilePickerBrowser);
        }
        // Set again inside the callback, so that the browser does not depend on openCatName still
        // holding what the outer function stored.
        openCatName = "Save";
        LoadBrowser(nType);
    });
}

void TLX_FileBrowseOption::FilePickedCallback(const std::string& retPath) {
    platform::LogInfo("TLX_FileBrowseOption.FilePickedCallback: '" + retPath + "'");
    // An empty path ends here with the current file, listing and return scene unchanged.
    if (retPath.empty())
        return;
    OpenInViewer(retPath);
}

void TLX_FileBrowseOption::OpenInViewer(const std::string& path) {
    static const std::string photoViewer = "UB_ImageViewer", videoScreen = "UB_VideoPlayer";
    playFileName = path;
    ++handOverCount;
    platform::LogInfo(UB_Options::AppName + " receive URI: '" + path + "'");
    // Drops the old listing and index first, so they cannot be paired with the new playFileName
    // while the new listing is being built.
    curFiles.reset();
    iSelectFile = 0;
    const std::string active = platform::SceneManager::ActiveSceneName();
    // If a viewer is already active, the earlier return scene is kept. Opening a second file from
    // UB_ImageViewer therefore does not make the viewer its own way back.
    if (active != photoViewer && active != videoScreen)
        UB_Options::returnSceene = active;
    returnPath = "";
    // The kind found here decides both the file type and the scene, which keeps the listing and
    // the viewer in agreement.
    const bool picture = UB_ActivityBridge::isFileImage(playFileName);
    auto type =
        picture ? TLX_FileBrowserUI::initForPhotoFile() : TLX_FileBrowserUI::initForVideoFile();
    curFiles = std::make_shared<TLX_Files>(type, playFileName);
    // The position comes from the newly built listing, so this has to follow its construction; the
    // 0 set above is just a placeholder.
    iSelectFile = curFiles->getIndex(playFileName);
    platform::SceneManager::LoadScene(picture ? photoViewer : videoScreen);
}

}  // namespace tlx::FileBrowser
