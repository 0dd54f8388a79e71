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
    std::string Info_NoCamera;
    std::string Info_CameraNoAccess;
    std::string Label_isShowNextPrevButtonInImageViewer;
    std::string Label_DetectorType;
    // Entry i names detector type i (0 cascade, 1 gradient histograms, 2 cat).
    std::vector<std::string> ListDetectorType;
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

    static const tlx::LocaleFieldList<UB_Locale>& Fields();
};

// The built-in English table.
class UB_LocaleDft : public UB_Locale {
  public:
    UB_LocaleDft();
};
