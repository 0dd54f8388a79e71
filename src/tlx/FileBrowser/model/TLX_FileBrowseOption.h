#pragma once
// TLX_FileBrowseOption is how the screens hand over to each other without
// arguments: one static record saying for which media kind the browser opens
// and in which folder, which viewer a chosen file opens in, which file was
// chosen in which listing, and where the browser goes back to. Its values
// carry over from screen to screen until a later launch, choice or hand-over
// overwrites them. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"

namespace tlx::FileBrowser {

class TLX_Files;

class TLX_FileBrowseOption {
  public:
    TLX_FileBrowseOption() = delete;

    // Absolute path of the file to open in a viewer.
    static inline std::string playFileName;
    // Counts the files handed to a viewer. A viewer that ends forgets
    // playFileName only when no newer file was handed over meanwhile (the one
    // for the screen that replaces it).
    static inline uint64_t handOverCount = 0;
    // Forgets playFileName unless a file was handed over after `count`.
    static void ForgetHandedFile(uint64_t count);
    // "photo" or "video" after a launch.
    static inline std::string StartPath;
    // The MIME filter for the device picker ("image/*" or "video/*").
    static inline std::vector<std::string> FileTypes;
    // 1 after a photo launch, 2 after a video launch.
    static inline int32_t LoadType = 1;
    // The listing the opened file belongs to, and its position there.
    static inline std::shared_ptr<TLX_Files> curFiles;
    static inline int32_t iSelectFile = -1;
    // The maker's web site, the app's page there and its two store pages:
    // settings of the build.
    static inline std::string UrlHome = UMBRASCAN_URL_HOME;
    static inline std::string UrlHomeApp = UMBRASCAN_URL_HOME_APP;
    static inline std::string UrlAppGooglPlay = UMBRASCAN_URL_GOOGLE_PLAY;
    static inline std::string UrlAppAppStore = UMBRASCAN_URL_APP_STORE;
    // The screen the browser's quit control returns to; empty ends the app.
    static inline std::string returnSceene;
    // The folder the browser reopens when a viewer returns to it; empty opens a category.
    static inline std::string returnPath;
    // The category the browser opens when returnPath is empty.
    static inline std::string openCatName;
    static inline TLX_FileStandartType standartType = TLX_FileStandartType::None;
    // The viewer screen for chosen files of the current launch.
    static inline std::string mainActionScene;
    static inline TLX_FileBrowserUseScrol UseScrol = TLX_FileBrowserUseScrol::ifNoTouch;
    // The immediate-mode file list always shows its vertical scroll bar.
    static inline bool isUseScrol = true;
    // A message the browser shows in its box when it next opens (then empty).
    static inline std::string noticeOnOpen;
    // The notice that no desktop picker stands in for the gallery was given.
    static inline bool isNoPickerNoticeGiven = false;

    // Opens the browser ("UB_FileBrowser") for `nType`, returning to the screen
    // active now; the caller sets openCatName first.
    static void LoadBrowser(TLX_FileStandartType nType);
    // Works out isUseScrol from UseScrol and the device's touch support.
    static void setDftUseScrol();
    // Opens the device's file picker for one file of the MIME types in
    // FileTypes, in `startFolder` (empty: the working folder); its answer
    // reaches FilePickedCallback at a later frame. Without a desktop picker
    // `onNoPicker` runs at a later frame instead (nothing when it is empty).
    static void PickFile(const std::string& startFolder = "",
                         std::function<void()> onNoPicker = {});
    // A gallery button: the browser for `nType` in its "Save" category, or,
    // with `externalManager`, the device's file picker in the app's folder of
    // that kind, whose choice opens in its viewer returning to the screen
    // active now. Without a desktop picker the browser opens instead and
    // tells why, once per run.
    static void OpenGallery(TLX_FileStandartType nType, bool externalManager);
    // The picker's answer: empty (cancelled) changes nothing. Otherwise the
    // file opens in the photo viewer ("UB_ImageViewer") or the video screen
    // ("UB_VideoPlayer") with a listing of its folder, returning to the
    // screen active now.
    static void FilePickedCallback(const std::string& retPath);
    // Opens `path`, a file from outside the browser (the picker's answer, or a
    // file that another app sent), in the photo viewer or the video screen:
    // playFileName, a listing of its folder with its position there (-1 when
    // it is not listed), an empty returnPath, and the active screen as the
    // viewer's return screen, unless a viewer is the active screen: back must
    // never lead from a viewer to itself. Logs the information line
    // "<AppName> receive URI: '<path>'".
    static void OpenInViewer(const std::string& path);

    // Puts every field back to its value at start (tests).
    static void ResetToInitialValues();
};

}  // namespace tlx::FileBrowser
