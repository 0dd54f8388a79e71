/*
 * Holds the two lookup tables over the app's texts and the built-in English wording. Fields pairs
 * each text's name with its member, so that code can walk a whole table without naming the
 * members, while IconTooltip goes from a button's icon name to its tooltip. Both store pointers to
 * members rather than texts, so one static list serves every table object, and the text comes from
 * the object it is applied to. A new text needs a member, an entry in Fields and a line in the
 * UB_LocaleDft constructor; a tooltip for an icon button also needs an entry in IconTooltip.
 */
#include "settings/UB_Locale.h"

#include <map>

// Lists plain strings and string lists side by side; ListDetectorType and ListFaceColor are the
// two lists.
const tlx::LocaleFieldList<UB_Locale>& UB_Locale::Fields() {
    using T = UB_Locale;
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid. The compiler does not check that a name matches the member beside it: a misspelt name
    // or a wrong member of the same type would still build.
    static const tlx::LocaleFieldList<T> fields = {
        {"App_Name", &T::App_Name},
        {"Btn_Camera", &T::Btn_Camera},
        {"Btn_VideoFiles", &T::Btn_VideoFiles},
        {"Btn_PhotoFiles", &T::Btn_PhotoFiles},
        {"Btn_Options", &T::Btn_Options},
        {"Label_OptionFaceColor", &T::Label_OptionFaceColor},
        {"Label_OptionCameraResolution", &T::Label_OptionCameraResolution},
        {"Label_OptionCameraFPS", &T::Label_OptionCameraFPS},
        {"Label_OptionCamera", &T::Label_OptionCamera},
        {"Option_DemoCamera", &T::Option_DemoCamera},
        {"Info_NoCamera", &T::Info_NoCamera},
        {"Info_CameraNoAccess", &T::Info_CameraNoAccess},
        {"Label_isShowNextPrevButtonInImageViewer", &T::Label_isShowNextPrevButtonInImageViewer},
        {"Label_DetectorType", &T::Label_DetectorType},
        {"ListDetectorType", &T::ListDetectorType},
        {"ListFaceColor", &T::ListFaceColor},
        {"Info_SaveVideo", &T::Info_SaveVideo},
        {"Info_VideoFilePropertis", &T::Info_VideoFilePropertis},
        {"Info_ImageFilePropertis", &T::Info_ImageFilePropertis},
        {"Info_ShareRef", &T::Info_ShareRef},
        {"Info_ShareSubject", &T::Info_ShareSubject},
        {"Error_OpenVideo", &T::Error_OpenVideo},
        {"Ask_Rate", &T::Ask_Rate},
        {"Ask_RateNo", &T::Ask_RateNo},
        {"Label_isDrawOnlyCountor", &T::Label_isDrawOnlyCountor},
        {"Label_DetectorSensitivity", &T::Label_DetectorSensitivity},
        {"Label_isUseExternalFileManager", &T::Label_isUseExternalFileManager},
        {"Error_ShareNoTool", &T::Error_ShareNoTool},
        {"Error_ShareFailed", &T::Error_ShareFailed},
        {"Error_OpenUrlNoTool", &T::Error_OpenUrlNoTool},
        {"Error_SaveSettings", &T::Error_SaveSettings},
        {"Error_ReadSettings", &T::Error_ReadSettings},
        {"Tip_Back", &T::Tip_Back},
        {"Tip_Play", &T::Tip_Play},
        {"Tip_Pause", &T::Tip_Pause},
        {"Tip_ScanOn", &T::Tip_ScanOn},
        {"Tip_ScanOff", &T::Tip_ScanOff},
        {"Tip_Properties", &T::Tip_Properties},
        {"Tip_HideMenu", &T::Tip_HideMenu},
        {"Tip_Previous", &T::Tip_Previous},
        {"Tip_Next", &T::Tip_Next},
        {"Tip_PrevMoment", &T::Tip_PrevMoment},
        {"Tip_NextMoment", &T::Tip_NextMoment},
        {"Tip_SwitchCamera", &T::Tip_SwitchCamera},
        {"Tip_Share", &T::Tip_Share},
        {"Tip_PhotoGallery", &T::Tip_PhotoGallery},
        {"Tip_Photo", &T::Tip_Photo},
        {"Tip_PhotoMarked", &T::Tip_PhotoMarked},
        {"Tip_Video", &T::Tip_Video},
        {"Tip_VideoMarked", &T::Tip_VideoMarked},
        {"Tip_Stop", &T::Tip_Stop},
        {"Tip_VideoGallery", &T::Tip_VideoGallery},
        {"Tip_Slower", &T::Tip_Slower},
        {"Tip_Faster", &T::Tip_Faster},
        {"Tip_Loop", &T::Tip_Loop},
        {"Tip_NoLoop", &T::Tip_NoLoop},
        {"Tip_Home", &T::Tip_Home},
        {"Tip_Quit", &T::Tip_Quit},
        {"Tip_Ok", &T::Tip_Ok},
        {"Tip_Cancel", &T::Tip_Cancel},
        {"Tip_Rate", &T::Tip_Rate},
        {"Info_SavePhoto", &T::Info_SavePhoto},
        {"Error_SaveVideo", &T::Error_SaveVideo},
        {"Tip_Watch", &T::Tip_Watch},
        {"Tip_WatchStop", &T::Tip_WatchStop},
        {"Tip_WatchClip", &T::Tip_WatchClip},
        {"Label_WatchClip", &T::Label_WatchClip},
        {"Info_WatchCount", &T::Info_WatchCount},
        {"Error_WatchLog", &T::Error_WatchLog},
        {"Info_Scanning", &T::Info_Scanning},
    };
    return fields;
}

// Looks up the icon name, the same string that the screens pass to IconButton, such as "face_prev"
// for the previous-moment button. Tip_WatchClip has no entry because it belongs to a toggle and
// not to an icon.
std::string UB_Locale::IconTooltip(const std::string& icon) const {
    // Icon names and member names do not always correspond: "gallery" leads to Tip_PhotoGallery,
    // but "file_video" leads to Tip_VideoGallery. Renaming an icon therefore means changing its
    // key here too, or its button loses the tooltip.
    static const std::map<std::string, std::string UB_Locale::*> texts = {
        {"back", &UB_Locale::Tip_Back},
        {"play", &UB_Locale::Tip_Play},
        {"pause", &UB_Locale::Tip_Pause},
        {"scan_on", &UB_Locale::Tip_ScanOn},
        {"scan_off", &UB_Locale::Tip_ScanOff},
        {"properties", &UB_Locale::Tip_Properties},
        {"hide_menu", &UB_Locale::Tip_HideMenu},
        {"prev", &UB_Locale::Tip_Previous},
        {"next", &UB_Locale::Tip_Next},
        {"face_prev", &UB_Locale::Tip_PrevMoment},
        {"face_next", &UB_Locale::Tip_NextMoment},
        {"camera_switch", &UB_Locale::Tip_SwitchCamera},
        {"share", &UB_Locale::Tip_Share},
        {"gallery", &UB_Locale::Tip_PhotoGallery},
        {"photo", &UB_Locale::Tip_Photo},
        {"photo_face", &UB_Locale::Tip_PhotoMarked},
        {"video", &UB_Locale::Tip_Video},
        {"video_face", &UB_Locale::Tip_VideoMarked},
        {"stop", &UB_Locale::Tip_Stop},
        {"file_video", &UB_Locale::Tip_VideoGallery},
        {"slower", &UB_Locale::Tip_Slower},
        {"faster", &UB_Locale::Tip_Faster},
        {"loop", &UB_Locale::Tip_Loop},
        {"loop_off", &UB_Locale::Tip_NoLoop},
        {"home", &UB_Locale::Tip_Home},
        {"quit", &UB_Locale::Tip_Quit},
        {"ok", &UB_Locale::Tip_Ok},
        {"cancel", &UB_Locale::Tip_Cancel},
        {"rate", &UB_Locale::Tip_Rate},
        {"watch", &UB_Locale::Tip_Watch},
        {"watch_off", &UB_Locale::Tip_WatchStop},
    };
    const auto found = texts.find(icon);
    // Reads as this->*(found->second), that is, the chosen member of this very table. A known icon
    // whose text is empty in a loaded table gives that empty text, as there is no fallback to the
    // built-in wording here.
    return found == texts.end() ? "" : this->*found->second;
}

// Gives every member a text, which lets this table stand in wherever a loaded one lacks an entry.
// The placeholder numbers are a contract with the code that fills them, so a reworded text has to
// keep each number's meaning.
UB_LocaleDft::UB_LocaleDft() {
    App_Name = "Umbrascan";
    Btn_Camera = "Detect Umbrascan (Camera)";
    Btn_VideoFiles = "Video Gallery";
    Btn_PhotoFiles = "Photo Gallery";
    Btn_Options = "Options";
    Label_OptionFaceColor = "Face contour color:";
    Label_OptionCameraResolution = "Camera resolution:";
    Label_OptionCameraFPS = "Camera FPS:";
    Label_OptionCamera = "Camera:";
    Option_DemoCamera = "Demo clip";
    // The dash here and the ellipsis in Info_Scanning are not ASCII, so the file's encoding
    // matters when it is saved.
    Info_NoCamera = "No camera found — playing the demo clip";
    // Has no placeholder: $USER is shown as it stands, for the user's shell to expand.
    Info_CameraNoAccess =
        "A camera is there, but this user may not open it: add the user to the \"video\" group "
        "(sudo usermod -aG video $USER) and log in again";
    Label_isShowNextPrevButtonInImageViewer = "Show paging buttons when viewing photos";
    Label_DetectorType = "Type of detector:";
    // Position carries the meaning in this list and the next: an entry inserted in the middle
    // would shift the names of all that follow, so the order must match the numbering of the types
    // and colours.
    ListDetectorType = {"Face base", "Face Dlib", "Cat"};
    ListFaceColor = {"Red", "Green", "Blue", "Cyan", "Yellow", "Magenta", "Pink"};
    Info_SaveVideo = "Video saved to '{0}'.";
    // ShowProperties passes path, seconds, frame count, rate, width and height in this order. F1
    // keeps one decimal, so 12.34 seconds reads "12.3 sec".
    Info_VideoFilePropertis =
        "File:'{0}'\nDuration: {1:F1} sec, Frames: {2}\nFPS: {3}, Size: {4}x{5}";
    // A picture has no duration or rate, so here width and height are {1} and {2}, not {4} and {5}
    // as in the video text.
    Info_ImageFilePropertis = "File:'{0}'\n Size: {1}x{2}";
    // Takes four values: the app's name, then the website, Google Play and App Store addresses.
    Info_ShareRef =
        "Find the ghost using app: '{0}'\n Get app from the website: {1}\n Get app from the "
        "GooglePlay(Android): {2}\n Get app from the AppStore(IOS):{3}";
    Info_ShareSubject = "The ghost I'm shooting.";
    // ShowOpenError puts the path of the file into {0}.
    Error_OpenVideo = "Error open file:'{0}'";
    Ask_Rate = "If you liked the app. Please rate it.";
    Ask_RateNo = "Don't ask again.";
    Label_isDrawOnlyCountor = "Display only face contour";
    Label_DetectorSensitivity = "Detector sensitivity";
    Label_isUseExternalFileManager = "Use an external file manager";
    Error_ShareNoTool =
        "Sharing needs the program '{0}', which is not installed.\nInstall xdg-utils (for example: "
        "sudo apt install xdg-utils).";
    Error_ShareFailed = "The picture could not be shared: {0}";
    // {1} is the page and {0} the program, as in Error_ShareNoTool. Placeholders go by number, not
    // by their place in the sentence, so a translation may reorder them.
    Error_OpenUrlNoTool =
        "Opening the web page {1} needs the program '{0}', which is not installed.\nInstall "
        "xdg-utils (for example: sudo apt install xdg-utils).";
    Error_SaveSettings = "The settings were not saved: {0}";
    // {0} is the file and {1} the reason it could not be read.
    Error_ReadSettings =
        "The settings file '{0}' cannot be read ({1}). The default settings are used; the file is "
        "kept as it is.";
    Tip_Back = "Back";
    Tip_Play = "Play";
    Tip_Pause = "Pause";
    // The tooltips of paired buttons tell what a press will do, not the present state: the
    // "scan_on" button, which calls OnBtnScaneFace(true), reads "Mark faces".
    Tip_ScanOn = "Mark faces";
    Tip_ScanOff = "Stop marking faces";
    Tip_Properties = "Properties";
    Tip_HideMenu = "Hide the controls";
    Tip_Previous = "Previous";
    Tip_Next = "Next";
    Tip_PrevMoment = "Previous moment with a face";
    Tip_NextMoment = "Next moment with a face";
    Tip_SwitchCamera = "Switch camera";
    Tip_Share = "Share";
    Tip_PhotoGallery = "Photo gallery";
    Tip_Photo = "Take a photo";
    Tip_PhotoMarked = "Take a photo with the marks";
    Tip_Video = "Record a video";
    Tip_VideoMarked = "Record a video with the marks";
    Tip_Stop = "Stop recording";
    Tip_VideoGallery = "Video gallery";
    Tip_Slower = "Slower";
    Tip_Faster = "Faster";
    // The "loop" button passes true to OnBtnPlayLoop and "loop_off" passes false, which matches
    // these two texts.
    Tip_Loop = "Play in a loop";
    Tip_NoLoop = "Play once";
    Tip_Home = "The app's website";
    Tip_Quit = "Quit";
    Tip_Ok = "OK";
    Tip_Cancel = "Cancel";
    Tip_Rate = "Rate the app";
    Info_SavePhoto = "Photo saved: {0}";
    Error_SaveVideo = "The recording was stopped and not saved: {0}";
    Tip_Watch = "Keep watch: a photo of every new face";
    Tip_WatchStop = "Stop keeping watch";
    // The 2 and 5 seconds are fixed words, not placeholders, so this text has to be edited by hand
    // if the clip lengths change.
    Tip_WatchClip = "While keeping watch, also record 2 s before to 5 s after each sighting";
    Label_WatchClip = "Clips";
    // The number follows the label, so the same wording fits one sighting or many: "Sightings: 1",
    // "Sightings: 3".
    Info_WatchCount = "Sightings: {0}";
    Error_WatchLog = "The sighting could not be written to the watch log: {0}";
    Info_Scanning = "Scanning…";
}
