#pragma once
// Runs the retained UI of a scene for one frame: lays out every canvas for the
// screen, routes this frame's pointer input (mouse or touches, unless an
// immediate-mode window has the mouse) to the widget under it, and draws the
// canvases in order into `drawList`.
//
// The UI system also keeps the state that lives between frames: which widget
// holds the pointer (a press captures it until the release), which one has the
// keyboard focus, and which one owns the open popup. Everything runs on the
// main thread; a destroyed widget is forgotten at once.
#include "platform/engine/input.h"

struct ImDrawList;

namespace platform {
class Scene;
}

namespace platform::ui {

class Widget;

// The screen is ImGui's display size (the engine sets it every frame), so
// this runs with or without a window. A null `drawList` lays out and routes
// input without drawing. Call inside an ImGui frame (after NewFrame).
void ProcessCanvases(Scene& scene, ImDrawList* drawList);

// The widget that holds the pointer since its press, or null.
Widget* PointerCapture();
// The widget under the mouse this frame (the one a press would reach), or null.
Widget* HoveredWidget();
bool IsHovered(const Widget* widget);
// The last pointer position in screen pixels, top-left origin.
Vec2 PointerPosition();

// Keyboard focus. Changing it calls OnFocusChanged(false) on the old widget,
// then OnFocusChanged(true) on the new one; null clears the focus.
Widget* FocusedWidget();
void SetFocus(Widget* widget);

// Makes `owner` the open popup, closing any other one first.
void OpenPopup(Widget* owner);
// Closes the popup when `owner` owns it (its OnPopupClosed runs).
void ClosePopup(Widget* owner);
Widget* OpenPopupOwner();

// Forgets capture, focus and popup without calling any widget (tests, scene switches).
void ResetUiState();

namespace detail {
// Called by ~Widget: drops every reference the UI system holds to `widget`.
void ForgetWidget(const Widget* widget);
}  // namespace detail

}  // namespace platform::ui
