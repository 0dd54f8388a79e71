// The hand-over to the device's own file picker and its answer. It lives with
// the browser screen, whose file types the answer builds.
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/native/file_picker.h"
#include "settings/UB_Options.h"
#include "shell/UB_Activity.h"
#include "tlx/FileBrowser/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/TLX_FileBrowserUI.h"
#include "tlx/FileBrowser/TLX_Files.h"

namespace tlx::FileBrowser {

// The lambda captures nothing, so FilePickedCallback has to stay static: the answer is handled
// without a TLX_FileBrowseOption object.
void TLX_FileBrowseOption::PickFile() {
    platform::native::PickFile(FileTypes,
                               [](const std::string& path) { FilePickedCallback(path); });
}

void TLX_FileBrowseOption::FilePickedCallback(const std::string& retPath) {
    platform::LogWarning("TLX_FileBrowseOption.FilePickedCallback: '" + retPath + "'");
    // An empty path changes nothing: the file list, playFileName and the scene stay as they were.
    if (retPath.empty())
        return;
    playFileName = retPath;
    platform::LogWarning(UB_Options::AppName + " receive URI: '" + retPath + "'");
    curFiles.reset();
    iSelectFile = 0;
    // Must be read before LoadScene, while the scene to come back to is still the active one.
    UB_Options::returnSceene = platform::SceneManager::ActiveSceneName();
    returnPath = "";
    // This one test picks both the file types of the list and the viewer scene, so the two cannot
    // disagree.
    const bool picture = UB_Activity::isFileImage(playFileName);
    auto type =
        picture ? TLX_FileBrowserUI::initForPhotoFile() : TLX_FileBrowserUI::initForVideoFile();
    curFiles = std::make_shared<TLX_Files>(type, playFileName);
    iSelectFile = curFiles->getIndex(playFileName);
    platform::SceneManager::LoadScene(picture ? "UB_ImageViewer" : "UB_VideoPlayer");
}

}  // namespace tlx::FileBrowser
