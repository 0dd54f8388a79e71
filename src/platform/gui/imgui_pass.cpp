#include "platform/gui/imgui_pass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "platform/gui/fonts.h"
#include "platform/services/log.h"

namespace platform {
namespace {

// Every ImGui window of the pass is a fixed, undecorated rectangle that draws
// its own background; scrolling only happens in scroll views.
constexpr ImGuiWindowFlags kWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
// Controls outside windows each get a window of their own ("island") exactly
// their size, so the pointer reaches them where they are and nowhere else.
// Islands stay behind the windows and are not raised when clicked.
constexpr ImGuiWindowFlags kIslandFlags =
    kWindowFlags | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;
constexpr float kDefaultFontSize = 16;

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

PassState& State() {
    static PassState state;
    return state;
}

GUISkin& GlobalSkin() {
    static GUISkin skin;
    return skin;
}

ImU32 ToU32(const GUIColor& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

GUIRect ToGUIRect(const ImRect& r) {
    return {r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight()};
}

std::string WindowName(int id) {
    return "##gui.window." + std::to_string(id);
}

float FontSizeOf(const GUIStyle& style) {
    return style.fontSize > 0 ? style.fontSize : kDefaultFontSize;
}

// GUI calls are only valid between BeginFrame and EndFrame of an ImGui frame.
bool Ready() {
    const PassState& s = State();
    if (s.inFrame && ImGui::GetCurrentContext() == s.context && GImGui->WithinFrameScope)
        return true;
    static bool warned = false;
    if (!warned) {
        LogError("immediate-mode GUI call outside GUI::BeginFrame / GUI::EndFrame; ignored");
        warned = true;
    }
    return false;
}

// A stable identity for a control from its name (repeated names are told
// apart by their order) or, unnamed, from the order of unnamed controls.
std::string ControlKey(Container& c, const std::string& name) {
    if (name.empty())
        return "#" + std::to_string(c.unnamed++);
    const int repeat = c.named[name]++;
    return repeat == 0 ? name : name + "#" + std::to_string(repeat);
}

void PushWindowVars() {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
}
void PopWindowVars() {
    ImGui::PopStyleVar(4);
}

// Opens a top-level ImGui window covering `rect` (whole pixels around it).
ImGuiWindow* BeginFixedWindow(const std::string& name, const GUIRect& rect,
                              ImGuiWindowFlags flags) {
    const float x0 = std::floor(rect.x), y0 = std::floor(rect.y);
    const float x1 = std::ceil(rect.x + std::max(rect.width, 0.0f));
    const float y1 = std::ceil(rect.y + std::max(rect.height, 0.0f));
    ImGui::SetNextWindowPos(ImVec2(x0, y0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)),
                             ImGuiCond_Always);
    PushWindowVars();
    ImGui::Begin(name.c_str(), nullptr, flags);
    PopWindowVars();
    return ImGui::GetCurrentWindowRead();
}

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

// Places a control at `rect` in the current container's coordinates; outside
// windows this opens the control's island (closed by Unplace).
Placement Place(const GUIRect& rect, bool interactive, const std::string& name) {
    Placement p;
    if (!Ready())
        return p;
    PassState& s = State();
    const bool atRoot = s.stack.empty();
    const std::string key = ControlKey(atRoot ? s.root : s.stack.back(), name);
    if (atRoot) {
        ImGuiWindow* window =
            BeginFixedWindow("##gui.root." + key, rect,
                             kIslandFlags | (interactive ? 0 : ImGuiWindowFlags_NoInputs));
        s.islands.push_back(window);
        Container island;
        island.kind = ContainerKind::Island;
        island.window = window;
        island.skin = &GlobalSkin();
        s.stack.push_back(std::move(island));
        p.island = true;
    }
    const Container& c = s.stack.back();
    p.ok = true;
    p.window = c.window;
    p.drawList = c.window->DrawList;
    const ImVec2 min(c.origin.x + rect.x, c.origin.y + rect.y);
    p.screen = ImRect(
        min, ImVec2(min.x + std::max(rect.width, 0.0f), min.y + std::max(rect.height, 0.0f)));
    p.id = ImGui::GetID(key.c_str());
    p.windowId = c.windowId;
    return p;
}

void Unplace(const Placement& p) {
    if (!p.island)
        return;
    ImGui::End();
    State().stack.pop_back();
}

void Record(GUIControlKind kind, const std::string& name, const Placement& p,
            const std::string& text, Vec2 scroll = {}) {
    if (!p.ok || name.empty())
        return;
    GUIControlRecord r;
    r.name = name;
    r.kind = kind;
    r.rect = ToGUIRect(p.screen);
    ImRect visible = p.screen;
    visible.ClipWithFull(p.window->ClipRect);
    r.visible = visible.GetWidth() > 0 && visible.GetHeight() > 0;
    r.visibleRect = r.visible ? ToGUIRect(visible) : GUIRect{r.rect.x, r.rect.y, 0, 0};
    r.value = text;
    r.scroll = scroll;
    r.windowId = p.windowId;
    State().records.push_back(std::move(r));
}

void FillRect(ImDrawList* dl, const ImVec2& min, const ImVec2& max, const GUIColor& color) {
    if (color.a > 0 && max.x > min.x && max.y > min.y)
        dl->AddRectFilled(min, max, ToU32(color));
}

// The background, then the border as four bands inside the rectangle, so a
// border of N pixels covers exactly N pixels.
void DrawFrame(ImDrawList* dl, const ImRect& r, const GUIStyle& style, const GUIColor& background) {
    FillRect(dl, r.Min, r.Max, background);
    const float b = std::min({style.boxBorder, r.GetWidth() * 0.5f, r.GetHeight() * 0.5f});
    if (b <= 0 || style.borderColor.a <= 0)
        return;
    FillRect(dl, r.Min, ImVec2(r.Max.x, r.Min.y + b), style.borderColor);
    FillRect(dl, ImVec2(r.Min.x, r.Max.y - b), r.Max, style.borderColor);
    FillRect(dl, ImVec2(r.Min.x, r.Min.y + b), ImVec2(r.Min.x + b, r.Max.y - b), style.borderColor);
    FillRect(dl, ImVec2(r.Max.x - b, r.Min.y + b), ImVec2(r.Max.x, r.Max.y - b), style.borderColor);
}

using Line = std::pair<const char*, const char*>;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits `text` into the lines drawn: at line breaks, and where words no
// longer fit `wrapWidth` when it is positive. Blanks at a wrap are dropped.
std::vector<Line> LayoutLines(const ImFont* font, float size, const std::string& text,
                              float wrapWidth) {
    std::vector<Line> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    const float scale = size / font->FontSize;
    while (true) {
        const char* lineEnd = std::find(s, end, '\n');
        if (wrapWidth > 0 && s != lineEnd) {
            const char* p = s;
            while (p < lineEnd) {
                const char* cut = font->CalcWordWrapPositionA(scale, p, lineEnd, wrapWidth);
                if (cut <= p) {
                    // Not even one character fits: take one anyway.
                    unsigned int c = 0;
                    cut = p + std::max(ImTextCharFromUtf8(&c, p, lineEnd), 1);
                }
                const char* shown = cut;
                while (shown > p && IsBlank(shown[-1])) --shown;
                lines.emplace_back(p, shown);
                p = cut;
                while (p < lineEnd && IsBlank(*p)) ++p;
            }
        } else {
            lines.emplace_back(s, lineEnd);
        }
        if (lineEnd == end)
            break;
        s = lineEnd + 1;
    }
    return lines;
}

float LineWidth(const ImFont* font, float size, const Line& line) {
    return font->CalcTextSizeA(size, FLT_MAX, 0, line.first, line.second).x;
}

// Draws `text` inside `r` less the padding, placed by the style's alignment.
void DrawText(ImDrawList* dl, const ImRect& r, const std::string& text, const GUIStyle& style) {
    if (text.empty() || style.textColor.a <= 0)
        return;
    float scale = 1;
    const ImFont* font = Fonts::ForSize(FontSizeOf(style), scale);
    if (!font)
        return;
    const float size = font->FontSize * scale;
    const ImRect inner(r.Min.x + style.padding, r.Min.y + style.padding, r.Max.x - style.padding,
                       r.Max.y - style.padding);
    const std::vector<Line> lines =
        LayoutLines(font, size, text, style.wordWrap ? inner.GetWidth() : 0);
    const int anchor = static_cast<int>(style.alignment);
    const int column = anchor % 3,
              row = anchor / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float blockHeight = size * static_cast<float>(lines.size());
    float y = inner.Min.y;
    // A text taller than the rectangle starts at its top, so its first line
    // (where a message begins) stays inside.
    const bool fits = blockHeight <= inner.GetHeight();
    if (row == 1 && fits)
        y = inner.Min.y + (inner.GetHeight() - blockHeight) * 0.5f;
    if (row == 2 && fits)
        y = inner.Max.y - blockHeight;
    if (style.clipText)
        dl->PushClipRect(r.Min, r.Max, true);
    const ImU32 color = ToU32(style.textColor);
    for (const Line& line : lines) {
        float x = inner.Min.x;
        if (column != 0) {
            const float width = LineWidth(font, size, line);
            x = column == 1 ? inner.Min.x + (inner.GetWidth() - width) * 0.5f : inner.Max.x - width;
        }
        // Whole pixels keep glyphs sharp.
        dl->AddText(font, size, ImVec2(std::floor(x + 0.5f), std::floor(y + 0.5f)), color,
                    line.first, line.second);
        y += size;
    }
    if (style.clipText)
        dl->PopClipRect();
}

// The tooltip under the pointer (without one, under the control at `rect`),
// kept inside the screen, over everything; listed as the control "tooltip".
void DrawTooltip(const std::string& text, const GUIRect& rect) {
    const GUIStyle& style = GlobalSkin().tooltip;
    const ImGuiIO& io = ImGui::GetIO();
    const Vec2 size = style.CalcSize(text);
    const ImVec2 pointer =
        ImGui::IsMousePosValid() ? io.MousePos : ImVec2(rect.center().x, rect.yMax());
    ImVec2 at(pointer.x, pointer.y + 1.2f * FontSizeOf(style));
    at.x = std::clamp(at.x, 0.0f, std::max(io.DisplaySize.x - size.x, 0.0f));
    if (at.y + size.y > io.DisplaySize.y)  // no room below: above the pointer
        at.y = std::max(pointer.y - 0.4f * FontSizeOf(style) - size.y, 0.0f);
    const ImRect r(at, ImVec2(at.x + size.x, at.y + size.y));
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    DrawFrame(dl, r, style, style.background);
    DrawText(dl, r, text, style);
    GUIControlRecord record;
    record.name = "tooltip";
    record.kind = GUIControlKind::Tooltip;
    record.rect = record.visibleRect = ToGUIRect(r);
    record.visible = true;
    record.value = text;
    State().records.push_back(std::move(record));
}

void CloseTop();

// Closes what a screen left open above `depth`, so ImGui's window stack stays whole.
void CloseAbove(size_t depth, const char* where) {
    PassState& s = State();
    if (s.stack.size() <= depth)
        return;
    LogError(std::string("a scroll view was left open ") + where + "; closing it");
    while (s.stack.size() > depth) CloseTop();
}

void SetScrollAxis(ImGuiWindow* window, int axis, float value) {
    if (axis == 0) {
        ImGui::SetScrollX(window, value);
    } else {
        ImGui::SetScrollY(window, value);
    }
}

// Scrolling by dragging the pointer across a view (the touch way): a press in
// the view that moves past the drag threshold scrolls it, even when it began
// on a button of the view (that button then does not fire).
void DragScroll(const Container& view) {
    PassState& s = State();
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = g.IO;
    ImGuiWindow* window = view.window;
    const bool scrollable = window->ScrollMax.x > 0 || window->ScrollMax.y > 0;
    if (io.MouseClicked[0] && s.dragClaimFrame != s.frame && scrollable) {
        // Inner views close first, so the innermost view under the press gets it.
        for (ImGuiWindow* w = g.HoveredWindow; w; w = w->ParentWindow) {
            if (w == window) {
                s.dragView = view.viewId;
                s.dragClaimFrame = s.frame;
                s.dragging = false;
                break;
            }
        }
    }
    if (s.dragView != view.viewId)
        return;
    if (!io.MouseDown[0]) {
        s.dragView = 0;
        s.dragging = false;
        return;
    }
    ImVec2 delta = io.MouseDelta;
    if (!s.dragging) {
        delta = ImVec2(io.MousePos.x - io.MouseClickedPos[0].x,
                       io.MousePos.y - io.MouseClickedPos[0].y);
        if (delta.x * delta.x + delta.y * delta.y < io.MouseDragThreshold * io.MouseDragThreshold)
            return;
        const bool buttonHeld =
            std::find(s.buttons.begin(), s.buttons.end(), g.ActiveId) != s.buttons.end();
        if (g.ActiveId != 0 && !buttonHeld) {
            s.dragView = 0;  // a scroll bar or a text field has the pointer
            return;
        }
        if (g.ActiveId != 0)
            ImGui::ClearActiveID();
        s.dragging = true;
    }
    SetScrollAxis(window, 0, window->Scroll.x - delta.x);
    SetScrollAxis(window, 1, window->Scroll.y - delta.y);
}

void CloseTop() {
    PassState& s = State();
    Container top = std::move(s.stack.back());
    s.stack.pop_back();
    if (top.kind == ContainerKind::ScrollView) {
        DragScroll(top);
        ImGui::EndChild();
        if (top.ownsIsland) {
            ImGui::End();
            s.stack.pop_back();
        }
    } else {
        ImGui::End();
    }
}

bool ButtonImpl(const GUIRect& rect, const std::string& text, void* image, Vec2 imageSize,
                const GUIStyle& style, const std::string& name, const std::string& tooltip) {
    const Placement p = Place(rect, true, name);
    if (!p.ok)
        return false;
    bool pressed = false, hovered = false, held = false;
    State().buttons.push_back(p.id);
    if (ImGui::ItemAdd(p.screen, p.id)) {
        pressed = ImGui::ButtonBehavior(p.screen, p.id, &hovered, &held);
        GUIColor background = style.background;
        if (held && hovered && style.activeBackground.a > 0) {
            background = style.activeBackground;
        } else if (hovered && style.hoverBackground.a > 0) {
            background = style.hoverBackground;
        }
        DrawFrame(p.drawList, p.screen, style, background);
        if (hovered && !tooltip.empty())
            GUI::HoverTooltip(reinterpret_cast<const void*>(static_cast<uintptr_t>(p.id)), tooltip,
                              ToGUIRect(p.screen));
        if (image && imageSize.x > 0 && imageSize.y > 0) {
            const ImRect inner(p.screen.Min.x + style.padding, p.screen.Min.y + style.padding,
                               p.screen.Max.x - style.padding, p.screen.Max.y - style.padding);
            const float fit =
                std::min(inner.GetWidth() / imageSize.x, inner.GetHeight() / imageSize.y);
            if (fit > 0) {
                const ImVec2 size(imageSize.x * fit, imageSize.y * fit);
                const ImVec2 min(inner.Min.x + (inner.GetWidth() - size.x) * 0.5f,
                                 inner.Min.y + (inner.GetHeight() - size.y) * 0.5f);
                p.drawList->AddImage(image, min, ImVec2(min.x + size.x, min.y + size.y));
            }
        } else {
            DrawText(p.drawList, p.screen, text, style);
        }
    }
    Record(GUIControlKind::Button, name, p, text);
    Unplace(p);
    return pressed;
}

}  // namespace

GUISkin::GUISkin() {
    label.padding = 2;
    label.wordWrap = true;

    button.padding = 4;
    button.boxBorder = 1;
    button.background = {0.26f, 0.26f, 0.28f, 1};
    button.hoverBackground = {0.34f, 0.34f, 0.37f, 1};
    button.activeBackground = {0.18f, 0.18f, 0.20f, 1};
    button.alignment = TextAnchor::MiddleCenter;

    textField.padding = 4;
    textField.boxBorder = 1;
    textField.background = {0.12f, 0.12f, 0.13f, 1};
    textField.alignment = TextAnchor::MiddleLeft;

    box.padding = 4;
    box.boxBorder = 1;
    box.background = {0.20f, 0.20f, 0.22f, 0.8f};
    box.alignment = TextAnchor::UpperCenter;

    window.padding = 6;
    window.boxBorder = 1;
    window.background = {0.15f, 0.15f, 0.16f, 0.96f};
    window.alignment = TextAnchor::UpperCenter;

    scrollView.padding = 0;

    tooltip.padding = 5;
    tooltip.boxBorder = 1;
    tooltip.background = {0.08f, 0.08f, 0.09f, 1};
    tooltip.borderColor = {0.6f, 0.6f, 0.62f, 1};
    tooltip.clipText = false;
}

Vec2 GUIStyle::CalcSize(const std::string& text) const {
    float scale = 1;
    const ImFont* font = Fonts::ForSize(FontSizeOf(*this), scale);
    if (!font)
        return {2 * padding, 2 * padding};
    const float size = font->FontSize * scale;
    float width = 0;
    const std::vector<Line> lines = LayoutLines(font, size, text, 0);
    for (const Line& line : lines) width = std::max(width, LineWidth(font, size, line));
    return {std::ceil(width) + 2 * padding, size * static_cast<float>(lines.size()) + 2 * padding};
}

float GUIStyle::CalcHeight(const std::string& text, float width) const {
    float scale = 1;
    const ImFont* font = Fonts::ForSize(FontSizeOf(*this), scale);
    if (!font)
        return 2 * padding;
    const float size = font->FontSize * scale;
    const float wrap = wordWrap ? std::max(width - 2 * padding, 1.0f) : 0;
    return size * static_cast<float>(LayoutLines(font, size, text, wrap).size()) + 2 * padding;
}

namespace GUI {

GUISkin& skin() {
    return GlobalSkin();
}

const GUISkin& currentSkin() {
    const PassState& s = State();
    for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) {
        if (it->skin)
            return *it->skin;
    }
    return GlobalSkin();
}

void BeginFrame() {
    PassState& s = State();
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context)
        return;
    if (s.context != context || ImGui::GetFrameCount() <= s.frame) {
        // A new ImGui context knows none of the windows the old state refers to.
        s = PassState();
        s.context = context;
    }
    s.records.clear();
    s.stack.clear();
    s.root = Container();
    s.islands.clear();
    s.buttons.clear();
    s.frame = ImGui::GetFrameCount();
    s.inFrame = true;
}

void EndFrame() {
    PassState& s = State();
    if (!s.inFrame || ImGui::GetCurrentContext() != s.context)
        return;
    if (GImGui->WithinFrameScope) {
        CloseAbove(0, "at the end of the frame");
        for (const auto& [id, request] : s.windowRequests) {
            ImGuiWindow* window = ImGui::FindWindowByName(WindowName(id).c_str());
            if (!window)
                continue;
            if (request == WindowRequest::Front)
                ImGui::BringWindowToDisplayFront(window);
            if (request == WindowRequest::Back)
                ImGui::BringWindowToDisplayBack(window);
            if (request == WindowRequest::Focus)
                ImGui::FocusWindow(window);
        }
        s.windowRequests.clear();
        if (!s.tipSeen) {
            s.tipKey = nullptr;
            s.tipTime = 0;
        } else if (s.tipTime >= kTooltipDelay) {
            DrawTooltip(s.tipText, s.tipRect);
        }
        s.tipSeen = false;
        // Controls outside windows go behind every window, in the order drawn.
        for (auto it = s.islands.rbegin(); it != s.islands.rend(); ++it)
            ImGui::BringWindowToDisplayBack(*it);
    }
    for (auto it = s.views.begin(); it != s.views.end();) {
        it = it->second.seenFrame == s.frame ? std::next(it) : s.views.erase(it);
    }
    if (s.dragView && !s.views.count(s.dragView)) {
        s.dragView = 0;
        s.dragging = false;
    }
    s.inFrame = false;
}

GUIRect Window(int id, const GUIRect& rect, const std::function<void(int id)>& draw,
               const std::string& title, const GUISkin& windowSkin) {
    if (!Ready())
        return rect;
    PassState& s = State();
    ImGuiWindow* window = BeginFixedWindow(WindowName(id), rect, kWindowFlags);
    const ImRect screen(rect.x, rect.y, rect.x + std::max(rect.width, 0.0f),
                        rect.y + std::max(rect.height, 0.0f));
    DrawFrame(window->DrawList, screen, windowSkin.window, windowSkin.window.background);
    DrawText(window->DrawList, screen, title, windowSkin.window);

    GUIControlRecord record;
    record.kind = GUIControlKind::Window;
    record.rect = ToGUIRect(screen);
    ImRect visible = screen;
    visible.ClipWithFull(window->ClipRect);
    record.visible = visible.GetWidth() > 0 && visible.GetHeight() > 0;
    record.visibleRect = record.visible ? ToGUIRect(visible) : GUIRect{rect.x, rect.y, 0, 0};
    record.value = title;
    record.windowId = id;
    s.records.push_back(std::move(record));

    Container c;
    c.kind = ContainerKind::Window;
    c.window = window;
    c.origin = screen.Min;
    c.windowId = id;
    c.skin = &windowSkin;
    s.stack.push_back(std::move(c));
    const size_t depth = s.stack.size();
    if (draw)
        draw(id);
    CloseAbove(depth, ("in window " + std::to_string(id)).c_str());
    CloseTop();
    return rect;
}

void BringWindowToFront(int id) {
    State().windowRequests.emplace_back(id, WindowRequest::Front);
}
void BringWindowToBack(int id) {
    State().windowRequests.emplace_back(id, WindowRequest::Back);
}
void FocusWindow(int id) {
    State().windowRequests.emplace_back(id, WindowRequest::Focus);
}

// Labels and boxes: a framed text that takes no pointer.
static void TextControl(GUIControlKind kind, const GUIRect& rect, const std::string& text,
                        const GUIStyle& style, const std::string& name) {
    const Placement p = Place(rect, false, name);
    if (!p.ok)
        return;
    DrawFrame(p.drawList, p.screen, style, style.background);
    DrawText(p.drawList, p.screen, text, style);
    Record(kind, name, p, text);
    Unplace(p);
}

void Label(const GUIRect& rect, const std::string& text, const GUIStyle& style,
           const std::string& name) {
    TextControl(GUIControlKind::Label, rect, text, style, name);
}

void Box(const GUIRect& rect, const std::string& text, const GUIStyle& style,
         const std::string& name) {
    TextControl(GUIControlKind::Box, rect, text, style, name);
}

bool Button(const GUIRect& rect, const std::string& text, const GUIStyle& style,
            const std::string& name) {
    return ButtonImpl(rect, text, nullptr, {}, style, name, "");
}

bool Button(const GUIRect& rect, void* image, Vec2 imageSize, const GUIStyle& style,
            const std::string& name, const std::string& tooltip) {
    return ButtonImpl(rect, "", image, imageSize, style, name, tooltip);
}

void HoverTooltip(const void* key, const std::string& text, const GUIRect& rect) {
    if (!Ready() || text.empty())
        return;
    PassState& s = State();
    const ImGuiIO& io = ImGui::GetIO();
    const bool pressed = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
    if (key != s.tipKey || pressed) {
        // A new control, or a press: the rest starts again.
        s.tipKey = key;
        s.tipTime = 0;
    } else {
        s.tipTime += io.DeltaTime;
    }
    s.tipSeen = true;
    s.tipText = text;
    s.tipRect = rect;
}

namespace {
std::map<std::string, std::string>& PendingTexts() {
    static std::map<std::string, std::string> texts;
    return texts;
}
std::set<std::string>& PendingFocus() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

void SetTextFieldText(const std::string& name, const std::string& text) {
    PendingTexts()[name] = text;
}

void FocusTextField(const std::string& name) {
    PendingFocus().insert(name);
}

std::string TextField(const GUIRect& rect, const std::string& text, const GUIStyle& style,
                      const std::string& name) {
    const Placement p = Place(rect, true, name);
    if (!p.ok)
        return text;
    std::string value = text;
    auto& pending = PendingTexts();
    if (auto typed = pending.find(name); !name.empty() && typed != pending.end()) {
        // A script typed into this field: it lets go of the keyboard, so its
        // own copy of the text gives way to the typed one.
        value = typed->second;
        pending.erase(typed);
        if (ImGui::GetActiveID() != 0)
            ImGui::ClearActiveID();
    }
    DrawFrame(p.drawList, p.screen, style, style.background);
    float scale = 1;
    ImFont* font = Fonts::ForSize(FontSizeOf(style), scale);
    const float size = font ? font->FontSize * scale : FontSizeOf(style);
    if (font) {
        ImGui::PushFont(font);
        ImGui::SetWindowFontScale(scale);
    }
    ImGui::PushStyleVar(
        ImGuiStyleVar_FramePadding,
        ImVec2(style.padding, std::max((p.screen.GetHeight() - size) * 0.5f, 0.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    const ImVec4 clear(0, 0, 0, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(style.textColor.r, style.textColor.g,
                                                style.textColor.b, style.textColor.a));
    ImGui::SetCursorScreenPos(p.screen.Min);
    ImGui::SetNextItemWidth(std::max(p.screen.GetWidth(), 1.0f));
    ImGui::PushOverrideID(p.id);
    // A focus request takes effect at the field's next drawing (ImGui moves
    // the keyboard between frames); until it has, the field selects all of
    // its text when it becomes active.
    auto& focus = PendingFocus();
    const auto wanted = name.empty() ? focus.end() : focus.find(name);
    ImGuiInputTextFlags flags = 0;
    if (wanted != focus.end()) {
        ImGui::FocusWindow(p.window);
        ImGui::SetKeyboardFocusHere();
        flags |= ImGuiInputTextFlags_AutoSelectAll;
    }
    ImGui::InputText("##text", &value, flags);
    if (wanted != focus.end() && ImGui::IsItemActive())
        focus.erase(wanted);
    ImGui::PopID();
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(3);
    if (font) {
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
    }
    Record(GUIControlKind::TextField, name, p, value);
    Unplace(p);
    return value;
}

Vec2 BeginScrollView(const GUIRect& position, Vec2 scrollPosition, const GUIRect& viewRect,
                     bool alwaysShowHorizontal, bool alwaysShowVertical, const std::string& name) {
    const Placement p = Place(position, true, name);
    if (!p.ok)
        return scrollPosition;
    PassState& s = State();
    const GUISkin& viewSkin = currentSkin();
    DrawFrame(p.drawList, p.screen, viewSkin.scrollView, viewSkin.scrollView.background);

    const ImGuiID childId = p.id;
    // 0 would mean "size to the contents" to ImGui.
    const ImVec2 contentSize(std::max(viewRect.width, 1.0f), std::max(viewRect.height, 1.0f));
    const ImVec2 viewSize(std::max(p.screen.GetWidth(), 1.0f),
                          std::max(p.screen.GetHeight(), 1.0f));
    auto found = s.views.find(childId);
    const bool callerMoved = found == s.views.end() ||
                             std::fabs(found->second.returned.x - scrollPosition.x) > 0.01f ||
                             std::fabs(found->second.returned.y - scrollPosition.y) > 0.01f;
    if (callerMoved)
        ImGui::SetNextWindowScroll(
            ImVec2(std::max(scrollPosition.x, 0.0f), std::max(scrollPosition.y, 0.0f)));
    ImGui::SetNextWindowContentSize(contentSize);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_HorizontalScrollbar;
    if (alwaysShowHorizontal)
        flags |= ImGuiWindowFlags_AlwaysHorizontalScrollbar;
    if (alwaysShowVertical)
        flags |= ImGuiWindowFlags_AlwaysVerticalScrollbar;
    // ImGui has one scroll bar thickness: the vertical bar's when there is one.
    const bool vertical = alwaysShowVertical || contentSize.y > viewSize.y;
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, vertical ? viewSkin.verticalScrollbarWidth
                                                              : viewSkin.horizontalScrollbarWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
    ImGui::SetCursorScreenPos(p.screen.Min);
    ImGui::BeginChild(childId, viewSize, false, flags);
    ImGui::PopStyleVar(4);
    ImGuiWindow* child = ImGui::GetCurrentWindowRead();

    const Vec2 scroll{child->Scroll.x, child->Scroll.y};
    ViewState& view = s.views[childId];
    view.returned = scroll;
    view.seenFrame = s.frame;
    Record(GUIControlKind::ScrollView, name, p, "", scroll);

    Container c;
    c.kind = ContainerKind::ScrollView;
    c.window = child;
    c.origin = ImVec2(child->Pos.x - scroll.x - viewRect.x, child->Pos.y - scroll.y - viewRect.y);
    c.windowId = p.windowId;
    c.viewId = childId;
    c.viewRect = viewRect;
    c.ownsIsland = p.island;
    s.stack.push_back(std::move(c));
    return scroll;
}

void EndScrollView() {
    if (!Ready())
        return;
    PassState& s = State();
    if (s.stack.empty() || s.stack.back().kind != ContainerKind::ScrollView) {
        LogError("GUI::EndScrollView without an open scroll view; ignored");
        return;
    }
    CloseTop();
}

bool ScrollTo(const GUIRect& contentRect) {
    if (!Ready())
        return false;
    PassState& s = State();
    bool moved = false;
    GUIRect r = contentRect;
    for (size_t i = s.stack.size(); i-- > 0 && s.stack[i].kind == ContainerKind::ScrollView;) {
        const Container& view = s.stack[i];
        ImGuiWindow* window = view.window;
        const float lo[2] = {r.x - view.viewRect.x, r.y - view.viewRect.y};
        const float extent[2] = {r.width, r.height};
        const float inner[2] = {window->InnerRect.GetWidth(), window->InnerRect.GetHeight()};
        const float max[2] = {window->ScrollMax.x, window->ScrollMax.y};
        float scroll[2] = {window->Scroll.x, window->Scroll.y};
        for (int axis = 0; axis < 2; ++axis) {
            float target = scroll[axis];
            if (lo[axis] < target || extent[axis] > inner[axis]) {
                target = lo[axis];  // too large to fit: show its start
            } else if (lo[axis] + extent[axis] > target + inner[axis]) {
                target = lo[axis] + extent[axis] - inner[axis];
            }
            target = std::clamp(target, 0.0f, max[axis]);
            if (std::fabs(target - scroll[axis]) >= 0.5f) {
                SetScrollAxis(window, axis, target);
                scroll[axis] = target;
                moved = true;
            }
        }
        // The rectangle as the enclosing view will show it: on screen after
        // this view's scrolling, cut to this view, in the enclosing coordinates.
        ImRect screen(window->Pos.x + lo[0] - scroll[0], window->Pos.y + lo[1] - scroll[1], 0, 0);
        screen.Max = ImVec2(screen.Min.x + extent[0], screen.Min.y + extent[1]);
        screen.ClipWithFull(window->Rect());
        if (i == 0)
            break;
        const ImVec2 origin = s.stack[i - 1].origin;
        r = {screen.Min.x - origin.x, screen.Min.y - origin.y, screen.GetWidth(),
             screen.GetHeight()};
    }
    return moved;
}

const std::vector<GUIControlRecord>& ControlsThisFrame() {
    return State().records;
}

const GUIControlRecord* FindControl(const std::string& name) {
    for (const GUIControlRecord& r : State().records) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

bool WantsPointer() {
    return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
}

}  // namespace GUI
}  // namespace platform
