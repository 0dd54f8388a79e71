/*
 * Shows a string through the shared text helpers, measured against the rectangle of the last
 * layout.
 */
#include "platform/ui/text.h"

namespace platform::ui {

Text::Text(std::string name, std::string text_) : Widget(std::move(name)), text(std::move(text_)) {}

float Text::PreferredHeight() const {
    // A wrap width of 0 leaves only the string's own newlines as breaks.
    return MeasureText(text, fontSize, wordWrap ? rect_.width : 0).y;
}

float Text::ShownFontSize() const {
    if (minFontSize <= 0)
        return fontSize;
    return FitFontSize(text, fontSize, minFontSize, rect_.width, rect_.height, wordWrap);
}

bool Text::SetValueFromText(const std::string& value) {
    text = value;
    return true;
}

void Text::DrawSelf(ImDrawList* drawList) {
    DrawText(drawList, rect_, text, ShownFontSize(), colour, alignment, wordWrap);
}

}  // namespace platform::ui
