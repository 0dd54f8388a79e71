#pragma once
// A Button shows a picture, a caption or both on a background, looks lighter
// under the mouse and darker while pressed, and calls onClick once per click:
// a press and a release on the button. An inactive or non-interactable button
// cannot be clicked (and looks dimmed when non-interactable). A button with a
// picture and no caption shows its tooltip when the pointer rests on it.
// Scripts read and set the caption.
#include <functional>

#include "platform/ui/sprite.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class Button : public Widget {
  public:
    enum class IconPlacement { Above, Left };

    explicit Button(std::string name, std::string caption = "");

    std::string caption;
    float fontSize = 28;
    Color textColour;
    Sprite icon;  // optional
    Color iconColour;
    // Where the picture goes when there is a caption too (alone, it is centred).
    IconPlacement iconPlacement = IconPlacement::Above;

    Color normalColour{0.12f, 0.12f, 0.14f, 0.85f};
    Color highlightedColour{0.22f, 0.22f, 0.26f, 0.9f};
    Color pressedColour{0.32f, 0.32f, 0.38f, 0.95f};
    Color disabledColour{0.12f, 0.12f, 0.14f, 0.4f};
    float cornerRadius = 8;
    float padding = 8;

    // What a picture-only button does, shown after a short hover. When
    // tooltipSource is set, it gives the text at that time instead (a text
    // from a string table loaded after the button was made).
    std::string tooltip;
    std::function<std::string()> tooltipSource;

    std::function<void()> onClick;

    // Held down with the pointer still on it.
    bool isPressed() const { return pressed_ && pointerInside_; }
    // Clicks as a tap would: calls onClick unless the button is inactive (in
    // its hierarchy) or not interactable, and tells which.
    bool Click();

    bool acceptsPointer() const override { return true; }
    bool OnPointerDown(float x, float y) override;
    void OnPointerDrag(float x, float y) override;
    void OnPointerUp(float x, float y, bool inside) override;

    std::string valueText() const override { return caption; }
    std::string tooltipText() const override;
    bool SetValueFromText(const std::string& text) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;

  private:
    bool pressed_ = false;
    bool pointerInside_ = false;
};

}  // namespace platform::ui
