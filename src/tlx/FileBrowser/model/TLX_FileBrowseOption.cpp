/*
 * Opens the browser screen by filling the static launch record first and changing scene last. The
 * record is the sole channel between screens, so each field a screen relies on must be written
 * before LoadScene. ForgetHandedFile clears the chosen path as long as the hand-over counter still
 * has the caller's number.
 */
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "tlx/FileBrowser/model/TLX_Files.h"

namespace tlx::FileBrowser {

void TLX_FileBrowseOption::LoadBrowser(TLX_FileStandartType nType) {
    standartType = nType;
    LoadType = 1;
    StartPath = "";
    FileTypes = {""};
    // Taken while the launching screen is still the active one.
    returnSceene = platform::SceneManager::ActiveSceneName();
    returnPath = "";
    if (nType == TLX_FileStandartType::Video) {
        StartPath = "video";
        FileTypes = {"video/*"};
        mainActionScene = "UB_VideoPlayer";
        LoadType = 2;
    } else if (nType == TLX_FileStandartType::Photo) {
        StartPath = "photo";
        FileTypes = {"image/*"};
        mainActionScene = "UB_ImageViewer";
        LoadType = 1;
    }
    platform::SceneManager::LoadScene("UB_FileBrowser");
}

void TLX_FileBrowseOption::setDftUseScrol() {
    switch (UseScrol) {
        case TLX_FileBrowserUseScrol::None:
            isUseScrol = false;
            break;
        case TLX_FileBrowserUseScrol::ifNoTouch:
            isUseScrol = !platform::Input::touchSupported();
            break;
        case TLX_FileBrowserUseScrol::ALL:
            isUseScrol = true;
            break;
    }
}

void TLX_FileBrowseOption::ForgetHandedFile(uint64_t count) {
    // A viewer that noted count 3 leaves the path alone when handOverCount already stands at 4.
    if (handOverCount == count)
        playFileName.clear();
}

// These values repeat the header's initialisers, so change both places together.
void TLX_FileBrowseOption::ResetToInitialValues() {
    playFileName.clear();
    handOverCount = 0;
    StartPath.clear();
    FileTypes.clear();
    LoadType = 1;
    curFiles.reset();
    iSelectFile = -1;
    returnSceene.clear();
    returnPath.clear();
    openCatName.clear();
    standartType = TLX_FileStandartType::None;
    mainActionScene.clear();
    UseScrol = TLX_FileBrowserUseScrol::ifNoTouch;
    isUseScrol = true;
    noticeOnOpen.clear();
    isNoPickerNoticeGiven = false;
}

}  // namespace tlx::FileBrowser
