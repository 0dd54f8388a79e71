#pragma once
// UB_Locale is the app's own string table: main menu, options panel, viewers
// and sharing. UB_LocaleDft fills it with the built-in English texts; a
// loaded table that lacks a member keeps that text empty. Texts keep their
// "{0}" placeholders for the screen to fill.
#include <string>
#include <vector>

#include "tlx/locale/LocaleFields.h"

class UB_Locale {
  public:
    virtual ~UB_Locale() = default;

    std::string App_Name;
    std::string Btn_Camera;
    std::string Btn_VideoFiles;
    std::string Btn_PhotoFiles;
    std::string Btn_Options;
    std::string Label_OptionFaceColor;
    std::string Label_OptionCameraResolution;
    std::string Label_OptionCameraFPS;
    std::string Label_OptionCamera;
    std::string Option_DemoCamera;
    std::string Info_NoCamera;
    std::string Info_CameraNoAccess;
    std::string Label_isShowNextPrevButtonInImageViewer;
    std::string Label_DetectorType;
    // Entry i names detector type i (0 cascade, 1 gradient histograms, 2 cat).
    std::vector<std::string> ListDetectorType;
    // Entry i names face contour colour i of the options (red, green, blue,
    // cyan, yellow, magenta, pink).
    std::vector<std::string> ListFaceColor;
    std::string Info_SaveVideo;
    std::string Info_VideoFilePropertis;
    std::string Info_ImageFilePropertis;
    std::string Info_ShareRef;
    std::string Info_ShareSubject;
    std::string Error_OpenVideo;
    std::string Ask_Rate;
    std::string Ask_RateNo;
    std::string Label_isDrawOnlyCountor;
    std::string Label_DetectorSensitivity;
    std::string Label_isUseExternalFileManager;
    std::string Error_ShareNoTool;
    std::string Error_ShareFailed;
    std::string Error_OpenUrlNoTool;
    std::string Error_SaveSettings;
    std::string Error_ReadSettings;
    // Tooltips of the picture buttons, by what they do.
    std::string Tip_Back;
    std::string Tip_Play;
    std::string Tip_Pause;
    std::string Tip_ScanOn;
    std::string Tip_ScanOff;
    std::string Tip_Properties;
    std::string Tip_HideMenu;
    std::string Tip_Previous;
    std::string Tip_Next;
    std::string Tip_PrevMoment;
    std::string Tip_NextMoment;
    std::string Tip_SwitchCamera;
    std::string Tip_Share;
    std::string Tip_PhotoGallery;
    std::string Tip_Photo;
    std::string Tip_PhotoMarked;
    std::string Tip_Video;
    std::string Tip_VideoMarked;
    std::string Tip_Stop;
    std::string Tip_VideoGallery;
    std::string Tip_Slower;
    std::string Tip_Faster;
    std::string Tip_Loop;
    std::string Tip_NoLoop;
    std::string Tip_Home;
    std::string Tip_Quit;
    std::string Tip_Ok;
    std::string Tip_Cancel;
    std::string Tip_Rate;

    // The tooltip of a picture button showing the icon `icon` (assets/icons),
    // "" for an icon without one.
    std::string IconTooltip(const std::string& icon) const;
    // The camera screen's toast for a saved photo; {0} is the file name.
    std::string Info_SavePhoto;
    // The camera screen's box for a recording that could not be written
    // whole; {0} is the reason.
    std::string Error_SaveVideo;
    // The camera screen's watch mode: the tooltips of its button (off, on)
    // and of the clip toggle, the toggle's label, the count of sightings
    // ({0}), and the box for a sighting the log could not take ({0} is the
    // reason).
    std::string Tip_Watch;
    std::string Tip_WatchStop;
    std::string Tip_WatchClip;
    std::string Label_WatchClip;
    std::string Info_WatchCount;
    std::string Error_WatchLog;
    // The photo viewer's label while a picture is being read or scanned.
    std::string Info_Scanning;

    static const tlx::LocaleFieldList<UB_Locale>& Fields();
};

// The built-in English table.
class UB_LocaleDft : public UB_Locale {
  public:
    UB_LocaleDft();
};
