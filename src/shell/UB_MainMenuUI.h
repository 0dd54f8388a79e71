#pragma once
// UB_MainMenuUI is one layout of the main menu ("UB_MainMenu"), portrait or
// landscape, on its own canvas: the main panel (camera, the two galleries,
// options, home page, quit), the options panel that edits the options record
// and stores it, and the ask-to-rate prompt that pops up after a stretch of
// time spent in the menu. Which panel is shown, and the panels to go back to,
// are shared by both layouts and live for the whole run, so turning the
// window or visiting another screen brings back the same panel.
//
// The component starts once (UB_Options::init, the rate timer, the current
// panel) when it first starts or is enabled; every enabling fills the options
// controls from the record again. Each frame of the enabled layout makes the
// media folders until that has worked, then counts down to the rate prompt.
// Main thread only.
#include <cstdint>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera/capture_device.h"
#include "platform/engine/component.h"

namespace platform::ui {
class Button;
class Canvas;
class Dropdown;
class Panel;
class Slider;
class Text;
class Toggle;
class Widget;
}  // namespace platform::ui
namespace tlx::MsgBox {
class TLX_MsgBox;
}

enum class ShowPanelTypeInMain : int32_t { MainMenu = 0, Options = 1, AskRate = 2 };

class UB_MainMenuUI : public platform::Component {
  public:
    // The layout is built on `canvas` (which this component shows and hides
    // with itself) when the scene starts.
    UB_MainMenuUI(platform::ui::Canvas& canvas, bool portrait);

    platform::ui::Panel* Pnl_MainMenu = nullptr;
    platform::ui::Text* TitleText = nullptr;
    platform::ui::Text* CameraRecorderBtnText = nullptr;
    platform::ui::Text* OptionBtnText = nullptr;
    platform::ui::Text* VideoFilesBtnText = nullptr;
    platform::ui::Text* PhotoFilesBtnText = nullptr;
    platform::ui::Panel* Pnl_Option = nullptr;
    platform::ui::Dropdown* DD_CameraResolution = nullptr;
    platform::ui::Dropdown* DD_CameraDevice = nullptr;
    platform::ui::Text* LB_OptionCamera = nullptr;
    platform::ui::Dropdown* DD_CameraFPS = nullptr;
    platform::ui::Dropdown* DD_DetectorType = nullptr;
    platform::ui::Dropdown* DD_FaceColor = nullptr;
    platform::ui::Text* LB_OptionFaceColor = nullptr;
    platform::ui::Text* LB_OptionCameraResolution = nullptr;
    platform::ui::Text* LB_OptionCameraFPS = nullptr;
    platform::ui::Text* LB_DetectorType = nullptr;
    platform::ui::Toggle* TG_isShowNextPrevButtonInImageViewer = nullptr;
    platform::ui::Text* TXT_isShowNextPrevButtonInImageViewer = nullptr;
    platform::ui::Toggle* TG_isDrawOnlyCountor = nullptr;
    platform::ui::Text* TXT_isDrawOnlyCountor = nullptr;
    platform::ui::Toggle* TG_isUseExternalFileManager = nullptr;
    platform::ui::Text* TXT_isUseExternalFileManager = nullptr;
    platform::ui::Text* LB_DetectorSensitivity = nullptr;
    platform::ui::Slider* SLD_DetectorSensitivity = nullptr;
    platform::ui::Panel* Pnl_AskRate = nullptr;
    platform::ui::Text* TXT_AskRateText = nullptr;
    platform::ui::Toggle* TG_isShowAskNextLabel = nullptr;
    platform::ui::Text* TXT_isShowAskNextLabel = nullptr;
    // The panel shown now, and the panels to go back to; shared by both layouts.
    static inline ShowPanelTypeInMain curShowPanel = ShowPanelTypeInMain::MainMenu;
    static inline std::stack<ShowPanelTypeInMain, std::vector<ShowPanelTypeInMain>> retPanels;
    bool isStart = false;

    // The slider's value as text beside it (two decimals).
    platform::ui::Text* TXT_DetectorSensitivityValue = nullptr;

    bool isPortrait() const { return portrait_; }
    platform::ui::Canvas& canvas() const { return *canvas_; }

    // Handlers of the controls.
    void onBtnCameraRecorder();
    void onBtnVideoFileBrowser();
    void onBtnPhotoFileBrowser();
    void onBtnOption();
    // Takes the options controls into the record and stores it (isOk), or
    // drops the edits; then goes back to the previous panel and shows the
    // record again. When the store cannot be written the panel stays open
    // and the error box gives the reason.
    void onBtnOptionOKCancel(bool isOk);
    void onDDDecodeTypeChg();
    // A new camera in the camera dropdown: its sizes join the resolution
    // choices, keeping the chosen size when the new camera offers it too.
    void onDDCameraDeviceChg();
    // Opens the store page (isOk); either way stores the "don't ask again"
    // toggle and goes back to the previous panel.
    void onBtnAskRateOKCancel(bool isOk);
    void onBtnQuit();
    void onBthGoHome();

    // Refreshes the texts from the string table, then shows `showPnl`,
    // pushing the panel shown so far when `isSavePev`.
    void showPanel(ShowPanelTypeInMain showPnl, bool isSavePev);
    // Shows the top of retPanels (taking it off when `isRemove`), or the main
    // panel when it is empty.
    void showPreviosPanel(bool isRemove);
    void showCurrentPanel();
    // Fills the options controls from the record.
    void setOptionsUI();
    // Puts the detector dropdown's choice into the record and shows its
    // stored sensitivity and bounds on the slider.
    void setDetectorSensitivity();
    // Takes the slider's value as the sensitivity of the chosen detector.
    void getDetectorSensitivity();
    // The rate-prompt countdown: counts menu time down and shows the prompt
    // when it runs out.
    void isAskRateOption();

    // Back to the first panel with nothing to go back to and no settings
    // read failure reported yet, as in a new process (tests).
    static void ResetPanels();

    // The two fixed resolution choices (CameraResolution 0 and 1).
    static const std::vector<std::string>& BaseResolutionNames();
    // The sizes the resolution dropdown offers after the two fixed ones.
    const std::vector<platform::FrameSize>& offeredSizes() const { return offeredSizes_; }

    // The detector names to list: the string table's, completed from the
    // built-in names when it has fewer than three and cut to three.
    static std::vector<std::string> DetectorTypeNames();
    // The colour names of the options, in the same way.
    static std::vector<std::string> FaceColorNames();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // A text whose font size follows the screen: `base` px on a 540 px short side.
    void AddScaledFont(platform::ui::Widget* widget, float base);
    // Writes the slider's value into TXT_DetectorSensitivityValue.
    void ShowSensitivityValue();

  private:
    void StartMenu();
    // Opens `url` in the web browser, or says in the scene's message box
    // which program is missing and how to get it.
    void OpenPage(const std::string& url);
    void ScaleFonts();
    // The scene's message box (null when it has none).
    tlx::MsgBox::TLX_MsgBox* MsgBox();
    // Shows, once per process, why the settings file in place could not be read.
    void ReportUnreadableSettings();

    // The settings read failure has been shown; shared by both layouts.
    static inline bool readErrorShown_ = false;

    // Fills the camera dropdown from the cameras there are now.
    void FillCameraChoices();
    // Fills the resolution dropdown: the two fixed sizes, then the chosen
    // camera's other sizes and the stored size when the camera lacks it;
    // selects `size` when it is listed, else `resolution`.
    void FillResolutions(const std::string& size, int resolution);

    std::vector<platform::CameraChoice> cameras_;
    std::vector<platform::FrameSize> offeredSizes_;
    platform::ui::Canvas* canvas_;
    bool portrait_;
    int scaledWidth_ = 0;
    int scaledHeight_ = 0;
    std::vector<std::pair<platform::ui::Widget*, float>> scaledFonts_;
};
