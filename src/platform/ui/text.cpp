#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

Text::Text(std::string name, std::string text_) : Widget(std::move(name)), text(std::move(text_)) {}

float Text::PreferredHeight() const {
    return MeasureText(text, fontSize, wordWrap ? rect_.width : 0).y;
}

float Text::ShownFontSize() const {
    if (minFontSize <= 0 || minFontSize >= fontSize)
        return fontSize;
    const float width = wordWrap ? rect_.width : 0;
    float size = fontSize;
    // Whole pixels down: wrapping changes in steps, and few steps are needed.
    while (size > minFontSize && MeasureText(text, size, width).y > rect_.height)
        size = std::max(std::floor(size - 1), minFontSize);
    return size;
}

bool Text::SetValueFromText(const std::string& value) {
    text = value;
    return true;
}

void Text::DrawSelf(ImDrawList* drawList) {
    DrawText(drawList, rect_, text, ShownFontSize(), colour, alignment, wordWrap);
}

}  // namespace platform::ui
