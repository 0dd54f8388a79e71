/*
 * Draws a check box with its label and flips it on a completed click. OnPointerDown arms pressed_,
 * and OnPointerUp flips the state only if the release counts as inside. Clicks and text both
 * change the state through SetIsOn, so they notify alike.
 */
#include "platform/ui/toggle.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>

#include "platform/ui/ui_system.h"

namespace platform::ui {

Toggle::Toggle(std::string name, std::string label_, bool isOn)
    : Widget(std::move(name)), label(std::move(label_)), isOn_(isOn) {}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn_)
        return;
    isOn_ = on;
    if (!notify)
        return;
    if (std::function<void(bool)> handler = onValueChanged)
        handler(on);
}

bool Toggle::OnPointerDown(float, float) {
    pressed_ = true;
    return true;
}

void Toggle::OnPointerUp(float, float, bool inside) {
    // The press is used up before the handler can run, and a release outside or a cancelled press
    // disarms it too.
    const bool wasPressed = pressed_;
    pressed_ = false;
    // Checked at release because the toggle may have been hidden or disabled since the press.
    if (wasPressed && inside && activeInHierarchy() && interactable)
        SetIsOn(!isOn_);
}

bool Toggle::SetValueFromText(const std::string& text) {
    std::string lower = text;
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "1" || lower == "true") {
        SetIsOn(true);
    } else if (lower == "0" || lower == "false") {
        SetIsOn(false);
    } else {
        return false;
    }
    return true;
}

void Toggle::DrawSelf(ImDrawList* drawList) {
    const float side = std::min(rect_.height, rect_.width) * 0.8f;
    const ScreenRect box{rect_.x, rect_.centerY() - side * 0.5f, side, side};
    Color fill = boxColour;
    if (IsHovered(this) && interactable)
        fill = {fill.r + 0.1f, fill.g + 0.1f, fill.b + 0.1f, fill.a};
    if (!interactable)
        fill.a *= 0.5f;
    FillRect(drawList, box, fill, side * 0.15f);
    StrokeRect(drawList, box, {1, 1, 1, interactable ? 0.8f : 0.4f}, std::max(1.0f, side * 0.06f),
               side * 0.15f);
    // The helpers above check drawList themselves, but this branch calls it directly.
    if (isOn_ && drawList) {
        const ImVec2 points[3] = {{box.x + side * 0.22f, box.y + side * 0.52f},
                                  {box.x + side * 0.42f, box.y + side * 0.72f},
                                  {box.x + side * 0.78f, box.y + side * 0.30f}};
        drawList->AddPolyline(points, 3, ToDrawColor(checkColour), 0, std::max(2.0f, side * 0.12f));
    }
    const float gap = side * 0.4f;
    // The label takes what the box and gap leave: a 200 by 40 toggle has a side of 32 and a gap of
    // 12.8, so the label starts 44.8 pixels in.
    const ScreenRect labelRect{box.x + side + gap, rect_.y, rect_.width - side - gap, rect_.height};
    Color text = textColour;
    if (!interactable)
        text.a *= 0.5f;
    DrawText(drawList, labelRect, label, fontSize, text, TextAlign::MiddleLeft);
}

}  // namespace platform::ui
