/*
 * Paints a filled rectangle and then its border, so the border stays on top, and takes presses
 * when blocksPointer is set.
 */
#include "platform/ui/panel.h"

namespace platform::ui {

Panel::Panel(std::string name, Color colour_) : Widget(std::move(name)), colour(colour_) {}

bool Panel::OnPointerDown(float, float) {
    return blocksPointer;
}

void Panel::DrawSelf(ImDrawList* drawList) {
    FillRect(drawList, rect_, colour, cornerRadius);
    StrokeRect(drawList, rect_, borderColour, borderThickness, cornerRadius);
}

}  // namespace platform::ui
