#pragma once
// The immediate-mode GUI pass: the calls screens make from OnGUI to draw and
// handle controls there and then, every frame, in screen pixels with the
// origin at the top-left corner and y down. It runs over Dear ImGui, which
// places things in the same pixels, so a rectangle here is exactly where the
// control is drawn and where it takes the pointer.
//
// Controls outside any window sit behind all windows, in call order. A window
// (GUI::Window) is an ImGui window at a fixed rectangle; controls drawn by its
// function are placed relative to its top-left corner. A scroll view shows a
// part of a larger content rectangle; controls inside it use content
// coordinates, and the caller owns the scroll position: it passes it in every
// frame and keeps what comes back, which includes the user's scrolling.
//
// Every control given a name is recorded for the frame (screen rectangle,
// kind, text), so scripts and tests can find, read and click immediate-mode
// controls as they do retained widgets.
//
// The engine calls BeginFrame after ImGui::NewFrame() and EndFrame before
// ImGui::Render(). Everything works without a renderer too (the headless twin).
//
// Requires: Dear ImGui 1.86 exactly, with its internal header imgui_internal.h
// (ImGuiWindow, ImRect, ItemAdd, ButtonBehavior, SetScrollX/Y, ClearActiveID,
// GImGui and the window's scroll fields), whose names change between
// releases; imgui_pass_parts.h refuses to compile against another version.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/input.h"
#include "platform/gui/text_anchor.h"
#include "platform/gui/texture.h"

namespace platform {

// A rectangle in screen pixels (or window or content pixels inside a window
// or scroll view), top-left origin, y down.
struct GUIRect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < xMax() && py < yMax();
    }
};

struct GUIColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// How one kind of control looks. The background fills the rectangle, the
// border is drawn inside it, and text or pictures go inside the padding
// (measured from the rectangle's edge, so make it at least the border).
struct GUIStyle {
    float fontSize = 16;  // line height in pixels (see fonts.h)
    float boxBorder = 0;  // border width in pixels, inside the rectangle
    float padding = 4;
    GUIColor textColor{0.9f, 0.9f, 0.9f, 1};
    GUIColor background{0, 0, 0, 0};
    // Buttons under the pointer and held down; transparent means the background.
    GUIColor hoverBackground{0, 0, 0, 0};
    GUIColor activeBackground{0, 0, 0, 0};
    GUIColor borderColor{0.5f, 0.5f, 0.5f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;  // break lines at words to fit the width inside the padding
    bool clipText = true;   // cut text at the rectangle

    // The size of a rectangle that holds `text` on unwrapped lines, padding included.
    Vec2 CalcSize(const std::string& text) const;
    // The height of a rectangle `width` wide that holds `text` with this style's wrapping.
    float CalcHeight(const std::string& text, float width) const;
};

// The styles of every kind of control, with workable defaults.
struct GUISkin {
    GUIStyle label;
    GUIStyle button;
    GUIStyle textField;
    GUIStyle box;
    GUIStyle window;
    GUIStyle scrollView;  // the background behind a scroll view's content
    GUIStyle tooltip;     // the tip shown by a control the pointer rests on
    float verticalScrollbarWidth = 12;
    float horizontalScrollbarWidth = 12;

    GUISkin();
};

enum class GUIControlKind { Window, Label, Box, Button, TextField, ScrollView, Tooltip };

// One control drawn this frame, for scripts and tests.
struct GUIControlRecord {
    std::string name;  // empty for windows
    GUIControlKind kind = GUIControlKind::Label;
    GUIRect rect;          // screen pixels, top-left origin
    GUIRect visibleRect;   // the part not cut off by enclosing windows, scroll views or the screen
    bool visible = false;  // visibleRect is not empty
    // The text shown: a text field's after this frame's editing, a window's
    // title; empty for scroll views, whose value is `scroll`.
    std::string value;
    Vec2 scroll;        // scroll views: the scroll position shown this frame
    int windowId = -1;  // the enclosing window's id (a window's own), -1 outside windows
};

namespace GUI {

// The global skin, which screens may change.
GUISkin& skin();
// The skin controls use when no style is given: inside a window's function
// the skin passed to Window, elsewhere the global skin.
const GUISkin& currentSkin();

// Frame bracket, called by the engine: BeginFrame right after
// ImGui::NewFrame() (clears the control records), EndFrame before
// ImGui::Render() (closes anything left open, settles window order).
void BeginFrame();
void EndFrame();

// A window at `rect` (screen pixels) drawn with `windowSkin.window`, the title
// at its top. `draw(id)` is called at once to draw the contents, with
// coordinates relative to the window's top-left corner and `windowSkin` as
// the current skin. Windows are drawn over the controls outside windows; the
// id keeps a window's identity (and order) from frame to frame. Returns the rect.
GUIRect Window(int id, const GUIRect& rect, const std::function<void(int id)>& draw,
               const std::string& title = "", const GUISkin& windowSkin = currentSkin());
// Puts that window on top of (or behind) the other windows, from this frame on.
void BringWindowToFront(int id);
void BringWindowToBack(int id);
// Gives that window the keyboard (and puts it on top).
void FocusWindow(int id);

void Label(const GUIRect& rect, const std::string& text,
           const GUIStyle& style = currentSkin().label, const std::string& name = "");
// A bordered rectangle with an optional title (placed by the style's alignment).
void Box(const GUIRect& rect, const std::string& text = "",
         const GUIStyle& style = currentSkin().box, const std::string& name = "");

// True on the frame the button is released after being pressed, with both the
// press and the release inside it (once per click).
bool Button(const GUIRect& rect, const std::string& text,
            const GUIStyle& style = currentSkin().button, const std::string& name = "");
// A picture button: `image` (an ImGui texture id) of `imageSize` pixels, scaled
// to fit inside the padding keeping its aspect ratio, centred. A null image
// draws the button's background only. A `tooltip` shows once the pointer has
// rested on the button for kTooltipDelay (see HoverTooltip).
bool Button(const GUIRect& rect, void* image, Vec2 imageSize,
            const GUIStyle& style = currentSkin().button, const std::string& name = "",
            const std::string& tooltip = "");
// The same with a texture (drawn the way the engine draws quads).
inline bool Button(const GUIRect& rect, Texture2D* image,
                   const GUIStyle& style = currentSkin().button, const std::string& name = "",
                   const std::string& tooltip = "") {
    const Vec2 size =
        image ? Vec2{static_cast<float>(image->width()), static_cast<float>(image->height())}
              : Vec2{};
    return Button(rect, image ? image->handle() : nullptr, size, style, name, tooltip);
}

// How long (engine time) the pointer rests on a control before its tooltip shows.
constexpr float kTooltipDelay = 0.5f;
// Tells the pass that the pointer rests on the control `key` (any identity
// stable from frame to frame) at `rect` (screen pixels) whose tip is `text`.
// Once that has gone on for kTooltipDelay without a press, the tip shows
// under the pointer, over everything, drawn with the global skin's tooltip
// style, and the frame's controls list it as kind Tooltip named "tooltip".
// A frame without the call hides it and starts the time again.
void HoverTooltip(const void* key, const std::string& text, const GUIRect& rect);

// A single-line text field; returns the text after this frame's editing.
// While the field has the keyboard it keeps its own copy of the text, so a
// caller's change shows once the field lets go. It has a caret and a
// selection: Left/Right, Home/End (with Shift to select), Backspace, Delete
// and Ctrl+A, held keys repeating. The text is always left
// aligned and vertically centred; the field is at least the font size high.
std::string TextField(const GUIRect& rect, const std::string& text,
                      const GUIStyle& style = currentSkin().textField,
                      const std::string& name = "");
// The next drawing of the text field `name` returns `text`, as if the user had
// typed it there (scripts and tests; the field gives up the keyboard).
void SetTextFieldText(const std::string& name, const std::string& text);
// The next drawing of the text field `name` takes the keyboard with all its
// text selected (a box asking for a line of text calls it when it shows).
void FocusTextField(const std::string& name);

// Opens a scroll view showing `position` (in the enclosing coordinates) onto
// the content rectangle `viewRect`; content coordinate (viewRect.x,
// viewRect.y) is at the view's top-left corner when not scrolled. Returns the
// scroll position to draw with this frame: `scrollPosition`, clamped, when
// the caller changed it since the last frame (or the view is new), else the
// last position moved by the user's wheel, scroll bar drag or pointer drag
// and by ScrollTo. Controls until EndScrollView use content coordinates.
// Scroll bars appear when the content is larger than the view, or always when asked.
Vec2 BeginScrollView(const GUIRect& position, Vec2 scrollPosition, const GUIRect& viewRect,
                     bool alwaysShowHorizontal = false, bool alwaysShowVertical = false,
                     const std::string& name = "");
void EndScrollView();
// Scrolls the enclosing scroll views, from the innermost out, the least that
// brings `contentRect` (in the innermost view's content coordinates) into
// view; the new position comes back from the next frame's BeginScrollView.
// False outside scroll views or when nothing had to move.
bool ScrollTo(const GUIRect& contentRect);

// The named controls and the windows drawn this frame, in call order. After
// the frame it holds the whole frame until the next BeginFrame.
const std::vector<GUIControlRecord>& ControlsThisFrame();
// The first control of that name drawn this frame, or null.
const GUIControlRecord* FindControl(const std::string& name);

// Whether the pointer is over an immediate-mode window or control that takes
// it (or one of them holds it), so other UI should leave the pointer alone.
bool WantsPointer();

}  // namespace GUI
}  // namespace platform
