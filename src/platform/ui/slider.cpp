/*
 * Keeps a number within a range and lets the pointer or text change it. After construction value_
 * is written only in SetValue, which passes the new number through Constrain and reports a change.
 * Presses and drags reach it through ValueAt, which maps screen x onto the range using rect_ from
 * the last layout.
 */
#include "platform/ui/slider.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_system.h"
#include "platform/ui/value_text.h"

namespace platform::ui {

Slider::Slider(std::string name, float minValue, float maxValue, float value)
    : Widget(std::move(name)), min_(minValue), max_(std::max(minValue, maxValue)), value_(0) {
    value_ = Constrain(value);
}

float Slider::Constrain(float value) const {
    value = std::clamp(value, min_, max_);
    // Rounding can leave the range, so the result is clamped again to whole numbers: in 0.5 to
    // 3.7, 3.7 rounds to 4 and becomes 3. The inner max keeps the bounds in order, as std::clamp
    // requires.
    if (whole_)
        value = std::clamp(std::round(value), std::ceil(min_),
                           std::max(std::ceil(min_), std::floor(max_)));
    return value;
}

void Slider::SetRange(float minValue, float maxValue) {
    min_ = minValue;
    max_ = std::max(minValue, maxValue);
    // Storing the value again fits it to the new range and notifies if it moves: 8 becomes 5 in 0
    // to 5.
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    SetValue(value_);
}

void Slider::SetValue(float value, bool notify) {
    float constrained = Constrain(value);
    // Comparing after the clamp keeps a drag past the track's end from reporting the same value
    // repeatedly.
    if (constrained == value_)
        return;
    value_ = constrained;
    if (!notify)
        return;
    // The copy keeps the callable alive if the handler replaces onValueChanged while it runs.
    if (std::function<void(float)> handler = onValueChanged)
        handler(constrained);
}

float Slider::normalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::SetNormalizedValue(float t, bool notify) {
    SetValue(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_), notify);
}

float Slider::ValueAt(float x) const {
    float t = rect_.width > 0 ? std::clamp((x - rect_.x) / rect_.width, 0.0f, 1.0f) : 0.0f;
    return Constrain(min_ + t * (max_ - min_));
}

bool Slider::OnPointerDown(float x, float) {
    // Set before the handler, which therefore sees isDragging() as true and runs before the press
    // changes the value.
    dragging_ = true;
    if (std::function<void()> handler = onPointerDown)
        handler();
    SetValue(ValueAt(x));
    return true;
}

void Slider::OnPointerDrag(float x, float) {
    if (dragging_)
        SetValue(ValueAt(x));
}

void Slider::OnPointerUp(float, float, bool) {
    if (!dragging_)
        return;
    // Cleared first, so onPointerUp runs once per press, wherever the release lands.
    dragging_ = false;
    if (std::function<void()> handler = onPointerUp)
        handler();
}

std::string Slider::valueText() const {
    return FormatNumber(value_);
}

bool Slider::SetValueFromText(const std::string& text) {
    float parsed = 0;
    if (!ParseNumber(text, parsed))
        return false;
    SetValue(parsed);
    return true;
}

void Slider::DrawSelf(ImDrawList* drawList) {
    if (!drawList)
        return;
    const float trackHeight = std::max(2.0f, rect_.height * 0.2f);
    const ScreenRect track{rect_.x, rect_.centerY() - trackHeight * 0.5f, rect_.width, trackHeight};
    const float dim = interactable ? 1.0f : 0.5f;
    FillRect(drawList, track, trackColour * Color{1, 1, 1, dim}, trackHeight * 0.5f);
    const float handleX = rect_.x + normalizedValue() * rect_.width;
    FillRect(drawList, {track.x, track.y, handleX - track.x, track.height},
             fillColour * Color{1, 1, 1, dim}, trackHeight * 0.5f);
    // A mark is at least two pixels wide, so a one-frame stretch of a long
    // video still shows; it stands a little above and below the track.
    const float span = max_ - min_;
    for (const auto& [from, to] : marks) {
        // An empty range has no span to divide by; the handle below is still drawn.
        if (!(span > 0))
            break;
        const float x0 = rect_.x + std::clamp((from - min_) / span, 0.0f, 1.0f) * rect_.width;
        const float x1 = rect_.x + std::clamp((to - min_) / span, 0.0f, 1.0f) * rect_.width;
        FillRect(drawList,
                 {x0, track.y - trackHeight * 0.5f, std::max(2.0f, x1 - x0), trackHeight * 2},
                 markColour * Color{1, 1, 1, dim}, 0);
    }
    float radius = rect_.height * 0.35f;
    if (dragging_ || IsHovered(this))
        radius = rect_.height * 0.42f;
    drawList->AddCircleFilled(ImVec2(handleX, rect_.centerY()), radius,
                              ToDrawColor(handleColour * Color{1, 1, 1, dim}));
}

}  // namespace platform::ui
