/*
 * Builds the message box as a tree of named widgets and keeps it in step with the state in
 * TLX_MsgState. BuildPanel creates the tree once, and the constructor finds the parts again by
 * name, so the names in both places must agree. Each new message passes through OnShown, which
 * copies the state into the widgets and shows the panel; a reply or clear hides it again. The
 * widgets are reused from message to message, so OnShown has to set whatever may differ between
 * two messages.
 */
#include "tlx/MsgBox/TLX_MsgBoxUI.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/gui/fonts.h"

#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/input_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::MsgBox {
namespace ui = platform::ui;

namespace {

// Anchors are fractions of the parent; with all offsets at zero the widget fills exactly that
// rectangle and follows the parent's size. Returning the widget's own type lets a call wrap Add.
template <typename T>
T& Place(T& widget, float x0, float y0, float x1, float y1) {
    widget.anchorMin = {x0, y0};
    widget.anchorMax = {x1, y1};
    widget.offsetMin = {0, 0};
    widget.offsetMax = {0, 0};
    return widget;
}

// The icon name also serves as the key for the tooltip.
ui::Button& PictureButton(ui::Widget& parent, const std::string& name, const std::string& icon) {
    auto& button = parent.Add<ui::Button>(name);
    button.icon = ui::Sprite::Whole(ui::LoadIcon(icon));
    button.tooltip = tlx::TLX_LocaleHelper::IconTooltip(icon);
    button.cornerRadius = 12;
    return button;
}

}  // namespace

ui::Panel& TLX_MsgBoxUI::BuildPanel(ui::Widget& parent) {
    auto& backdrop =
        Place(parent.Add<ui::Panel>("MsgBox_PNL", ui::Color{0, 0, 0, 0.45f}), 0, 0, 1, 1);
    backdrop.blocksPointer = true;
    // The frame is fully transparent: it only groups the parts, and the visible colour comes from
    // the background for the level.
    auto& box = Place(backdrop.Add<ui::Panel>("MsgBox_Frame", ui::Color{0, 0, 0, 0}), 0.08f, 0.3f,
                      0.92f, 0.7f);
    const struct {
        const char* name;
        ui::Color colour, border;
    } backgrounds[] = {
        {"ErrorBG_PNL", {0.26f, 0.07f, 0.07f, 1}, {0.95f, 0.30f, 0.28f, 1}},
        {"WarningBG_PNL", {0.24f, 0.18f, 0.06f, 1}, {0.98f, 0.75f, 0.20f, 1}},
        {"InfoBG_PNL", {0.10f, 0.14f, 0.22f, 1}, {0.45f, 0.65f, 0.95f, 1}},
    };
    // The three backgrounds cover the same area, and OnShown picks among them. They are added
    // before the text and controls so that they lie behind them.
    for (const auto& bg : backgrounds) {
        auto& panel = Place(box.Add<ui::Panel>(bg.name, bg.colour), 0, 0, 1, 1);
        panel.borderColour = bg.border;
        panel.borderThickness = 3;
        panel.cornerRadius = 14;
    }
    auto& text = Place(box.Add<ui::Text>("msg_TXT"), 0.05f, 0.45f, 0.95f, 0.95f);
    text.wordWrap = true;
    text.alignment = ui::TextAlign::MiddleCenter;
    text.fontSize = 30;
    Place(box.Add<ui::InputField>("input_FLD"), 0.06f, 0.3f, 0.94f, 0.44f);
    Place(PictureButton(box, "Ok_BTN", "ButtonMsg_Ok"), 0.12f, 0.04f, 0.38f, 0.27f);
    Place(PictureButton(box, "Cancel_BTN", "ButtonMsg_Cancel"), 0.62f, 0.04f, 0.88f, 0.27f);
    return backdrop;
}

// The box does not own the panel, which must outlive it. The click handlers capture `this`, so the
// box must also stay at its address and alive while the buttons can be pressed. Later uses test
// each part for null, so a panel may lack some of them.
TLX_MsgBoxUI::TLX_MsgBoxUI(ui::Panel& panel) : panel_(&panel) {
    msg_TXT = panel.FindAs<ui::Text>("msg_TXT");
    Ok_BTN = panel.FindAs<ui::Button>("Ok_BTN");
    Cancel_BTN = panel.FindAs<ui::Button>("Cancel_BTN");
    input_FLD = panel.FindAs<ui::InputField>("input_FLD");
    ErrorBG_PNL = panel.FindAs<ui::Panel>("ErrorBG_PNL");
    WarningBG_PNL = panel.FindAs<ui::Panel>("WarningBG_PNL");
    InfoBG_PNL = panel.FindAs<ui::Panel>("InfoBG_PNL");
    if (Ok_BTN)
        Ok_BTN->onClick = [this] { onBtnOk(); };
    if (Cancel_BTN)
        Cancel_BTN->onClick = [this] { onBtnCancel(); };
    panel_->SetActive(false);
}

void TLX_MsgBoxUI::OnShown() {
    panel_->SetActive(true);
    if (msg_TXT) {
        msg_TXT->text = msgText;
        // A long message (properties with camera data) gets smaller to fit
        // the box, never below the desktop's body text.
        msg_TXT->minFontSize = platform::Fonts::BodySize(platform::Screen::dpi());
        // Raises the starting size to the minimum where needed: the built size of 30 becomes 34 if
        // the body size is 34, and stays so for later messages.
        msg_TXT->fontSize = std::max(msg_TXT->fontSize, msg_TXT->minFontSize);
    }
    if (input_FLD) {
        input_FLD->SetActive(isInputText);
        if (isInputText) {
            input_FLD->SetText(inputText, false);
            // The field takes the keyboard with its text selected, ready to be typed over.
            ui::SetFocus(nullptr);
            ui::SetFocus(input_FLD);
            input_FLD->SelectAll();
        }
    }
    // Each button is hidden only for the set that excludes it, so OKCancel shows both.
    if (Ok_BTN)
        Ok_BTN->SetActive(ButtonType != TLX_MsgButtonType::Cancel);
    if (Cancel_BTN)
        Cancel_BTN->SetActive(ButtonType != TLX_MsgButtonType::OK);
    // Info, Warning, Error and Input set only these three levels, so each message turns on one
    // background and turns off the last one.
    if (ErrorBG_PNL)
        ErrorBG_PNL->SetActive(ErrLevel == TLX_MsgErrLevel::Error);
    if (WarningBG_PNL)
        WarningBG_PNL->SetActive(ErrLevel == TLX_MsgErrLevel::Warning);
    if (InfoBG_PNL)
        InfoBG_PNL->SetActive(ErrLevel == TLX_MsgErrLevel::Info);
}

void TLX_MsgBoxUI::clear() {
    TLX_MsgState::clear();
    panel_->SetActive(false);
}

void TLX_MsgBoxUI::onBtnOk() {
    // Until this point inputText still holds the text given to Input; a cancelled box leaves it
    // that way.
    if (isInputText && input_FLD)
        inputText = input_FLD->text();
    TLX_MsgState::onBtnOk();
    panel_->SetActive(false);
}

void TLX_MsgBoxUI::onBtnCancel() {
    TLX_MsgState::onBtnCancel();
    panel_->SetActive(false);
}

}  // namespace tlx::MsgBox
