#pragma once
// A Text widget shows a string in its rectangle: font size in pixels, colour,
// alignment, and optional word wrap at the rectangle's width. With a minimum
// font size, a text too tall for its rectangle is drawn smaller, down to that
// size, until it fits. Scripts read and set the string.
#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class Text : public Widget {
  public:
    explicit Text(std::string name, std::string text = "");

    std::string text;
    float fontSize = 28;
    Color colour;
    TextAlign alignment = TextAlign::MiddleLeft;
    bool wordWrap = false;
    // 0: always fontSize. Otherwise the largest size from fontSize down to
    // this one at which the text fits the rectangle's height.
    float minFontSize = 0;

    // Height the text needs at the width of the last layout, at fontSize.
    float PreferredHeight() const;
    // The size the text is drawn at in the last layout's rectangle.
    float ShownFontSize() const;

    std::string valueText() const override { return text; }
    bool SetValueFromText(const std::string& value) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;
};

}  // namespace platform::ui
