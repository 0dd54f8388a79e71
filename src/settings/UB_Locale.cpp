#include "settings/UB_Locale.h"

const tlx::LocaleFieldList<UB_Locale>& UB_Locale::Fields() {
    using T = UB_Locale;
    static const tlx::LocaleFieldList<T> fields = {
        {"App_Name", &T::App_Name},
        {"Btn_Camera", &T::Btn_Camera},
        {"Btn_VideoFiles", &T::Btn_VideoFiles},
        {"Btn_PhotoFiles", &T::Btn_PhotoFiles},
        {"Btn_Options", &T::Btn_Options},
        {"Label_OptionFaceColor", &T::Label_OptionFaceColor},
        {"Label_OptionCameraResolution", &T::Label_OptionCameraResolution},
        {"Label_OptionCameraFPS", &T::Label_OptionCameraFPS},
        {"Info_NoCamera", &T::Info_NoCamera},
        {"Info_CameraNoAccess", &T::Info_CameraNoAccess},
        {"Label_isShowNextPrevButtonInImageViewer", &T::Label_isShowNextPrevButtonInImageViewer},
        {"Label_DetectorType", &T::Label_DetectorType},
        {"ListDetectorType", &T::ListDetectorType},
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
    };
    return fields;
}

UB_LocaleDft::UB_LocaleDft() {
    App_Name = "Umbrascan";
    Btn_Camera = "Detect Umbrascan (Camera)";
    Btn_VideoFiles = "Video Gallery";
    Btn_PhotoFiles = "Photo Gallery";
    Btn_Options = "Options";
    Label_OptionFaceColor = "Face contour color:";
    Label_OptionCameraResolution = "Camera resolution:";
    Label_OptionCameraFPS = "Camera FPS:";
    Info_NoCamera = "No camera found — playing the demo clip";
    Info_CameraNoAccess =
        "A camera is there, but this user may not open it: add the user to the \"video\" group "
        "(sudo usermod -aG video $USER) and log in again";
    Label_isShowNextPrevButtonInImageViewer = "Show paging buttons when viewing photos";
    Label_DetectorType = "Type of detector:";
    ListDetectorType = {"Face base", "Face Dlib", "Cat"};
    Info_SaveVideo = "Video saved to '{0}'.";
    Info_VideoFilePropertis =
        "File:'{0}'\nDuration: {1:F1} sec, Frames: {2}\nFPS: {3}, Size: {4}x{5}";
    Info_ImageFilePropertis = "File:'{0}'\n Size: {1}x{2}";
    Info_ShareRef =
        "Find the ghost using app: '{0}'\n Get app from the website: {1}\n Get app from the "
        "GooglePlay(Android): {2}\n Get app from the AppStore(IOS):{3}";
    Info_ShareSubject = "The ghost I'm shooting.";
    Error_OpenVideo = "Error open file:'{0}'";
    Ask_Rate = "If you liked the app. Please rate it.";
    Ask_RateNo = "Don't ask again.";
    Label_isDrawOnlyCountor = "Display only face contour";
    Label_DetectorSensitivity = "Detector sensitivity";
    Label_isUseExternalFileManager = "Use an external file manager";
}
