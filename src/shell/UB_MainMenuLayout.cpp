/*
 * Creates the widgets of one main menu and hands them to its UB_MainMenuUI. BuildMainMenuLayout
 * runs a short-lived LayoutBuilder, which adds three panels to the menu's canvas: main buttons,
 * options and the rating prompt. Each step places a widget by anchors, registers its base font
 * size with the menu, stores a pointer in a menu field and ties its callback to a menu method. The
 * menu uses those fields without null checks when it shows a panel, so the build has to come
 * before that.
 */
#include "shell/UB_MainMenuLayout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/icons.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/UB_Options.h"
#include "shell/LnShare.h"
#include "shell/UB_MainMenuUI.h"

using namespace platform;

namespace {

// Base font sizes in pixels on a 540 px short side (UB_MainMenuUI scales them).
constexpr float kTitleFont = 60;
constexpr float kButtonFont = 30;
constexpr float kLabelFont = 24;

const ui::Color kPanelColour{0.04f, 0.05f, 0.09f, 0.9f};
const ui::Color kBackdropColour{0, 0, 0, 0.55f};
const ui::Color kTitleColour{0.82f, 0.9f, 1.0f, 1};

// Sets the lower-left and upper-right anchors as fractions of the parent and leaves the offsets
// alone. It returns the widget under its own type, so a caller can go on to set members that only
// that type has.
template <typename W>
W& Place(W& widget, float x0, float y0, float x1, float y1) {
    widget.anchorMin = {x0, y0};
    widget.anchorMax = {x1, y1};
    return widget;
}

// A button with its picture in a square on the left and its caption (a Text
// child, so the caption has a name of its own) filling the rest.
class IconCaptionButton : public ui::Button {
  public:
    IconCaptionButton(std::string name, const std::string& iconName, const std::string& textName)
        : ui::Button(std::move(name)) {
        // The parameter was moved into the base class and may be empty by now, so the name is read
        // back through this->name().
        picture_ = &Add<ui::Image>(this->name() + "_Icon");
        picture_->SetTexture(ui::LoadIcon(iconName));
        picture_->preserveAspect = true;
        caption_ = &Add<ui::Text>(textName);
        caption_->wordWrap = true;
    }
    ui::Text& captionText() { return *caption_; }

    // Gives the picture a square as high as the button less its padding, and the caption what
    // remains. With a height of 60 and a padding of 8, the side is 44, the picture spans x 16 to
    // 60, and the caption runs from 76 to 8 short of the right edge.
    void Layout(const ui::ScreenRect& parentRect) override {
        PlaceIn(parentRect);
        // A button lower than its two paddings would give a negative side; it is held at 0 and the
        // picture shrinks to nothing.
        const float side = std::max(0.0f, rect_.height - 2 * padding);
        picture_->anchorMin = {0, 0};
        picture_->anchorMax = {0, 1};
        picture_->offsetMin = {padding * 2, padding};
        picture_->offsetMax = {padding * 2 + side, -padding};
        caption_->anchorMin = {0, 0};
        caption_->anchorMax = {1, 1};
        caption_->offsetMin = {padding * 4 + side, 0};
        caption_->offsetMax = {-padding, 0};
        // The children come last because they are laid out from the anchors and offsets set just
        // above.
        for (const auto& child : children()) child->Layout(rect_);
    }

  private:
    ui::Image* picture_;
    ui::Text* caption_;
};

// A toggle whose label is a Text child placed right of the box, so the label
// has a name of its own and a press on it flips the toggle too.
class LabelledToggle : public ui::Toggle {
  public:
    LabelledToggle(std::string name, const std::string& textName) : ui::Toggle(std::move(name)) {
        label_ = &Add<ui::Text>(textName);
        label_->wordWrap = true;
    }
    ui::Text& labelText() { return *label_; }

    // The label starts at 1.4 times the box side, which leaves a gap after the box. In a rectangle
    // 400 wide and 50 high the side is 40, so the label starts at 56 and runs to the right edge.
    void Layout(const ui::ScreenRect& parentRect) override {
        PlaceIn(parentRect);
        const float side = std::min(rect_.height, rect_.width) * 0.8f;
        label_->anchorMin = {0, 0};
        label_->anchorMax = {1, 1};
        label_->offsetMin = {side * 1.4f, 0};
        label_->offsetMax = {0, 0};
        for (const auto& child : children()) child->Layout(rect_);
    }

  private:
    ui::Text* label_;
};

// Lives only for the duration of BuildMainMenuLayout. The callbacks it installs therefore capture
// the menu by reference and not the builder, and the menu has to outlive its widgets' callbacks.
class LayoutBuilder {
  public:
    explicit LayoutBuilder(UB_MainMenuUI& menu) : menu_(menu), portrait_(menu.isPortrait()) {}

    // Builds all three panels up front and hides none of them; UB_MainMenuUI::showPanel later
    // switches all three off and one back on.
    void Build() {
        ui::Canvas& canvas = menu_.canvas();
        BuildMainPanel(canvas);
        BuildOptionPanel(canvas);
        BuildAskRatePanel(canvas);
    }

  private:
    // Boxes in anchor units: x0, y0, x1, y1 (y up).
    struct Box {
        float x0, y0, x1, y1;
    };

    ui::Text& AddText(ui::Widget& parent, const std::string& name, Box box, float font,
                      ui::TextAlign align = ui::TextAlign::MiddleLeft) {
        auto& text = Place(parent.Add<ui::Text>(name), box.x0, box.y0, box.x1, box.y1);
        text.alignment = align;
        text.wordWrap = true;
        // Only the base size is recorded here. The real font size is set when the menu next runs
        // ScaleFonts, so a text that is not registered would not follow the window size.
        menu_.AddScaledFont(&text, font);
        return text;
    }

    // Returns the caption and not the button, because the menu keeps the caption to change its
    // words with the language. The handler is a pointer to a menu method, called on the captured
    // menu.
    ui::Text& AddMenuButton(ui::Widget& parent, const std::string& name, const std::string& icon,
                            const std::string& textName, Box box,
                            void (UB_MainMenuUI::*handler)()) {
        auto& button = Place(parent.Add<IconCaptionButton>(name, icon, textName), box.x0, box.y0,
                             box.x1, box.y1);
        button.cornerRadius = 14;
        button.onClick = [&menu = menu_, handler] { (menu.*handler)(); };
        menu_.AddScaledFont(&button.captionText(), kButtonFont);
        return button.captionText();
    }

    // Leaves onClick unset and returns the button, so each caller attaches its own action to the
    // result.
    ui::Button& AddIconButton(ui::Widget& parent, const std::string& name, const std::string& icon,
                              Box box) {
        auto& button = Place(parent.Add<ui::Button>(name), box.x0, box.y0, box.x1, box.y1);
        button.icon = ui::Sprite::Whole(ui::LoadIcon(icon));
        // The icon name is copied into the callback, since the parameter is a reference that may
        // be gone when the tooltip is asked for. Looking the text up on demand also lets it follow
        // a later change of language.
        button.tooltipSource = [icon] { return UB_Options::IconTooltip(icon); };
        button.cornerRadius = 12;
        return button;
    }

    ui::Dropdown& AddDropdown(ui::Widget& parent, const std::string& name,
                              std::vector<std::string> options, Box box) {
        auto& dropdown = Place(parent.Add<ui::Dropdown>(name, std::move(options)), box.x0, box.y0,
                               box.x1, box.y1);
        // The drop-down itself is registered, having no Text child of its own here; ScaleFonts has
        // a branch for this type.
        menu_.AddScaledFont(&dropdown, kLabelFont);
        return dropdown;
    }

    // Returns the concrete type so that callers can reach both the toggle and its label, which go
    // into separate menu fields.
    LabelledToggle& AddToggle(ui::Widget& parent, const std::string& name,
                              const std::string& textName, Box box) {
        auto& toggle =
            Place(parent.Add<LabelledToggle>(name, textName), box.x0, box.y0, box.x1, box.y1);
        menu_.AddScaledFont(&toggle.labelText(), kLabelFont);
        return toggle;
    }

    void BuildMainPanel(ui::Canvas& canvas) {
        auto& panel =
            Place(canvas.Add<ui::Panel>("Pnl_MainMenu", ui::Color{0, 0, 0, 0}), 0, 0, 1, 1);
        menu_.Pnl_MainMenu = &panel;
        menu_.TitleText = &AddText(panel, "TitleText", {0.05f, 0.84f, 0.95f, 0.96f}, kTitleFont,
                                   ui::TextAlign::MiddleCenter);
        menu_.TitleText->colour = kTitleColour;

        // Camera, video gallery, photo gallery, options: a column when
        // portrait, a two-by-two grid when landscape.
        std::vector<Box> boxes;
        // The order of the boxes is the order of the buttons below, which pick them by index.
        // Portrait boxes are 0.12 high with gaps of 0.02; landscape boxes are 0.435 wide with 0.03
        // between the columns and 0.04 between the rows.
        if (portrait_) {
            boxes = {{0.08f, 0.64f, 0.92f, 0.76f},
                     {0.08f, 0.50f, 0.92f, 0.62f},
                     {0.08f, 0.36f, 0.92f, 0.48f},
                     {0.08f, 0.22f, 0.92f, 0.34f}};
        } else {
            boxes = {{0.05f, 0.50f, 0.485f, 0.76f},
                     {0.515f, 0.50f, 0.95f, 0.76f},
                     {0.05f, 0.20f, 0.485f, 0.46f},
                     {0.515f, 0.20f, 0.95f, 0.46f}};
        }
        menu_.CameraRecorderBtnText =
            &AddMenuButton(panel, "Btn_Camera", "photo_face", "CameraRecorderBtnText", boxes[0],
                           &UB_MainMenuUI::onBtnCameraRecorder);
        menu_.VideoFilesBtnText =
            &AddMenuButton(panel, "Btn_VideoFiles", "video", "VideoFilesBtnText", boxes[1],
                           &UB_MainMenuUI::onBtnVideoFileBrowser);
        menu_.PhotoFilesBtnText =
            &AddMenuButton(panel, "Btn_PhotoFiles", "gallery", "PhotoFilesBtnText", boxes[2],
                           &UB_MainMenuUI::onBtnPhotoFileBrowser);
        menu_.OptionBtnText = &AddMenuButton(panel, "Btn_Options", "options", "OptionBtnText",
                                             boxes[3], &UB_MainMenuUI::onBtnOption);

        // The bottom row is symmetrical: quit mirrors home about the middle, 0.08 to 0.30 against
        // 0.70 to 0.92 in portrait, and share is centred on 0.5.
        const Box home =
            portrait_ ? Box{0.08f, 0.05f, 0.30f, 0.16f} : Box{0.05f, 0.04f, 0.16f, 0.16f};
        const Box quit =
            portrait_ ? Box{0.70f, 0.05f, 0.92f, 0.16f} : Box{0.84f, 0.04f, 0.95f, 0.16f};
        AddIconButton(panel, "Btn_Home", "home", home).onClick = [&menu = menu_] {
            menu.onBthGoHome();
        };
        AddIconButton(panel, "Btn_Quit", "quit", quit).onClick = [&menu = menu_] {
            menu.onBtnQuit();
        };
        // The app-link share: a picture of the menu with the app's addresses.
        const Box share =
            portrait_ ? Box{0.39f, 0.05f, 0.61f, 0.16f} : Box{0.445f, 0.04f, 0.555f, 0.16f};
        // The share component is looked up at each press, so the layout does not depend on when it
        // joins the scene. Without one, the press does nothing.
        AddIconButton(panel, "Btn_Share", "share", share).onClick = [&menu = menu_] {
            if (auto* link = menu.scene()->FindComponent<LnShare>())
                link->onButtonShare();
        };
    }

    // Rows are placed by index from the top, and both orientations use the same loops with
    // different columns and starting rows. The values set here are placeholders until the menu
    // runs setOptionsUI.
    void BuildOptionPanel(ui::Canvas& canvas) {
        auto& panel =
            Place(canvas.Add<ui::Panel>("Pnl_Option", kPanelColour), 0.03f, 0.03f, 0.97f, 0.97f);
        panel.cornerRadius = 16;
        panel.blocksPointer = true;
        menu_.Pnl_Option = &panel;

        // Rows of the label column and the control column. Portrait: one
        // column of label-and-control rows; landscape: the five choices on the
        // left, the sensitivity and the switches on the right.
        const float labelX0 = 0.04f, mid = portrait_ ? 0.5f : 0.25f;
        // Controls end at 0.96 in portrait, but at 0.48 in landscape, where the second column
        // begins at 0.52.
        const float left1 = portrait_ ? 0.96f : 0.48f;
        // Returns the bottom and top of a row. In portrait, row 0 spans 0.885 to 0.95 and the last
        // one, row 9, spans 0.165 to 0.23, just above the buttons that end at 0.13. One more row
        // would overlap them. In landscape, row 4 ends at 0.23, above buttons that reach 0.18.
        auto row = [this](int index) {
            const float top = portrait_ ? 0.95f : 0.93f;
            const float step = portrait_ ? 0.08f : 0.145f;
            const float height = portrait_ ? 0.065f : 0.12f;
            const float y1 = top - step * static_cast<float>(index);
            return std::pair<float, float>{y1 - height, y1};
        };
        // The pointers to members say which menu fields to fill, so one loop can serve all the
        // label and drop-down pairs.
        struct Choice {
            const char* label;
            const char* dropdown;
            ui::Text* UB_MainMenuUI::*labelField;
            ui::Dropdown* UB_MainMenuUI::*dropdownField;
            std::vector<std::string> options;
        };
        // The camera and its sizes are filled when the options are shown.
        const std::vector<Choice> choices = {
            {"LB_OptionCamera",
             "DD_CameraDevice",
             &UB_MainMenuUI::LB_OptionCamera,
             &UB_MainMenuUI::DD_CameraDevice,
             {}},
            {"LB_OptionCameraResolution", "DD_CameraResolution",
             &UB_MainMenuUI::LB_OptionCameraResolution, &UB_MainMenuUI::DD_CameraResolution,
             UB_MainMenuUI::BaseResolutionNames()},
            {"LB_OptionCameraFPS",
             "DD_CameraFPS",
             &UB_MainMenuUI::LB_OptionCameraFPS,
             &UB_MainMenuUI::DD_CameraFPS,
             {"30", "15", "Camera default"}},
            {"LB_DetectorType", "DD_DetectorType", &UB_MainMenuUI::LB_DetectorType,
             &UB_MainMenuUI::DD_DetectorType, UB_MainMenuUI::DetectorTypeNames()},
            {"LB_OptionFaceColor", "DD_FaceColor", &UB_MainMenuUI::LB_OptionFaceColor,
             &UB_MainMenuUI::DD_FaceColor, UB_MainMenuUI::FaceColorNames()},
        };
        // The position of an entry in a drop-down is what the menu stores for the frame rate and
        // the colour, so reordering those lists changes the meaning of saved settings.
        for (size_t i = 0; i < choices.size(); ++i) {
            const auto [y0, y1] = row(static_cast<int>(i));
            const Choice& c = choices[i];
            menu_.*c.labelField =
                &AddText(panel, c.label, {labelX0, y0, mid - 0.01f, y1}, kLabelFont);
            menu_.*c.dropdownField =
                &AddDropdown(panel, c.dropdown, c.options, {mid, y0, left1, y1});
        }
        // Attached after the loop, because the fields are first set there. The index passed in is
        // ignored: the handlers read the drop-downs themselves.
        menu_.DD_DetectorType->onValueChanged = [&menu = menu_](int) { menu.onDDDecodeTypeChg(); };
        menu_.DD_CameraDevice->onValueChanged = [&menu = menu_](int) {
            menu.onDDCameraDeviceChg();
        };

        // Sensitivity and the three switches.
        const float x0 = portrait_ ? labelX0 : 0.52f, x1 = 0.96f;
        // In portrait the sensitivity follows the five choices at row 5; in landscape it starts
        // again at row 0 of the right-hand column.
        const int first = portrait_ ? static_cast<int>(choices.size()) : 0;
        {
            const auto [y0, y1] = row(first);
            menu_.LB_DetectorSensitivity =
                &AddText(panel, "LB_DetectorSensitivity", {x0, y0, x1, y1}, kLabelFont);
        }
        {
            const auto [y0, y1] = row(first + 1);
            // The slider stops at 0.80 and its number takes 0.82 to 0.96, so the two share a row
            // without touching.
            menu_.SLD_DetectorSensitivity =
                &Place(panel.Add<ui::Slider>("SLD_DetectorSensitivity"), x0, y0, x1 - 0.16f, y1);
            menu_.TXT_DetectorSensitivityValue =
                &AddText(panel, "TXT_DetectorSensitivityValue", {x1 - 0.14f, y0, x1, y1},
                         kLabelFont, ui::TextAlign::MiddleRight);
            // Dragging only refreshes the number. The threshold is written to the options when OK
            // is pressed.
            menu_.SLD_DetectorSensitivity->onValueChanged = [&menu = menu_](float) {
                menu.ShowSensitivityValue();
            };
        }
        struct Switch {
            const char* toggle;
            const char* text;
            ui::Toggle* UB_MainMenuUI::*toggleField;
            ui::Text* UB_MainMenuUI::*textField;
        };
        const std::vector<Switch> switches = {
            {"TG_isShowNextPrevButtonInImageViewer", "TXT_isShowNextPrevButtonInImageViewer",
             &UB_MainMenuUI::TG_isShowNextPrevButtonInImageViewer,
             &UB_MainMenuUI::TXT_isShowNextPrevButtonInImageViewer},
            {"TG_isDrawOnlyCountor", "TXT_isDrawOnlyCountor", &UB_MainMenuUI::TG_isDrawOnlyCountor,
             &UB_MainMenuUI::TXT_isDrawOnlyCountor},
            {"TG_isUseExternalFileManager", "TXT_isUseExternalFileManager",
             &UB_MainMenuUI::TG_isUseExternalFileManager,
             &UB_MainMenuUI::TXT_isUseExternalFileManager},
        };
        for (size_t i = 0; i < switches.size(); ++i) {
            // Two rows are taken by the sensitivity label and its slider, so the switches land on
            // rows 7 to 9 in portrait and 2 to 4 in landscape.
            const auto [y0, y1] = row(first + 2 + static_cast<int>(i));
            const Switch& s = switches[i];
            auto& toggle = AddToggle(panel, s.toggle, s.text, {x0, y0, x1, y1});
            menu_.*s.toggleField = &toggle;
            menu_.*s.textField = &toggle.labelText();
        }

        const Box ok =
            portrait_ ? Box{0.10f, 0.03f, 0.40f, 0.13f} : Box{0.15f, 0.04f, 0.40f, 0.18f};
        const Box cancel =
            portrait_ ? Box{0.60f, 0.03f, 0.90f, 0.13f} : Box{0.60f, 0.04f, 0.85f, 0.18f};
        // Both buttons share one handler; the flag decides whether the controls are written to the
        // options before the panel closes.
        AddIconButton(panel, "Btn_OptionOK", "ok", ok).onClick = [&menu = menu_] {
            menu.onBtnOptionOKCancel(true);
        };
        AddIconButton(panel, "Btn_OptionCancel", "cancel", cancel).onClick = [&menu = menu_] {
            menu.onBtnOptionOKCancel(false);
        };
    }

    // The dialog is a child of the backdrop, so switching Pnl_AskRate on or off covers both. Boxes
    // inside the dialog are fractions of the dialog: in portrait its text starts at 0.30 + 0.58 *
    // 0.40 = 0.532 of the screen height.
    void BuildAskRatePanel(ui::Canvas& canvas) {
        // A dimmed backdrop over the whole screen with the prompt in its middle.
        auto& backdrop = Place(canvas.Add<ui::Panel>("Pnl_AskRate", kBackdropColour), 0, 0, 1, 1);
        backdrop.blocksPointer = true;
        menu_.Pnl_AskRate = &backdrop;
        const Box box =
            portrait_ ? Box{0.06f, 0.30f, 0.94f, 0.70f} : Box{0.18f, 0.15f, 0.82f, 0.85f};
        auto& dialog = Place(backdrop.Add<ui::Panel>("Pnl_AskRateBox", kPanelColour), box.x0,
                             box.y0, box.x1, box.y1);
        dialog.cornerRadius = 16;
        dialog.borderColour = {0.6f, 0.7f, 0.9f, 0.6f};
        dialog.borderThickness = 2;
        menu_.TXT_AskRateText = &AddText(dialog, "TXT_AskRateText", {0.06f, 0.58f, 0.94f, 0.94f},
                                         kButtonFont, ui::TextAlign::MiddleCenter);
        auto& toggle = AddToggle(dialog, "TG_isShowAskNextLabel", "TXT_isShowAskNextLabel",
                                 {0.08f, 0.38f, 0.92f, 0.54f});
        menu_.TG_isShowAskNextLabel = &toggle;
        menu_.TXT_isShowAskNextLabel = &toggle.labelText();
        AddIconButton(dialog, "Btn_AskRateOK", "rate", {0.10f, 0.06f, 0.42f, 0.32f}).onClick =
            [&menu = menu_] { menu.onBtnAskRateOKCancel(true); };
        AddIconButton(dialog, "Btn_AskRateCancel", "cancel", {0.58f, 0.06f, 0.90f, 0.32f}).onClick =
            [&menu = menu_] { menu.onBtnAskRateOKCancel(false); };
    }

    UB_MainMenuUI& menu_;
    bool portrait_;
};

}  // namespace

void BuildMainMenuLayout(UB_MainMenuUI& menu) {
    LayoutBuilder(menu).Build();
}
