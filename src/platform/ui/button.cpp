/*
 * Turns pointer events into clicks and draws the button from the same state. A press sets
 * pressed_, drags update pointerInside_, and a release clears both before it goes through Click,
 * which tests whether the button may be clicked at that moment. Drawing reads the two flags
 * through isPressed, so sliding off a held button lifts its pressed look and sliding back restores
 * it.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

Button::Button(std::string name, std::string caption_)
    : Widget(std::move(name)), caption(std::move(caption_)) {}

bool Button::Click() {
    if (!activeInHierarchy() || !interactable)
        return false;
    // A copy: the handler may destroy this button (a list rebuilt on click).
    if (std::function<void()> handler = onClick)
        handler();
    // Also true when no handler is set. No member may be read here, as the handler may have
    // destroyed the button.
    return true;
}

bool Button::OnPointerDown(float x, float y) {
    pressed_ = true;
    pointerInside_ = rect_.Contains(x, y);
    return true;
}

void Button::OnPointerDrag(float x, float y) {
    pointerInside_ = rect_.Contains(x, y);
}

void Button::OnPointerUp(float, float, bool inside) {
    // The state is copied and reset before Click, because nothing of this button may be touched
    // once its handler has run.
    const bool wasPressed = pressed_;
    pressed_ = false;
    pointerInside_ = false;
    if (wasPressed && inside)
        Click();
}

bool Button::SetValueFromText(const std::string& text) {
    caption = text;
    return true;
}

std::string Button::tooltipText() const {
    if (!caption.empty() || icon.empty())
        return "";
    return tooltipSource ? tooltipSource() : tooltip;
}

void Button::DrawSelf(ImDrawList* drawList) {
    Color background = normalColour;
    Color content{1, 1, 1, 1};
    // Disabled is tested first, so a button disabled while held down does not look pressed.
    if (!interactable) {
        background = disabledColour;
        content.a = 0.45f;
    } else if (isPressed()) {
        background = pressedColour;
        content = {0.85f, 0.85f, 0.85f, 1};
    } else if (IsHovered(this)) {
        background = highlightedColour;
    }
    FillRect(drawList, rect_, background, cornerRadius);

    const ScreenRect inner = Inset(rect_, padding);
    const bool hasIcon = !icon.empty();
    const bool hasCaption = !caption.empty();
    ScreenRect iconRect = inner;
    ScreenRect captionRect = inner;
    TextAlign captionAlign = TextAlign::MiddleCenter;
    if (hasIcon && hasCaption) {
        if (iconPlacement == IconPlacement::Above) {
            // The caption gets a line of 1.25 times the font size, but at most half the height: at
            // size 28 in an inner height of 84 it takes 35 and leaves 49 for the picture.
            const float captionHeight = std::min(fontSize * 1.25f, inner.height * 0.5f);
            iconRect.height = inner.height - captionHeight;
            captionRect = {inner.x, inner.y + iconRect.height, inner.width, captionHeight};
        } else {
            // The picture gets a square as high as the inner area, limited to half its width so
            // that the caption keeps room.
            iconRect.width = std::min(inner.height, inner.width * 0.5f);
            captionRect = {inner.x + iconRect.width + padding, inner.y,
                           inner.width - iconRect.width - padding, inner.height};
            captionAlign = TextAlign::MiddleLeft;
        }
    }
    if (hasIcon)
        DrawSprite(drawList, icon, iconRect, iconColour * content, true);
    if (hasCaption)
        DrawText(drawList, captionRect, caption, fontSize, textColour * content, captionAlign);
}

}  // namespace platform::ui
