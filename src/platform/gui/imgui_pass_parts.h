#pragma once
// The shared state and helpers of the immediate-mode GUI pass
// (imgui_pass.h), for the files that make it up alone: imgui_pass.cpp
// (frames, windows and where controls go), imgui_text.cpp (text layout),
// imgui_controls.cpp (labels, buttons, text fields, tooltips) and
// imgui_scroll.cpp (scroll views and drag scrolling). Nothing else includes it.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "platform/gui/imgui_pass.h"

// The pass reaches into ImGui's internals (imgui_internal.h), which are not
// kept stable between releases.
static_assert(IMGUI_VERSION_NUM == 18600, "the GUI pass is written against Dear ImGui 1.86");

namespace platform::pass {

// Every ImGui window of the pass is a fixed, undecorated rectangle that draws
// its own background; scrolling only happens in scroll views.
inline constexpr ImGuiWindowFlags kWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
// Controls outside windows each get a window of their own ("island") exactly
// their size, so the pointer reaches them where they are and nowhere else.
// Islands stay behind the windows and are not raised when clicked.
inline constexpr ImGuiWindowFlags kIslandFlags =
    kWindowFlags | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;
inline constexpr float kDefaultFontSize = 16;

enum class ContainerKind { Window, Island, ScrollView };

// Where controls go: an open ImGui window and the screen position of the
// coordinate origin controls are placed from.
struct Container {
    ContainerKind kind = ContainerKind::Island;
    ImGuiWindow* window = nullptr;
    ImVec2 origin;
    int windowId = -1;
    const GUISkin* skin = nullptr;
    int unnamed = 0;                             // unnamed controls placed so far
    std::unordered_map<std::string, int> named;  // how often each name was placed
    ImGuiID viewId = 0;                          // scroll views: the key of their ViewState
    GUIRect viewRect;                            // scroll views: the content rectangle
    bool ownsIsland = false;                     // scroll views outside windows sit in an island
};

struct ViewState {
    Vec2 returned;  // what BeginScrollView returned last
    int seenFrame = -1;
};

enum class WindowRequest { Front, Back, Focus };

struct PassState {
    ImGuiContext* context = nullptr;
    bool inFrame = false;
    int frame = 0;
    std::vector<GUIControlRecord> records;
    std::vector<Container> stack;
    Container root;  // only its name counters are used
    std::vector<ImGuiWindow*> islands;
    std::vector<ImGuiID> buttons;  // this frame's buttons: a drag may take their press over
    std::unordered_map<ImGuiID, ViewState> views;
    std::vector<std::pair<int, WindowRequest>> windowRequests;
    // Pointer drag scrolling: the view the press landed in, and whether the
    // drag went far enough to scroll it.
    ImGuiID dragView = 0;
    int dragClaimFrame = -1;
    bool dragging = false;
    // The control the pointer rests on with a tooltip, and for how long.
    const void* tipKey = nullptr;
    float tipTime = 0;
    bool tipSeen = false;  // HoverTooltip was called this frame
    std::string tipText;
    GUIRect tipRect;
};

// Where one control goes this frame.
struct Placement {
    bool ok = false;
    ImGuiWindow* window = nullptr;
    ImDrawList* drawList = nullptr;
    ImRect screen;  // the control's rectangle on the screen
    ImGuiID id = 0;
    int windowId = -1;
    bool island = false;
};

using Line = std::pair<const char*, const char*>;

// The pass's state, and the skin controls use outside windows.
PassState& State();
GUISkin& GlobalSkin();

ImU32 ToU32(const GUIColor& c);
GUIRect ToGUIRect(const ImRect& r);
std::string WindowName(int id);
float FontSizeOf(const GUIStyle& style);
// GUI calls are only valid between BeginFrame and EndFrame of an ImGui frame;
// false (logged once) outside.
bool Ready();
// A stable identity for a control from its name (repeated names are told
// apart by their order) or, unnamed, from the order of unnamed controls.
std::string ControlKey(Container& c, const std::string& name);
void PushWindowVars();
void PopWindowVars();
// Opens a top-level ImGui window covering `rect` (whole pixels around it).
ImGuiWindow* BeginFixedWindow(const std::string& name, const GUIRect& rect, ImGuiWindowFlags flags);
// Places a control at `rect` in the current container's coordinates; outside
// windows this opens the control's island (closed by Unplace).
Placement Place(const GUIRect& rect, bool interactive, const std::string& name);
void Unplace(const Placement& p);
// Lists a placed control for scripts and tests (named controls only).
void Record(GUIControlKind kind, const std::string& name, const Placement& p,
            const std::string& text, Vec2 scroll = {});

void FillRect(ImDrawList* dl, const ImVec2& min, const ImVec2& max, const GUIColor& color);
// The background, then the border as four bands inside the rectangle, so a
// border of N pixels covers exactly N pixels.
void DrawFrame(ImDrawList* dl, const ImRect& r, const GUIStyle& style, const GUIColor& background);

// Splits `text` into the lines drawn: at line breaks, and where words no
// longer fit `wrapWidth` when it is positive. Blanks at a wrap are dropped.
std::vector<Line> LayoutLines(const ImFont* font, float size, const std::string& text,
                              float wrapWidth);
float LineWidth(const ImFont* font, float size, const Line& line);
// Draws `text` inside `r` less the padding, placed by the style's alignment.
void DrawText(ImDrawList* dl, const ImRect& r, const std::string& text, const GUIStyle& style);
// The tooltip under the pointer (without one, under the control at `rect`),
// kept inside the screen, over everything; listed as the control "tooltip".
void DrawTooltip(const std::string& text, const GUIRect& rect);

// Closes the innermost open container (a window, an island or a scroll view).
void CloseTop();
// Closes what a screen left open above `depth`, so ImGui's window stack stays whole.
void CloseAbove(size_t depth, const char* where);
// Scrolling by dragging the pointer across a view (the touch way): a press in
// the view that moves past the drag threshold scrolls it, even when it began
// on a button of the view (that button then does not fire).
void DragScroll(const Container& view);

}  // namespace platform::pass
