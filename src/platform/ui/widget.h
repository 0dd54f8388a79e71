#pragma once
// The retained UI's base: a Widget is a named rectangle placed inside its
// parent by normalised anchors (0,0 = the parent's lower-left corner, 1,1 =
// its upper-right, as on the phone) plus pixel offsets, with children drawn
// on top of it. Every widget has a name so screens, scripts and tests find it.
// A hidden widget hides its children and takes no input.
//
// Beyond placement and drawing, the base class carries the hooks the UI
// system (ui_system.h) drives: pointer presses, drags and releases, the mouse
// wheel, keyboard focus, and popups (a dropdown's open list) drawn above every
// canvas.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input.h"

struct ImDrawList;

namespace platform::ui {

// A screen rectangle in pixels, top-left origin, y down (as ImGui draws).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    float centerX() const { return x + width * 0.5f; }
    float centerY() const { return y + height * 0.5f; }
};

class Widget {
  public:
    explicit Widget(std::string name);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    const std::string& name() const { return name_; }
    // Renames the widget (recycled list rows take the name of the item they show).
    void SetName(std::string name) { name_ = std::move(name); }

    // Placement in the parent: anchors y up, offsets in pixels (min = lower-left, max =
    // upper-right).
    Vec2 anchorMin{0, 0};
    Vec2 anchorMax{1, 1};
    Vec2 offsetMin{0, 0};
    Vec2 offsetMax{0, 0};

    bool active() const { return active_; }
    void SetActive(bool value) { active_ = value; }
    // Active, and every parent active too.
    bool activeInHierarchy() const;
    bool interactable = true;

    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }

    template <typename T, typename... Args>
    T& Add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *child;
        AddChild(std::move(child));
        return ref;
    }
    void AddChild(std::unique_ptr<Widget> child);
    // Takes `child` out of the children and hands it back; null when it is not a child.
    std::unique_ptr<Widget> RemoveChild(Widget* child);
    // Destroys every child.
    void ClearChildren();
    // This widget or the first descendant of that name, depth first. A name
    // with "/" is a path: "Row_3/main" is the first widget named "main" below
    // the first one named "Row_3" (each part found depth first below the one
    // before, at any depth).
    Widget* Find(const std::string& name);
    template <typename T>
    T* FindAs(const std::string& name) {
        return dynamic_cast<T*>(Find(name));
    }

    // The rectangle from the last layout.
    const ScreenRect& screenRect() const { return rect_; }
    // Places this widget in `parentRect` and lays out its children.
    virtual void Layout(const ScreenRect& parentRect);

    // Draws this widget, then its children.
    virtual void Draw(ImDrawList* drawList);
    // Pointer events in screen pixels (top-left origin). Return true to take the pointer.
    virtual bool OnPointerDown(float x, float y);
    virtual void OnPointerDrag(float x, float y);
    virtual void OnPointerUp(float x, float y, bool inside);
    virtual void OnScroll(float notches);

    // The value a script reads or sets: a text, a number, a choice index.
    virtual std::string valueText() const { return ""; }
    // False when this widget has no settable value or the text does not fit it.
    virtual bool SetValueFromText(const std::string& /*text*/) { return false; }

    // The tip shown when the pointer rests on this widget (GUI::HoverTooltip);
    // empty for none.
    virtual std::string tooltipText() const { return ""; }

    // The topmost active, interactable widget under the point that accepts
    // pointers, searching children first (they are drawn on top).
    virtual Widget* HitTest(float x, float y);
    // Whether this widget reacts to pointers at all (buttons, sliders, ...).
    virtual bool acceptsPointer() const { return false; }
    // Whether a drag that starts on this widget may turn into scrolling the
    // scroll view around it once it moves past a few pixels (true for buttons;
    // false for widgets that use the drag themselves, like sliders).
    virtual bool passesDragToScroll() const { return true; }
    // Whether the mouse wheel over this widget goes to its OnScroll.
    virtual bool acceptsScroll() const { return false; }

    // Keyboard focus: a press on a widget that accepts focus gives it the
    // focus; a press anywhere else takes it away. While focused, the UI system
    // calls UpdateFocused once a frame (it reads platform::Input's typed text and keys).
    virtual bool acceptsFocus() const { return false; }
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void UpdateFocused() {}

    // Popups: while this widget is the open popup's owner (ui::OpenPopup),
    // DrawPopup runs after every canvas is drawn, presses inside PopupContains
    // come to this widget first, and any other press closes the popup.
    virtual bool PopupContains(float /*x*/, float /*y*/) const { return false; }
    virtual void DrawPopup(ImDrawList* /*drawList*/) {}
    virtual void OnPopupClosed() {}

  protected:
    virtual void DrawSelf(ImDrawList* /*drawList*/) {}
    // Computes rect_ from the anchors and offsets in `parentRect`, without the children.
    void PlaceIn(const ScreenRect& parentRect);
    ScreenRect rect_;

  private:
    std::string name_;
    bool active_ = true;
    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
};

// The root of a tree of widgets; it covers the whole screen.
class Canvas : public Widget {
  public:
    explicit Canvas(std::string name) : Widget(std::move(name)) {}
};

}  // namespace platform::ui
