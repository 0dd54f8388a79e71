/*
 * Runs one layout of the main menu: its panels, its options form and the timed rating prompt.
 * Awake builds the widgets, OnEnable shows and fills them, and StartMenu loads the options a
 * single time before anything reads them. Button handlers move between panels through showPanel,
 * which keeps a stack of panels to return to. The options form is filled from UB_Options by
 * setOptionsUI and mostly written back when OK is pressed. Update retries the media folders,
 * counts down to the prompt and rescales fonts when the window size changes.
 */
#include "shell/UB_MainMenuUI.h"

#include <algorithm>
#include <exception>

#include "detection/UB_FaceDetector.h"
#include "platform/camera/camera_devices.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/native/open_url.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/UB_Options.h"
#include "shell/MediaBrowserLaunch.h"
#include "shell/UB_MainMenuLayout.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_Locale.h"

using namespace platform;

namespace {

// The last media-folder failure logged, so a folder that keeps failing is
// reported once instead of on every frame.
std::string& LastInitDirFailure() {
    static std::string message;
    return message;
}

// Makes the media folders until that has worked once; a failure is logged and
// tried again on the next frame.
void MakeMediaFolders() {
    if (UB_Options::isInitDir)
        return;
    try {
        UB_Options::initDir();
        LastInitDirFailure().clear();
    } catch (const std::exception& e) {
        // Compares the text of the failure, so a different error is logged at once while a
        // repeated one stays quiet. Success clears the text, and a later failure counts as new.
        if (LastInitDirFailure() != e.what()) {
            LastInitDirFailure() = e.what();
            LogWarning(std::string("cannot make the media folders (trying again): ") + e.what());
        }
    }
}

// The string table's text, or the built-in English one when the table lacks it.
const std::string& TableText(std::string UB_Locale::*field) {
    // Both are static because the function returns a reference, which has to stay valid after the
    // call.
    static const UB_LocaleDft builtIn;
    static const std::string none;
    const auto& table = UB_Options::curLocale;
    return tlx::TextOrBuiltIn(table ? (*table).*field : none, builtIn.*field);
}

// A null widget is skipped, so texts can be set before a layout has filled the fields.
void SetText(ui::Text* text, const std::string& value) {
    if (text)
        text->text = value;
}

}  // namespace

UB_MainMenuUI::UB_MainMenuUI(ui::Canvas& canvas, bool portrait)
    : canvas_(&canvas), portrait_(portrait) {}

// Forgets the way back as well as the current panel, and lets unreadable settings be reported once
// more.
void UB_MainMenuUI::ResetPanels() {
    curShowPanel = ShowPanelTypeInMain::MainMenu;
    retPanels = {};
    readErrorShown_ = false;
}

// Gives null without a scene or a message box, so callers test the result before using it.
tlx::MsgBox::TLX_MsgBox* UB_MainMenuUI::MsgBox() {
    return scene() ? scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>() : nullptr;
}

void UB_MainMenuUI::ReportUnreadableSettings() {
    const Prefs& store = Prefs::Instance();
    if (readErrorShown_ || store.ReadError().empty())
        return;
    // Set before the box is looked up, so the report is attempted once even when no box is found.
    // While there is no error the flag stays clear, and a later call can still report one.
    readErrorShown_ = true;
    if (auto* box = MsgBox())
        box->Error(tlx::MsgBox::TLX_MsgButtonType::OK, TableText(&UB_Locale::Error_ReadSettings),
                   {store.File().string(), store.ReadError()});
}

namespace {

// The loaded table's entries of a list, completed with the built-in ones
// (a table that names fewer keeps the rest in English; extra names are cut).
std::vector<std::string> CompletedList(std::vector<std::string> UB_Locale::*list) {
    // With four built-in entries and two in the table, entries 0 and 1 come from the table and 2
    // and 3 from the built-in list. The length stays fixed because the position of an entry is the
    // stored option value.
    std::vector<std::string> names;
    if (UB_Options::curLocale)
        names = (*UB_Options::curLocale).*list;
    const UB_LocaleDft builtIn;
    const std::vector<std::string>& all = builtIn.*list;
    if (names.size() > all.size())
        names.resize(all.size());
    for (size_t i = names.size(); i < all.size(); ++i) names.push_back(all[i]);
    return names;
}

}  // namespace

std::vector<std::string> UB_MainMenuUI::DetectorTypeNames() {
    return CompletedList(&UB_Locale::ListDetectorType);
}

std::vector<std::string> UB_MainMenuUI::FaceColorNames() {
    return CompletedList(&UB_Locale::ListFaceColor);
}

// The layout has to exist before OnEnable and Start touch its widgets. The canvas then follows the
// enabled state, so a layout that is switched off does not show.
void UB_MainMenuUI::Awake() {
    BuildMainMenuLayout(*this);
    canvas_->SetActive(enabled());
}

// StartMenu goes before setOptionsUI because the first call loads the options that the form shows.
// On later calls it returns at once, and the form is still refreshed with what may have changed
// meanwhile.
void UB_MainMenuUI::OnEnable() {
    canvas_->SetActive(true);
    ScaleFonts();
    StartMenu();
    setOptionsUI();
}

void UB_MainMenuUI::Start() {
    StartMenu();
}

void UB_MainMenuUI::OnDisable() {
    canvas_->SetActive(false);
}

void UB_MainMenuUI::StartMenu() {
    if (isStart)
        return;
    isStart = true;
    // Everything below depends on this: the preload reads the detector type, and the panel reads
    // the language table.
    UB_Options::init();
    // The camera screen is usually next: its models load meanwhile.
    UB_FaceDetector::PreloadModels(UB_Options::detectorType);
    // The countdown to the rating prompt starts from here, so time that passed before the menu
    // opened is not taken off.
    UB_Options::AskRateTimeStart = static_cast<float>(Time::time());
    showCurrentPanel();
    ReportUnreadableSettings();
}

void UB_MainMenuUI::Update() {
    MakeMediaFolders();
    isAskRateOption();
    if (Screen::width() != scaledWidth_ || Screen::height() != scaledHeight_)
        ScaleFonts();
}

// Keeps a plain pointer, so the widget must live as long as the menu uses it. The size takes
// effect at the next ScaleFonts.
void UB_MainMenuUI::AddScaledFont(ui::Widget* widget, float base) {
    scaledFonts_.emplace_back(widget, base);
}

// Font sizes follow the short side of the screen (540 px is the reference),
// within what stays readable on a small window and sane on a large one.
void UB_MainMenuUI::ScaleFonts() {
    // Remembering the size is what lets Update notice the next change.
    scaledWidth_ = Screen::width();
    scaledHeight_ = Screen::height();
    const float shortSide = static_cast<float>(std::min(scaledWidth_, scaledHeight_));
    // A 1920 x 1080 window gives a scale of 2, so a base of 60 becomes 120. A short side of 240
    // gives 0.44, which is raised to 0.5, so the same base becomes 30.
    const float scale = std::clamp(shortSide / 540.0f, 0.5f, 2.5f);
    for (auto& [widget, base] : scaledFonts_) {
        const float size = base * scale;
        // The size is set through the concrete type, found by trial. A widget of another kind is
        // passed over silently, so a new kind needs a branch here.
        if (auto* text = dynamic_cast<ui::Text*>(widget)) {
            text->fontSize = size;
        } else if (auto* button = dynamic_cast<ui::Button*>(widget)) {
            button->fontSize = size;
        } else if (auto* dropdown = dynamic_cast<ui::Dropdown*>(widget)) {
            dropdown->fontSize = size;
        } else if (auto* toggle = dynamic_cast<ui::Toggle*>(widget)) {
            toggle->fontSize = size;
        }
    }
}

void UB_MainMenuUI::onBtnCameraRecorder() {
    SceneManager::LoadScene("UB_WebCam");
}

void UB_MainMenuUI::onBtnVideoFileBrowser() {
    OpenMediaBrowser(MediaBrowserKind::Video);
}

void UB_MainMenuUI::onBtnPhotoFileBrowser() {
    OpenMediaBrowser(MediaBrowserKind::Photo);
}

void UB_MainMenuUI::onBtnOption() {
    showPanel(ShowPanelTypeInMain::Options, true);
}

void UB_MainMenuUI::onBtnOptionOKCancel(bool isOk) {
    LogInfo(std::string("onBtnOptionOKCancel: ") + (isOk ? "True" : "False"));
    if (isOk) {
        // The list holds the fixed sizes first and the camera's own after them. With two fixed
        // sizes, index 1 is stored as CameraResolution and index 3 means offeredSizes_[1]. An
        // index outside both parts leaves the stored choice as it was.
        const int resolution = DD_CameraResolution->value();
        const size_t fixed = BaseResolutionNames().size();
        if (resolution >= 0 && static_cast<size_t>(resolution) < fixed) {
            UB_Options::CameraResolution = resolution;
            UB_Options::CameraSize.clear();
        } else if (resolution >= 0 &&
                   static_cast<size_t>(resolution) - fixed < offeredSizes_.size()) {
            const FrameSize& size = offeredSizes_[static_cast<size_t>(resolution) - fixed];
            // CameraResolution is left alone here; it remains the entry to select when no camera
            // size applies.
            UB_Options::CameraSize = UB_Options::formatCameraSize(size.width, size.height);
        }
        // A camera file stands in for the devices: the device choice stays.
        const int camera = DD_CameraDevice->value();
        if (CameraFile().empty() && camera >= 0 && static_cast<size_t>(camera) < cameras_.size())
            UB_Options::CameraDevice = cameras_[static_cast<size_t>(camera)].node.string();
        UB_Options::CameraFPS = DD_CameraFPS->value();
        // The type is set before the sensitivity, because the threshold is stored separately for
        // each detector type.
        UB_Options::setDetectorTypeValue(DD_DetectorType->value());
        getDetectorSensitivity();
        UB_Options::FaceTracerColor = DD_FaceColor->value();
        UB_Options::isShowNextPrevButtonInImageViewer =
            TG_isShowNextPrevButtonInImageViewer->isOn();
        UB_Options::isDrawOnlyCountor = TG_isDrawOnlyCountor->isOn();
        UB_Options::isUseExternalFileManager = TG_isUseExternalFileManager->isOn();
        // On failure the method returns before the panel is closed, so the form stays open with
        // its entries and OK can be pressed again.
        if (!UB_Options::SaveOption()) {
            if (auto* box = MsgBox())
                box->Error(tlx::MsgBox::TLX_MsgButtonType::OK,
                           TableText(&UB_Locale::Error_SaveSettings),
                           {Prefs::Instance().LastError()});
            return;
        }
        UB_FaceDetector::PreloadModels(UB_Options::detectorType);
    }
    // Reached by Cancel and by a successful OK. Refilling the form from the options afterwards
    // removes edits that were not written to them.
    showPreviosPanel(true);
    setOptionsUI();
}

// Switching the type writes it to the options and then loads that type's own range and value into
// the slider.
void UB_MainMenuUI::onDDDecodeTypeChg() {
    setDetectorSensitivity();
    // The choice is in the record at once: the next scanning screen uses it.
    UB_FaceDetector::PreloadModels(UB_Options::detectorType);
}

const std::vector<std::string>& UB_MainMenuUI::BaseResolutionNames() {
    // The position is the stored value, so the order must stay. FillResolutions filters out these
    // same two sizes by number, and a change here needs one there.
    static const std::vector<std::string> names = {"320 x 240", "640 x 480"};
    return names;
}

// Keeps the drop-down and cameras_ in the same order, so an index into one fits the other. A
// stored device that is not present leaves the first entry selected.
void UB_MainMenuUI::FillCameraChoices() {
    cameras_ = CameraChoices();
    std::vector<std::string> names;
    int chosen = 0;
    for (size_t i = 0; i < cameras_.size(); ++i) {
        names.push_back(cameras_[i].name);
        if (cameras_[i].node.string() == UB_Options::CameraDevice)
            chosen = static_cast<int>(i);
    }
    if (names.empty())
        names.push_back(TableText(&UB_Locale::Option_DemoCamera));
    DD_CameraDevice->SetOptions(names);
    // Set silently, or filling the list would run the handler for a change of camera.
    DD_CameraDevice->SetValueWithoutNotify(chosen);
}

// Rebuilds the size list for the selected camera. If it offers 640 x 480, 1280 x 720 and 1920 x
// 1080, the first is dropped as a duplicate and the others take indices 2 and 3; a stored size of
// 1920 x 1080 then selects 3.
void UB_MainMenuUI::FillResolutions(const std::string& size, int resolution) {
    std::vector<std::string> names = BaseResolutionNames();
    offeredSizes_.clear();
    const int camera = DD_CameraDevice->value();
    if (camera >= 0 && static_cast<size_t>(camera) < cameras_.size())
        offeredSizes_ = cameras_[static_cast<size_t>(camera)].sizes;
    // The fixed two are listed already.
    offeredSizes_.erase(std::remove_if(offeredSizes_.begin(), offeredSizes_.end(),
                                       [](const FrameSize& s) {
                                           return (s.width == 320 && s.height == 240) ||
                                                  (s.width == 640 && s.height == 480);
                                       }),
                        offeredSizes_.end());
    // A stored size the camera lacks stays listed, so that it is not lost unseen.
    int32_t width = 0, height = 0;
    const bool sized = UB_Options::parseCameraSize(size, width, height);
    const FrameSize stored{width, height};
    if (sized &&
        std::find(offeredSizes_.begin(), offeredSizes_.end(), stored) == offeredSizes_.end())
        offeredSizes_.push_back(stored);
    // Stands unless a stored size is found in the loop, so a size that does not parse falls back
    // to the fixed entry.
    int selected = resolution;
    for (size_t i = 0; i < offeredSizes_.size(); ++i) {
        names.push_back(std::to_string(offeredSizes_[i].width) + " x " +
                        std::to_string(offeredSizes_[i].height));
        if (sized && offeredSizes_[i] == stored)
            selected = static_cast<int>(BaseResolutionNames().size() + i);
    }
    DD_CameraResolution->SetOptions(names);
    DD_CameraResolution->SetValueWithoutNotify(selected);
}

// The drop-down already names the new camera, while offeredSizes_ still holds the old one's sizes.
// The chosen size is therefore read before FillResolutions replaces that list.
void UB_MainMenuUI::onDDCameraDeviceChg() {
    const int current = DD_CameraResolution->value();
    const size_t fixed = BaseResolutionNames().size();
    std::string size;
    if (current >= 0 && static_cast<size_t>(current) >= fixed &&
        static_cast<size_t>(current) - fixed < offeredSizes_.size()) {
        const FrameSize& chosen = offeredSizes_[static_cast<size_t>(current) - fixed];
        // Kept only when the new camera offers it.
        const int camera = DD_CameraDevice->value();
        if (camera >= 0 && static_cast<size_t>(camera) < cameras_.size()) {
            const auto& sizes = cameras_[static_cast<size_t>(camera)].sizes;
            if (std::find(sizes.begin(), sizes.end(), chosen) != sizes.end())
                size = UB_Options::formatCameraSize(chosen.width, chosen.height);
        }
    }
    // A fixed entry is carried over by index. A negative index turns into a huge unsigned number,
    // fails the test and falls back to the stored resolution.
    FillResolutions(size,
                    static_cast<size_t>(current) < fixed ? current : UB_Options::CameraResolution);
}

void UB_MainMenuUI::onBtnAskRateOKCancel(bool isOk) {
    if (isOk)
        OpenPage(UB_Options::UrlShopGooglPlay);
    // Saved for both buttons. Once it is true, isAskRateOption returns early and the prompt no
    // longer comes up by itself.
    UB_Options::isShowAskNext = TG_isShowAskNextLabel->isOn();
    UB_Options::SaveOption();
    showPreviosPanel(true);
    setOptionsUI();
}

void UB_MainMenuUI::onBtnQuit() {
    Application::Quit();
}

void UB_MainMenuUI::onBthGoHome() {
    OpenPage(UB_Options::UrlShopHome);
}

// An empty name means that the opener is available. Otherwise nothing is opened, and the missing
// tool and the address are logged or shown, the box only when a language table is loaded.
void UB_MainMenuUI::OpenPage(const std::string& url) {
    const std::string missing = platform::MissingUrlOpener();
    if (missing.empty()) {
        Application::OpenURL(url);
        return;
    }
    LogWarning("web page: '" + missing + "' is not installed");
    auto* box = scene() ? scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>() : nullptr;
    if (box && UB_Options::curLocale)
        box->Error(tlx::MsgBox::TLX_MsgButtonType::OK, UB_Options::curLocale->Error_OpenUrlNoTool,
                   {missing, url});
}

// Refreshes the texts and lists on each call, so a language loaded after the layout was built
// still reaches the widgets. With isSavePev the panel being left is pushed on the stack for
// showPreviosPanel.
void UB_MainMenuUI::showPanel(ShowPanelTypeInMain showPnl, bool isSavePev) {
    if (const auto& locale = UB_Options::curLocale) {
        SetText(TitleText, locale->App_Name);
        SetText(CameraRecorderBtnText, locale->Btn_Camera);
        SetText(OptionBtnText, locale->Btn_Options);
        SetText(VideoFilesBtnText, locale->Btn_VideoFiles);
        SetText(PhotoFilesBtnText, locale->Btn_PhotoFiles);
        SetText(LB_OptionCameraResolution, locale->Label_OptionCameraResolution);
        SetText(LB_OptionCameraFPS, locale->Label_OptionCameraFPS);
        SetText(LB_OptionCamera, locale->Label_OptionCamera);
        SetText(LB_OptionFaceColor, locale->Label_OptionFaceColor);
        SetText(LB_DetectorType, locale->Label_DetectorType);
        SetText(LB_DetectorSensitivity, locale->Label_DetectorSensitivity);
        SetText(TXT_isShowNextPrevButtonInImageViewer,
                locale->Label_isShowNextPrevButtonInImageViewer);
        SetText(TXT_AskRateText, locale->Ask_Rate);
        SetText(TXT_isShowAskNextLabel, locale->Ask_RateNo);
        SetText(TXT_isDrawOnlyCountor, locale->Label_isDrawOnlyCountor);
        SetText(TXT_isUseExternalFileManager, locale->Label_isUseExternalFileManager);
    }
    DD_DetectorType->SetOptions(DetectorTypeNames());
    // Replacing the entries may disturb the selection, so it is set again, without running the
    // change handler.
    DD_DetectorType->SetValueWithoutNotify(UB_Options::getDetectorTypeValue());
    DD_FaceColor->SetOptions(FaceColorNames());
    DD_FaceColor->SetValueWithoutNotify(UB_Options::FaceTracerColor);
    TG_isShowAskNextLabel->SetIsOn(UB_Options::isShowAskNext, false);

    Pnl_MainMenu->SetActive(false);
    Pnl_Option->SetActive(false);
    Pnl_AskRate->SetActive(false);
    // Has to happen before curShowPanel is overwritten, or the new panel would be its own way
    // back.
    if (isSavePev)
        retPanels.push(curShowPanel);
    curShowPanel = showPnl;
    switch (showPnl) {
        case ShowPanelTypeInMain::MainMenu:
            Pnl_MainMenu->SetActive(true);
            break;
        case ShowPanelTypeInMain::Options:
            Pnl_Option->SetActive(true);
            break;
        case ShowPanelTypeInMain::AskRate:
            Pnl_AskRate->SetActive(true);
            break;
    }
}

// An empty stack leads to the main menu. The panel is shown without saving the one being left, so
// going back does not grow the stack.
void UB_MainMenuUI::showPreviosPanel(bool isRemove) {
    ShowPanelTypeInMain panel = ShowPanelTypeInMain::MainMenu;
    if (!retPanels.empty()) {
        panel = retPanels.top();
        if (isRemove)
            retPanels.pop();
    }
    showPanel(panel, false);
}

void UB_MainMenuUI::showCurrentPanel() {
    showPanel(curShowPanel, false);
}

// The camera is filled before the sizes, because the size list is taken from the selected camera.
// Values are set without notifying, so filling the form does not count as the user changing it.
void UB_MainMenuUI::setOptionsUI() {
    FillCameraChoices();
    FillResolutions(UB_Options::CameraSize, UB_Options::CameraResolution);
    DD_DetectorType->SetValueWithoutNotify(UB_Options::getDetectorTypeValue());
    setDetectorSensitivity();
    DD_CameraFPS->SetValueWithoutNotify(UB_Options::CameraFPS);
    DD_FaceColor->SetValueWithoutNotify(UB_Options::FaceTracerColor);
    TG_isShowNextPrevButtonInImageViewer->SetIsOn(UB_Options::isShowNextPrevButtonInImageViewer,
                                                  false);
    TG_isDrawOnlyCountor->SetIsOn(UB_Options::isDrawOnlyCountor, false);
    TG_isUseExternalFileManager->SetIsOn(UB_Options::isUseExternalFileManager, false);
}

void UB_MainMenuUI::setDetectorSensitivity() {
    UB_Options::setDetectorTypeValue(DD_DetectorType->value());
    double value = 0, min = 0, max = 0;
    // A type without a known range leaves the slider and its number as they are.
    if (!UB_Options::getThresholdRange(UB_Options::detectorType, value, min, max))
        return;
    // The range goes first so that the value is set against the new type's limits and not the old
    // ones.
    SLD_DetectorSensitivity->SetRange(static_cast<float>(min), static_cast<float>(max));
    SLD_DetectorSensitivity->SetValue(static_cast<float>(value), false);
    ShowSensitivityValue();
}

void UB_MainMenuUI::getDetectorSensitivity() {
    UB_Options::setDetectorTypeValue(DD_DetectorType->value());
    const double value = SLD_DetectorSensitivity->value();
    // Written twice: as the value in use now, and under the detector type so that it returns when
    // this type is chosen again.
    UB_Options::adjust_threshold = value;
    UB_Options::setStoredThreshold(UB_Options::detectorType, value);
}

void UB_MainMenuUI::ShowSensitivityValue() {
    SetText(TXT_DetectorSensitivityValue,
            tlx::Format("{0:F2}", {SLD_DetectorSensitivity->value()}));
}

// Counts down only while Update runs and the prompt has not been turned off. When the time falls
// below zero the prompt opens over the current panel, which is saved for the return.
void UB_MainMenuUI::isAskRateOption() {
    if (UB_Options::isShowAskNext)
        return;
    const float now = static_cast<float>(Time::time());
    // Takes off the time since the last call and then moves the mark, so no span is counted twice.
    // With 10 seconds left, a mark of 100 and a clock of 100.5, 9.5 remain.
    UB_Options::AskRateTime -= now - UB_Options::AskRateTimeStart;
    UB_Options::AskRateTimeStart = now;
    if (UB_Options::AskRateTime < 0) {
        showPanel(ShowPanelTypeInMain::AskRate, true);
        // Without a fresh interval the time would stay negative, and each frame would push the
        // prompt on the stack again.
        UB_Options::AskRateTime = UB_Options::AskRateTimeInter;
    }
}
