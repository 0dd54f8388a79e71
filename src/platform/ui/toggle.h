#pragma once
// A Toggle is a check box with a label: a click flips isOn and calls
// onValueChanged with the new state. Scripts read "1" or "0" and set it with
// 1, 0, true or false.
#include <functional>

#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class Toggle : public Widget {
  public:
    explicit Toggle(std::string name, std::string label = "", bool isOn = false);

    std::string label;
    float fontSize = 28;
    Color textColour;
    Color boxColour{0.12f, 0.12f, 0.14f, 0.9f};
    Color checkColour{0.35f, 0.85f, 0.45f, 1};

    std::function<void(bool)> onValueChanged;
    // Gives the tooltip when the pointer rests on the toggle (none when unset).
    std::function<std::string()> tooltipSource;

    bool isOn() const { return isOn_; }
    // Sets the state; onValueChanged runs when it changes and `notify` is set.
    void SetIsOn(bool on, bool notify = true);

    bool acceptsPointer() const override { return true; }
    bool OnPointerDown(float x, float y) override;
    void OnPointerUp(float x, float y, bool inside) override;

    std::string valueText() const override { return isOn_ ? "1" : "0"; }
    bool SetValueFromText(const std::string& text) override;
    std::string tooltipText() const override { return tooltipSource ? tooltipSource() : ""; }

  protected:
    void DrawSelf(ImDrawList* drawList) override;

  private:
    bool isOn_;
    bool pressed_ = false;
};

}  // namespace platform::ui
