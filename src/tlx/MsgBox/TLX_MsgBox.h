#pragma once
// TLX_MsgBox is a screen's message box drawn in the immediate-mode GUI pass:
// window 30 in front of everything, sized and placed from the screen size and
// density (a quarter in from the sides in landscape, a tenth in portrait),
// with the message, an optional input line and picture buttons for OK and
// Cancel. The screen that owns it polls Status each frame (TLX_MsgState).
#include <memory>

#include "platform/engine/component.h"
#include "platform/gui/imgui_pass.h"
#include "platform/gui/texture.h"
#include "tlx/MsgBox/TLX_MsgTypes.h"

namespace tlx::MsgBox {

class TLX_MsgBox : public platform::Component, public TLX_MsgState {
  public:
    TLX_MsgBox();

    platform::GUISkin MsgInfoSkin;
    platform::GUISkin MsgWarningSkin;
    platform::GUISkin MsgErrorSkin;
    // True: the window rectangle follows the screen at every drawing.
    bool isAutoCalcSize = true;
    // The look in use: one of the three above.
    platform::GUISkin* MsgSkin = &MsgInfoSkin;
    float MsgTopLeftX = 0, MsgTopLeftY = 0, MsgWidth = 0, MsgHeight = 0;
    float MsgButtonWidth = 0, MsgButtonHeight = 0;
    float MsgInputHeight = 0;
    float MsgBorder = 0;
    // An empty style: the buttons show only their picture.
    static platform::GUIStyle GuiStCommon;
    std::shared_ptr<platform::Texture2D> GuiCntButtonOk;
    std::shared_ptr<platform::Texture2D> GuiCntButtonCancel;
    // The screen size the sizes were last computed for; shared by all boxes.
    static inline int ScreenWidth = 0;
    static inline int ScreenHeight = 0;

    // Recomputes the button size, spacing and fonts from the screen density.
    void calkScaleButton();

    void Awake() override;
    void OnGUI() override;

  protected:
    void OnShown() override;

  private:
    void DrawContents();
};

}  // namespace tlx::MsgBox
