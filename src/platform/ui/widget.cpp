/*
 * Keeps a tree of widgets in which each parent owns its children and each child holds a plain
 * pointer back. Layout passes rectangles from parent to child and stores them in rect_, which
 * HitTest reads later, so layout has to come first. Draw and HitTest walk the children in opposite
 * orders, so that the widget drawn last is the first to be hit.
 */
#include "platform/ui/widget.h"

#include <algorithm>

#include "platform/ui/ui_system.h"

namespace platform::ui {

Widget::Widget(std::string name) : name_(std::move(name)) {}

Widget::~Widget() {
    // The children go first, so the UI system forgets every one of them.
    children_.clear();
    // Subclass parts are already destroyed here, so a virtual call on this widget would reach only
    // Widget's own version.
    detail::ForgetWidget(this);
}

bool Widget::activeInHierarchy() const {
    for (const Widget* w = this; w; w = w->parent_) {
        if (!w->active_)
            return false;
    }
    return true;
}

void Widget::AddChild(std::unique_ptr<Widget> child) {
    // `child` must not be null.
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::unique_ptr<Widget> Widget::RemoveChild(Widget* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::unique_ptr<Widget>& c) { return c.get() == child; });
    if (it == children_.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the widget.
    std::unique_ptr<Widget> removed = std::move(*it);
    children_.erase(it);
    removed->parent_ = nullptr;
    return removed;
}

void Widget::ClearChildren() {
    children_.clear();
}

Widget* Widget::Find(const std::string& name) {
    // Only the first part is split off: "a/b/c" finds "a", then searches for "b/c" below it.
    if (const size_t slash = name.find('/'); slash != std::string::npos) {
        Widget* outer = Find(name.substr(0, slash));
        if (!outer)
            return nullptr;
        // The rest names a descendant of `outer`, never `outer` itself.
        const std::string rest = name.substr(slash + 1);
        for (auto& child : outer->children_) {
            if (Widget* found = child->Find(rest))
                return found;
        }
        return nullptr;
    }
    if (name_ == name)
        return this;
    for (auto& child : children_) {
        if (Widget* found = child->Find(name))
            return found;
    }
    return nullptr;
}

void Widget::PlaceIn(const ScreenRect& parent) {
    // Anchors and offsets are y-up; the screen rectangle is y-down.
    float left = parent.x + parent.width * anchorMin.x + offsetMin.x;
    float right = parent.x + parent.width * anchorMax.x + offsetMax.x;
    // With a parent at y 0 and height 100, anchors 0 to 1, offsetMin.y 10 and offsetMax.y -20,
    // bottom is 90, top is 20 and the height is 70.
    float bottom = parent.y + parent.height * (1.0f - anchorMin.y) - offsetMin.y;
    float top = parent.y + parent.height * (1.0f - anchorMax.y) - offsetMax.y;
    rect_ = {left, top, right - left, bottom - top};
}

void Widget::Layout(const ScreenRect& parent) {
    PlaceIn(parent);
    // Hidden children are placed too.
    for (auto& child : children_) child->Layout(rect_);
}

void Widget::Draw(ImDrawList* drawList) {
    if (!active_)
        return;
    DrawSelf(drawList);
    for (auto& child : children_) child->Draw(drawList);
}

bool Widget::OnPointerDown(float, float) {
    return false;
}
void Widget::OnPointerDrag(float, float) {}
void Widget::OnPointerUp(float, float, bool) {}
void Widget::OnScroll(float) {}

Widget* Widget::HitTest(float x, float y) {
    if (!active_)
        return nullptr;
    // Children are tried before this widget's own checks, so one that reaches outside rect_ can
    // still be hit.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (Widget* hit = (*it)->HitTest(x, y))
            return hit;
    }
    if (acceptsPointer() && interactable && rect_.Contains(x, y))
        return this;
    return nullptr;
}

}  // namespace platform::ui
