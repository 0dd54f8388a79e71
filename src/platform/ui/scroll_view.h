#pragma once
// A ScrollView is a viewport onto a larger content widget: the content is
// laid out at contentSize and shifted by the content offset, and only what
// falls inside the viewport is drawn or can be pressed. The wheel and drags
// scroll it (a drag that starts on a button inside also scrolls once it moves
// a few pixels); ScrollTo brings a rectangle into view.
//
// Offsets are in pixels, x to the right and y downwards from the content's
// top-left corner. normalizedPosition follows the phone's convention: x 0 at
// the left, y 1 at the top and 0 at the bottom.
#include <functional>

#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class ScrollView : public Widget {
  public:
    explicit ScrollView(std::string name);

    // The scrolled widget, named "<name>_Content"; add the scrolled widgets to it.
    Widget& content() { return *content_; }
    const Widget& content() const { return *content_; }

    bool vertical = true;
    bool horizontal = false;
    // The content's size in pixels; 0 on an axis means the viewport's size there.
    Vec2 contentSize{0, 0};
    // Pixels per wheel notch.
    float scrollSensitivity = 60;
    Color background{0, 0, 0, 0};
    bool showScrollbar = true;

    // Called with normalizedPosition whenever the offset changes.
    std::function<void(Vec2)> onValueChanged;

    Vec2 contentOffset() const { return offset_; }
    // Moves the content (clamped to what can scroll) and lays the view out
    // again, so rectangles are current at once. Before the first layout only
    // the lower bound 0 applies.
    void SetContentOffset(Vec2 offset);
    // The largest offset on each axis (after the last layout).
    Vec2 maxOffset() const;
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    // Scrolls the least that puts `rect` (screen pixels, from the last layout)
    // inside the viewport; a rectangle larger than the viewport shows its top-left part.
    void ScrollTo(const ScreenRect& rect);
    void ScrollTo(const Widget& descendant) { ScrollTo(descendant.screenRect()); }
    // The content's rectangle on screen as of the last layout.
    const ScreenRect& contentRect() const { return content_->screenRect(); }

    void Layout(const ScreenRect& parentRect) override;
    void Draw(ImDrawList* drawList) override;
    // Nothing outside the viewport can be hit.
    Widget* HitTest(float x, float y) override;

    bool acceptsPointer() const override { return true; }
    bool passesDragToScroll() const override { return false; }
    bool acceptsScroll() const override { return true; }
    bool OnPointerDown(float x, float y) override;
    void OnPointerDrag(float x, float y) override;
    void OnPointerUp(float x, float y, bool inside) override;
    void OnScroll(float notches) override;

  protected:
    // Hooks for views that build their content from the viewport (lists):
    // before the offset is clamped, and after, with the final offset.
    virtual void PrepareContent() {}
    virtual void ArrangeContent() {}
    // Lays out again in the last parent rectangle, when there was a layout.
    void Relayout();
    bool laidOut() const { return laidOut_; }
    // The content's size as laid out (contentSize with the viewport filled in).
    Vec2 EffectiveContentSize() const;

  private:
    void Clamp();
    void SetOffsetRaw(Vec2 offset);

    Widget* content_;
    Vec2 offset_{0, 0};
    ScreenRect parentRect_;
    bool laidOut_ = false;
    bool dragging_ = false;
    Vec2 dragStart_;
    Vec2 offsetAtDragStart_;
};

}  // namespace platform::ui
