/*
 * Draws the message box afresh in each GUI pass from the state kept in TLX_MsgState. OnShown picks
 * the skin for the level and invalidates the stored screen size, so the next OnGUI recomputes the
 * sizes before it places the window and has DrawContents fill it. A button press changes Status,
 * which ends the drawing from the following pass on. The stored screen size is shared by all
 * boxes, while the sizes computed from it belong to one box.
 */
#include "tlx/MsgBox/TLX_MsgBox.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/gui/fonts.h"
#include "platform/ui/icons.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::MsgBox {
namespace {

using platform::GUIColor;
using platform::GUIRect;
using platform::GUISkin;

// One look: window colour and frame, message text colour, input line colours.
// The box is opaque, so what lies behind never blurs its text.
GUISkin MakeLook(GUIColor background, GUIColor border, GUIColor text) {
    GUISkin skin;
    skin.window.background = background;
    skin.window.borderColor = border;
    skin.window.boxBorder = 3;
    skin.window.padding = 3;
    // OnGUI draws the window with the box style, so this copy has to come after all the window
    // settings above.
    skin.box = skin.window;
    skin.label.textColor = text;
    skin.label.alignment = platform::TextAnchor::MiddleCenter;
    skin.label.wordWrap = true;
    skin.textField.background = {0.06f, 0.06f, 0.07f, 1};
    skin.textField.borderColor = border;
    skin.textField.boxBorder = 2;
    skin.textField.textColor = {0.95f, 0.95f, 0.95f, 1};
    return skin;
}

// Tabs indent the texts' questions; the label draws them as spaces.
std::string ShownText(const std::string& text) {
    // Works on a copy, so msgText keeps its tabs. Each tab becomes four spaces whatever its
    // column.
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            shown += "    ";
        else
            shown += c;
    }
    return shown;
}

}  // namespace

// The buttons have no face of their own; hovering and pressing show as white at 12 and 25 percent
// opacity.
platform::GUIStyle TLX_MsgBox::GuiStCommon = [] {
    platform::GUIStyle style;
    style.padding = 0;
    style.hoverBackground = {1, 1, 1, 0.12f};
    style.activeBackground = {1, 1, 1, 0.25f};
    return style;
}();

// The background and border colours equal those in TLX_MsgBoxUI::BuildPanel, so a level looks
// alike in both variants; change them together.
TLX_MsgBox::TLX_MsgBox()
    : MsgInfoSkin(
          MakeLook({0.10f, 0.14f, 0.22f, 1}, {0.45f, 0.65f, 0.95f, 1}, {0.92f, 0.95f, 1.0f, 1})),
      MsgWarningSkin(
          MakeLook({0.24f, 0.18f, 0.06f, 1}, {0.98f, 0.75f, 0.20f, 1}, {1.0f, 0.95f, 0.82f, 1})),
      MsgErrorSkin(
          MakeLook({0.26f, 0.07f, 0.07f, 1}, {0.95f, 0.30f, 0.28f, 1}, {1.0f, 0.90f, 0.90f, 1})) {}

void TLX_MsgBox::Awake() {
    GuiCntButtonOk = platform::ui::LoadIcon("ButtonMsg_Ok");
    GuiCntButtonCancel = platform::ui::LoadIcon("ButtonMsg_Cancel");
}

void TLX_MsgBox::OnShown() {
    switch (ErrLevel) {
        case TLX_MsgErrLevel::Warning:
            MsgSkin = &MsgWarningSkin;
            break;
        case TLX_MsgErrLevel::Error:
            MsgSkin = &MsgErrorSkin;
            break;
        // Info and Debug share this look.
        default:
            MsgSkin = &MsgInfoSkin;
            break;
    }
    // No real screen has width 0, so the next OnGUI calls calkScaleButton. That is needed even on
    // an unchanged screen: font sizes are written only to the skin in use, and another box may
    // have stored the current size already.
    ScreenWidth = 0;
    // Asked for once per message, not in each pass, so the user can move the focus away. The name
    // must match the one DrawContents gives the field.
    if (isInputText)
        platform::GUI::FocusTextField("inputText");
}

// MsgSkin must be chosen first, since the fonts go into it. At 200 dpi, s is about 83.3, which
// gives a border of about 8.3, buttons of about 83.3, a label font of 20 and an input font of 33,
// unless the body size is larger. At 96 dpi, s is 40 and the buttons are raised to 48.
void TLX_MsgBox::calkScaleButton() {
    ScreenWidth = platform::Screen::width();
    ScreenHeight = platform::Screen::height();
    const float dpi = platform::Screen::dpi();
    const float s = dpi / 2.4f;
    MsgBorder = s * 0.1f;
    MsgButtonWidth = MsgButtonHeight = std::clamp(s, 48.0f, 256.0f);
    // The density's sizes, but never smaller than the desktop's body text.
    const float body = platform::Fonts::BodySize(dpi);
    MsgSkin->label.fontSize = std::max(static_cast<float>(static_cast<int>(dpi / 9.6f)), body);
    MsgSkin->textField.fontSize = std::max(static_cast<float>(static_cast<int>(dpi / 6.0f)), body);
}

void TLX_MsgBox::OnGUI() {
    if (Status != TLX_MsgStatus::Show)
        return;
    const int width = platform::Screen::width();
    const int height = platform::Screen::height();
    if (width != ScreenWidth || height != ScreenHeight)
        calkScaleButton();
    // A 1920x1080 screen gives a 960x648 window at (480, 216); 1080x1920 gives 864x672 at (108,
    // 624). A square screen counts as portrait. With the flag off, the rectangle fields are used
    // as they were set.
    if (isAutoCalcSize) {
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        if (width > height) {
            MsgTopLeftX = 0.25f * w;
            MsgTopLeftY = 0.2f * h;
            MsgWidth = 0.5f * w;
            MsgHeight = 0.6f * h;
        } else {
            MsgTopLeftX = 0.1f * w;
            MsgTopLeftY = 0.325f * h;
            MsgWidth = 0.8f * w;
            MsgHeight = 0.35f * h;
        }
    }
    // A copy, so that swapping the window style leaves the level's own skin unchanged.
    GUISkin windowSkin = *MsgSkin;
    windowSkin.window = MsgSkin->box;
    platform::GUI::Window(
        30, {MsgTopLeftX, MsgTopLeftY, MsgWidth, MsgHeight}, [this](int) { DrawContents(); }, "",
        windowSkin);
    platform::GUI::BringWindowToFront(30);
}

void TLX_MsgBox::DrawContents() {
    namespace GUI = platform::GUI;
    const float w = MsgWidth, b = MsgBorder;
    const float bw = MsgButtonWidth, bh = MsgButtonHeight;
    // Zero without an input line, so the same layout formulas serve both kinds of box.
    const float i = isInputText ? 1.5f * MsgSkin->textField.fontSize : 0.0f;
    MsgInputHeight = i;
    const float l = 0.65f * MsgHeight - i - 2 * b;
    GUI::Label({8, 2 * b, w - 12, l}, ShownText(msgText), MsgSkin->label, "msgText");
    // The edited text comes back in every pass, so inputText is already current when OK is
    // pressed.
    if (isInputText)
        inputText = GUI::TextField({0.05f * w + 4, 3 * b + l, w - 8 - 0.1f * w, i}, inputText,
                                   MsgSkin->textField, "inputText");
    // The terms cancel to 0.65 * MsgHeight + 2 * b, so the buttons sit at the same height with or
    // without an input line: 429.2 for a height of 648 and a border of 4.
    const float y = 4 * b + l + i;
    // A press answers at once; the window is gone from the next pass on.
    auto okButton = [&](const GUIRect& rect) {
        if (GUI::Button(rect, GuiCntButtonOk.get(), GuiStCommon, "ButtonMsg_Ok",
                        tlx::TLX_LocaleHelper::IconTooltip("ButtonMsg_Ok")))
            onBtnOk();
    };
    auto cancelButton = [&](const GUIRect& rect) {
        if (GUI::Button(rect, GuiCntButtonCancel.get(), GuiStCommon, "ButtonMsg_Cancel",
                        tlx::TLX_LocaleHelper::IconTooltip("ButtonMsg_Cancel")))
            onBtnCancel();
    };
    // For a width of 960 and buttons of 48, OK spans 100 to 148 and Cancel 820 to 868; a single
    // button starts at 456, in the centre.
    switch (ButtonType) {
        case TLX_MsgButtonType::OKCancel:
            okButton({0.1f * w + 4, y, bw, bh});
            cancelButton({0.9f * w + 4 - bw, y, bw, bh});
            break;
        case TLX_MsgButtonType::OK:
            okButton({(w - bw) / 2, y, bw, bh});
            break;
        case TLX_MsgButtonType::Cancel:
            cancelButton({(w - bw) / 2, y, bw, bh});
            break;
    }
}

}  // namespace tlx::MsgBox
