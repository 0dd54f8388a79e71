#include "platform/ui/ui_system.h"

#include <imgui.h>

#include <cmath>

#include "platform/engine/input.h"
#include "platform/engine/scene.h"
#include "platform/gui/imgui_pass.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/widget.h"

namespace platform::ui {
namespace {

// How far (pixels) a press may move before a drag that started on a button
// becomes a scroll of the scroll view around it.
constexpr float kDragThreshold = 10.0f;

struct UiState {
    Widget* captured = nullptr;
    bool capturedByPopup = false;
    Vec2 pressPosition;
    Widget* hovered = nullptr;
    Widget* focused = nullptr;
    Widget* popup = nullptr;
    Vec2 pointer;
    bool trackingTouch = false;
    long fingerId = 0;
};

UiState& State() {
    static UiState state;
    return state;
}

// This frame's pointer, in top-left screen pixels.
struct PointerFrame {
    bool present = false;  // a position is known
    Vec2 position;
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool canceled = false;  // the touch was lost
};

Vec2 ToScreen(Vec2 p, float screenHeight) {
    return {p.x, screenHeight - p.y};
}

// Touches come first: the first finger down is followed until it lifts and
// the mouse is ignored meanwhile.
PointerFrame ReadPointer(float screenHeight) {
    UiState& s = State();
    PointerFrame frame;
    const int touches = Input::touchCount();
    if (s.trackingTouch) {
        for (int i = 0; i < touches; ++i) {
            const Touch& t = Input::GetTouch(i);
            if (t.fingerId != s.fingerId)
                continue;
            frame.present = true;
            frame.position = ToScreen(t.position, screenHeight);
            frame.released = t.phase == TouchPhase::Ended;
            frame.canceled = t.phase == TouchPhase::Canceled;
            if (frame.released || frame.canceled)
                s.trackingTouch = false;
            return frame;
        }
        // The finger vanished without ending: treat it as canceled.
        s.trackingTouch = false;
        frame.present = true;
        frame.position = s.pointer;
        frame.canceled = true;
        return frame;
    }
    for (int i = 0; i < touches; ++i) {
        const Touch& t = Input::GetTouch(i);
        if (t.phase != TouchPhase::Began)
            continue;
        s.trackingTouch = true;
        s.fingerId = t.fingerId;
        frame.present = true;
        frame.position = ToScreen(t.position, screenHeight);
        frame.pressed = true;
        return frame;
    }
    if (touches > 0)
        return frame;  // fingers we do not follow
    const InputState& now = Input::current();
    frame.present = now.mouseInside || Input::GetMouseButton(0) || Input::GetMouseButtonUp(0);
    frame.position = ToScreen(now.mousePosition, screenHeight);
    frame.pressed = Input::GetMouseButtonDown(0);
    frame.released = Input::GetMouseButtonUp(0);
    return frame;
}

// The widget a press at (x, y) reaches: canvases from the top one down.
Widget* TopHit(Scene& scene, float x, float y) {
    const auto& canvases = scene.canvases();
    for (size_t i = canvases.size(); i-- > 0;) {
        if (Widget* hit = canvases[i]->HitTest(x, y))
            return hit;
    }
    return nullptr;
}

// The deepest active widget under the point that takes the wheel.
Widget* ScrollTarget(Widget& widget, float x, float y) {
    if (!widget.active())
        return nullptr;
    const bool inside = widget.screenRect().Contains(x, y);
    // A scroll view's content outside its viewport is out of reach.
    if (!inside && dynamic_cast<ScrollView*>(&widget))
        return nullptr;
    const auto& children = widget.children();
    for (size_t i = children.size(); i-- > 0;) {
        if (Widget* target = ScrollTarget(*children[i], x, y))
            return target;
    }
    return inside && widget.acceptsScroll() && widget.interactable ? &widget : nullptr;
}

Widget* TopScrollTarget(Scene& scene, float x, float y) {
    const auto& canvases = scene.canvases();
    for (size_t i = canvases.size(); i-- > 0;) {
        if (Widget* target = ScrollTarget(*canvases[i], x, y))
            return target;
    }
    return nullptr;
}

// The nearest scroll view around `widget` that scrolls along a drag of (dx, dy).
ScrollView* ScrollerFor(Widget* widget, float dx, float dy) {
    for (Widget* w = widget->parent(); w; w = w->parent()) {
        auto* view = dynamic_cast<ScrollView*>(w);
        if (!view || !view->interactable)
            continue;
        if ((view->vertical && std::fabs(dy) > kDragThreshold) ||
            (view->horizontal && std::fabs(dx) > kDragThreshold)) {
            return view;
        }
    }
    return nullptr;
}

void Release(Scene& scene, const PointerFrame& frame) {
    UiState& s = State();
    Widget* widget = s.captured;
    bool inside = false;
    if (!frame.canceled && widget->activeInHierarchy()) {
        inside = s.capturedByPopup ? widget->PopupContains(frame.position.x, frame.position.y)
                                   : TopHit(scene, frame.position.x, frame.position.y) == widget;
    }
    s.captured = nullptr;
    s.capturedByPopup = false;
    widget->OnPointerUp(frame.position.x, frame.position.y, inside);
}

void Drag(const PointerFrame& frame) {
    UiState& s = State();
    Widget* widget = s.captured;
    const float dx = frame.position.x - s.pressPosition.x;
    const float dy = frame.position.y - s.pressPosition.y;
    if (!s.capturedByPopup && widget->passesDragToScroll()) {
        if (ScrollView* view = ScrollerFor(widget, dx, dy)) {
            // The press becomes a scroll: the widget sees it canceled.
            s.captured = view;
            widget->OnPointerUp(frame.position.x, frame.position.y, false);
            if (s.captured != view)
                return;  // the handler changed the tree
            if (!view->OnPointerDown(s.pressPosition.x, s.pressPosition.y)) {
                s.captured = nullptr;
                return;
            }
            widget = view;
        }
    }
    widget->OnPointerDrag(frame.position.x, frame.position.y);
}

void Press(Scene& scene, const PointerFrame& frame) {
    UiState& s = State();
    const float x = frame.position.x;
    const float y = frame.position.y;
    if (Widget* popup = s.popup) {
        if (popup->activeInHierarchy() && popup->PopupContains(x, y)) {
            s.captured = popup;
            s.capturedByPopup = true;
            s.pressPosition = frame.position;
            if (!popup->OnPointerDown(x, y) && s.captured == popup)
                s.captured = nullptr;
            return;
        }
        // A press outside the open popup only closes it.
        ClosePopup(popup);
        return;
    }
    Widget* hit = TopHit(scene, x, y);
    SetFocus(hit && hit->acceptsFocus() ? hit : nullptr);
    if (!hit || hit != TopHit(scene, x, y))
        return;  // focus handlers may change the tree
    s.captured = hit;
    s.capturedByPopup = false;
    s.pressPosition = frame.position;
    if (!hit->OnPointerDown(x, y) && s.captured == hit)
        s.captured = nullptr;
}

void RoutePointer(Scene& scene, float screenHeight, bool imguiHasMouse) {
    UiState& s = State();
    const PointerFrame frame = ReadPointer(screenHeight);
    if (frame.present)
        s.pointer = frame.position;

    // A captured pointer is followed to its release whatever is under it.
    if (s.captured && !s.captured->activeInHierarchy()) {
        Widget* widget = s.captured;
        s.captured = nullptr;
        s.capturedByPopup = false;
        widget->OnPointerUp(s.pointer.x, s.pointer.y, false);
    }
    if (s.captured) {
        if (frame.released || frame.canceled) {
            Release(scene, frame);
        } else if (frame.present) {
            Drag(frame);
        }
    } else if (frame.pressed && !imguiHasMouse) {
        Press(scene, frame);
    }

    s.hovered = nullptr;
    if (frame.present && !imguiHasMouse && !(frame.released || frame.canceled) &&
        Input::touchCount() == 0) {
        Widget* under = TopHit(scene, s.pointer.x, s.pointer.y);
        if (!s.captured || under == s.captured)
            s.hovered = under;
    }

    const float wheel = Input::current().wheel;
    if (wheel != 0 && !imguiHasMouse && Input::current().mouseInside) {
        if (s.popup && s.popup->PopupContains(s.pointer.x, s.pointer.y)) {
            s.popup->OnScroll(wheel);
        } else if (!s.popup) {
            if (Widget* target = TopScrollTarget(scene, s.pointer.x, s.pointer.y))
                target->OnScroll(wheel);
        }
    }
}

void RouteKeyboard(bool imguiHasKeyboard) {
    UiState& s = State();
    if (s.focused && !s.focused->activeInHierarchy())
        SetFocus(nullptr);
    if (s.focused && !imguiHasKeyboard)
        s.focused->UpdateFocused();
}

}  // namespace

void ProcessCanvases(Scene& scene, ImDrawList* drawList) {
    const ImGuiIO& io = ImGui::GetIO();
    const ScreenRect screen{0, 0, io.DisplaySize.x, io.DisplaySize.y};
    // Index loops throughout: handlers may add canvases.
    const auto& canvases = scene.canvases();
    for (size_t i = 0; i < canvases.size(); ++i) canvases[i]->Layout(screen);

    UiState& s = State();
    if (s.popup && !s.popup->activeInHierarchy())
        ClosePopup(s.popup);
    RoutePointer(scene, screen.height, io.WantCaptureMouse);
    RouteKeyboard(io.WantCaptureKeyboard);
    if (s.hovered) {
        if (const std::string tip = s.hovered->tooltipText(); !tip.empty()) {
            const ScreenRect& r = s.hovered->screenRect();
            GUI::HoverTooltip(s.hovered, tip, {r.x, r.y, r.width, r.height});
        }
    }

    // Handlers may have moved, shown or built widgets: lay out again before drawing.
    for (size_t i = 0; i < canvases.size(); ++i) canvases[i]->Layout(screen);
    if (!drawList)
        return;
    for (size_t i = 0; i < canvases.size(); ++i) canvases[i]->Draw(drawList);
    if (s.popup && s.popup->activeInHierarchy())
        s.popup->DrawPopup(drawList);
}

Widget* PointerCapture() {
    return State().captured;
}
Widget* HoveredWidget() {
    return State().hovered;
}
bool IsHovered(const Widget* widget) {
    return widget && State().hovered == widget;
}
Vec2 PointerPosition() {
    return State().pointer;
}

Widget* FocusedWidget() {
    return State().focused;
}

void SetFocus(Widget* widget) {
    UiState& s = State();
    if (s.focused == widget)
        return;
    Widget* old = s.focused;
    s.focused = widget;
    if (old)
        old->OnFocusChanged(false);
    // The old widget's handler may have moved the focus again.
    if (widget && s.focused == widget)
        widget->OnFocusChanged(true);
}

void OpenPopup(Widget* owner) {
    UiState& s = State();
    if (s.popup == owner)
        return;
    if (s.popup)
        ClosePopup(s.popup);
    s.popup = owner;
}

void ClosePopup(Widget* owner) {
    UiState& s = State();
    if (!owner || s.popup != owner)
        return;
    s.popup = nullptr;
    if (s.captured == owner && s.capturedByPopup) {
        s.captured = nullptr;
        s.capturedByPopup = false;
    }
    owner->OnPopupClosed();
}

Widget* OpenPopupOwner() {
    return State().popup;
}

void ResetUiState() {
    State() = UiState();
}

namespace detail {

void ForgetWidget(const Widget* widget) {
    UiState& s = State();
    if (s.captured == widget) {
        s.captured = nullptr;
        s.capturedByPopup = false;
    }
    if (s.hovered == widget)
        s.hovered = nullptr;
    if (s.focused == widget)
        s.focused = nullptr;
    if (s.popup == widget)
        s.popup = nullptr;
}

}  // namespace detail

}  // namespace platform::ui
