/*
 * Scrolls a content widget inside a viewport by keeping a pixel offset and laying the content out
 * shifted by it. Wheel, drags and the scroll setters all end in SetOffsetRaw, which clamps, lays
 * out again and reports the change. Layout also clamps, since the viewport or content size may
 * have changed. Before the first layout there is no viewport size, so offsets are merely kept at 0
 * or above.
 */
#include "platform/ui/scroll_view.h"

#include <imgui.h>

#include <algorithm>

namespace platform::ui {

ScrollView::ScrollView(std::string name) : Widget(name) {
    content_ = &Add<Widget>(name + "_Content");
}

Vec2 ScrollView::EffectiveContentSize() const {
    return {contentSize.x > 0 ? contentSize.x : rect_.width,
            contentSize.y > 0 ? contentSize.y : rect_.height};
}

Vec2 ScrollView::maxOffset() const {
    if (!laidOut_)
        return {0, 0};
    Vec2 size = EffectiveContentSize();
    // Content 1000 high in a viewport 400 high can scroll 600; an axis that is switched off cannot
    // scroll.
    return {horizontal ? std::max(0.0f, size.x - rect_.width) : 0.0f,
            vertical ? std::max(0.0f, size.y - rect_.height) : 0.0f};
}

void ScrollView::Clamp() {
    Vec2 max = maxOffset();
    offset_.x = laidOut_ ? std::clamp(offset_.x, 0.0f, max.x) : std::max(0.0f, offset_.x);
    offset_.y = laidOut_ ? std::clamp(offset_.y, 0.0f, max.y) : std::max(0.0f, offset_.y);
}

void ScrollView::SetOffsetRaw(Vec2 offset) {
    const Vec2 before = offset_;
    offset_ = offset;
    Clamp();
    // Compared after clamping, so pushing against an end causes neither a layout nor a callback.
    if (offset_.x == before.x && offset_.y == before.y)
        return;
    // Comes before the handler so that it sees current rectangles.
    Relayout();
    if (auto handler = onValueChanged)
        handler(normalizedPosition());
}

void ScrollView::SetContentOffset(Vec2 offset) {
    SetOffsetRaw(offset);
}

Vec2 ScrollView::normalizedPosition() const {
    Vec2 max = maxOffset();
    // Pixels run downwards while the normalized y runs upwards: offset 150 of 600 gives 0.75. An
    // axis that cannot scroll reports the top or left end.
    return {max.x > 0 ? offset_.x / max.x : 0.0f, max.y > 0 ? 1.0f - offset_.y / max.y : 1.0f};
}

// Before the first layout maxOffset is 0, so any position given then becomes offset 0.
void ScrollView::SetNormalizedPosition(Vec2 position) {
    Vec2 max = maxOffset();
    SetOffsetRaw({std::clamp(position.x, 0.0f, 1.0f) * max.x,
                  (1.0f - std::clamp(position.y, 0.0f, 1.0f)) * max.y});
}

void ScrollView::ScrollTo(const ScreenRect& target) {
    Vec2 offset = offset_;
    // Scroll along each axis only as far as needed; the top-left side wins when
    // the rectangle does not fit.
    if (horizontal) {
        if (target.x + target.width > rect_.x + rect_.width)
            offset.x += target.x + target.width - (rect_.x + rect_.width);
        if (target.x - (offset.x - offset_.x) < rect_.x)
            offset.x = offset_.x + target.x - rect_.x;
    }
    if (vertical) {
        // In a viewport from 0 to 400, a target at 380 with height 60 ends at 440, so the offset
        // grows by 40.
        if (target.y + target.height > rect_.y + rect_.height)
            offset.y += target.y + target.height - (rect_.y + rect_.height);
        // Tests the top as it would be after the step above. A target at 100 with height 500 would
        // move up by 200 and lose its top, so the offset grows by 100 instead.
        if (target.y - (offset.y - offset_.y) < rect_.y)
            offset.y = offset_.y + target.y - rect_.y;
    }
    SetOffsetRaw(offset);
}

void ScrollView::Relayout() {
    if (laidOut_)
        Layout(parentRect_);
}

// The order matters. The viewport is placed and laidOut_ set first, so that Clamp applies the
// upper bound; PrepareContent may change contentSize, so it precedes Clamp; ArrangeContent needs
// the final offset; and children come last, to pick up the anchors it set.
void ScrollView::Layout(const ScreenRect& parentRect) {
    PlaceIn(parentRect);
    parentRect_ = parentRect;
    laidOut_ = true;
    PrepareContent();
    Clamp();
    ArrangeContent();
    const Vec2 size = EffectiveContentSize();
    const ScreenRect contentArea{rect_.x - offset_.x, rect_.y - offset_.y, size.x, size.y};
    // Only the content is shifted; other direct children are laid out in the viewport and stay
    // put.
    for (const auto& child : children())
        child->Layout(child.get() == content_ ? contentArea : rect_);
}

void ScrollView::Draw(ImDrawList* drawList) {
    if (!active())
        return;
    FillRect(drawList, rect_, background);
    DrawSelf(drawList);
    if (drawList) {
        // The last argument intersects with the clip already in force, so a nested view cannot
        // draw outside its outer one.
        drawList->PushClipRect({rect_.x, rect_.y}, {rect_.x + rect_.width, rect_.y + rect_.height},
                               true);
        content_->Draw(drawList);
        const Vec2 size = EffectiveContentSize();
        if (showScrollbar && vertical && size.y > rect_.height && rect_.height > 0) {
            // The bar's share of the track is the viewport's share of the content: 400 of 1000
            // gives 160 pixels, with a minimum of 16. Its travel is then the remaining 240, so
            // halfway down it sits at 120.
            const float barHeight = std::max(rect_.height * rect_.height / size.y, 16.0f);
            const float barY =
                rect_.y + (rect_.height - barHeight) * (1.0f - normalizedPosition().y);
            FillRect(drawList, {rect_.x + rect_.width - 6, barY, 4, barHeight}, {1, 1, 1, 0.3f}, 2);
        }
        if (showScrollbar && horizontal && size.x > rect_.width && rect_.width > 0) {
            const float barWidth = std::max(rect_.width * rect_.width / size.x, 16.0f);
            const float barX = rect_.x + (rect_.width - barWidth) * normalizedPosition().x;
            FillRect(drawList, {barX, rect_.y + rect_.height - 6, barWidth, 4}, {1, 1, 1, 0.3f}, 2);
        }
        drawList->PopClipRect();
    }
    // Other children are drawn after the content and outside its clip, so they lie on top.
    for (const auto& child : children()) {
        if (child.get() != content_)
            child->Draw(drawList);
    }
}

Widget* ScrollView::HitTest(float x, float y) {
    // The content can reach beyond the viewport, so points outside are refused before its widgets
    // are asked.
    if (!active() || !rect_.Contains(x, y))
        return nullptr;
    return Widget::HitTest(x, y);
}

bool ScrollView::OnPointerDown(float x, float y) {
    dragging_ = true;
    dragStart_ = {x, y};
    // Drags are measured from this start rather than step by step, so movement past an end is not
    // lost: when the pointer returns, the content is under it again.
    offsetAtDragStart_ = offset_;
    return true;
}

void ScrollView::OnPointerDrag(float x, float y) {
    if (!dragging_)
        return;
    // The content follows the pointer.
    SetOffsetRaw(
        {offsetAtDragStart_.x - (x - dragStart_.x), offsetAtDragStart_.y - (y - dragStart_.y)});
}

void ScrollView::OnPointerUp(float, float, bool) {
    dragging_ = false;
}

void ScrollView::OnScroll(float notches) {
    // Wheel away from the user shows what is above.
    if (vertical) {
        // With the default sensitivity, two notches away from the user lower the offset by 120.
        // The wheel moves x only when vertical scrolling is off.
        SetOffsetRaw({offset_.x, offset_.y - notches * scrollSensitivity});
    } else if (horizontal) {
        SetOffsetRaw({offset_.x - notches * scrollSensitivity, offset_.y});
    }
}

}  // namespace platform::ui
