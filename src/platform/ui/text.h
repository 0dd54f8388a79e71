#pragma once
// A Text widget shows a string in its rectangle: font size in pixels, colour,
// alignment, and optional word wrap at the rectangle's width. Scripts read and
// set the string.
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

    // Height the text needs at the width of the last layout.
    float PreferredHeight() const;

    std::string valueText() const override { return text; }
    bool SetValueFromText(const std::string& value) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;
};

}  // namespace platform::ui
