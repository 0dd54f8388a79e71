#pragma once
// TLX_MsgBoxUI is a screen's message box on a ready-made retained-UI panel:
// the message text, an input field, OK and Cancel buttons and three coloured
// backgrounds, one per level. It keeps the same state by the same rules as
// the immediate-mode box (TLX_MsgState); the panel is shown while Status is
// Show and hidden otherwise.
#include <string>

#include "platform/engine/component.h"
#include "tlx/MsgBox/TLX_MsgTypes.h"

namespace platform::ui {
class Widget;
class Panel;
class Text;
class Button;
class InputField;
}  // namespace platform::ui

namespace tlx::MsgBox {

class TLX_MsgBoxUI : public platform::Component, public TLX_MsgState {
  public:
    // Binds the box to a panel made by BuildPanel (its parts found by name),
    // hides it and wires the buttons to onBtnOk and onBtnCancel.
    explicit TLX_MsgBoxUI(platform::ui::Panel& panel);

    platform::ui::Text* msg_TXT = nullptr;
    platform::ui::Button* Ok_BTN = nullptr;
    platform::ui::Button* Cancel_BTN = nullptr;
    platform::ui::InputField* input_FLD = nullptr;
    platform::ui::Panel* ErrorBG_PNL = nullptr;
    platform::ui::Panel* WarningBG_PNL = nullptr;
    platform::ui::Panel* InfoBG_PNL = nullptr;

    void clear() override;
    // Copies the input field's text into inputText (input boxes), then hides the panel.
    void onBtnOk() override;
    void onBtnCancel() override;

    // Adds the message box panel "MsgBox_PNL" to `parent`, on top of its other
    // children: a dimmed backdrop that blocks the pointer, the centred box with
    // its backgrounds, "msg_TXT", "input_FLD", "Ok_BTN" and "Cancel_BTN".
    static platform::ui::Panel& BuildPanel(platform::ui::Widget& parent);

  protected:
    void OnShown() override;

  private:
    platform::ui::Panel* panel_;
};

}  // namespace tlx::MsgBox
