/*
 * Keeps the state of the immediate-mode pass and brackets each frame, using a stack of open
 * containers to turn a control's rectangle into screen pixels. BeginFrame must run before controls
 * are placed. Place takes the origin from the top of the stack, or opens a separate ImGui window
 * when the stack is empty, and Unplace closes that window again. Window pushes its own container,
 * runs the caller's function and unwinds whatever that left open. Named controls and windows add
 * records along the way, while stacking requests wait in a queue. EndFrame closes leftovers,
 * applies those requests, settles the drawing order and drops scroll state that went unused.
 */
#include "platform/gui/imgui_pass.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "platform/gui/imgui_pass_parts.h"
#include "platform/services/log.h"

namespace platform {
namespace pass {

PassState& State() {
    static PassState state;
    return state;
}

GUISkin& GlobalSkin() {
    static GUISkin skin;
    return skin;
}

// ImGui clamps each channel to 0..1 and rounds it to 8 bits, so 0.5 becomes 128.
ImU32 ToU32(const GUIColor& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

GUIRect ToGUIRect(const ImRect& r) {
    return {r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight()};
}

// The name depends on the id alone, so a window keeps its ImGui identity when its title changes,
// and EndFrame can look it up by the same string.
std::string WindowName(int id) {
    return "##gui.window." + std::to_string(id);
}

float FontSizeOf(const GUIStyle& style) {
    return style.fontSize > 0 ? style.fontSize : kDefaultFontSize;
}

// GUI calls are only valid between BeginFrame and EndFrame of an ImGui frame.
bool Ready() {
    const PassState& s = State();
    // The order matters: BeginFrame sets inFrame only with a non-null context, so GImGui is
    // dereferenced only once it is known to be that context.
    if (s.inFrame && ImGui::GetCurrentContext() == s.context && GImGui->WithinFrameScope)
        return true;
    // Static, so the message is logged once per run and not for every ignored control.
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
    // Unnamed controls become "#0", "#1" and so on, so leaving one out shifts the identity of
    // those after it in the same container.
    if (name.empty())
        return "#" + std::to_string(c.unnamed++);
    // Three controls named "ok" in one container get the keys "ok", "ok#1" and "ok#2".
    const int repeat = c.named[name]++;
    return repeat == 0 ? name : name + "#" + std::to_string(repeat);
}

void PushWindowVars() {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // ImGui's default minimum window size would enlarge small islands, which would then take the
    // pointer outside their control.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
}
void PopWindowVars() {
    // Must equal the number of pushes in PushWindowVars.
    ImGui::PopStyleVar(4);
}

// Opens a top-level ImGui window covering `rect` (whole pixels around it).
ImGuiWindow* BeginFixedWindow(const std::string& name, const GUIRect& rect,
                              ImGuiWindowFlags flags) {
    // Rounds outwards so that a fractional rectangle is fully covered: x 10.4 with width 20.2 ends
    // at 30.6, giving a window from 10 to 31. Negative sizes count as zero, and the window is
    // still at least one pixel each way.
    const float x0 = std::floor(rect.x), y0 = std::floor(rect.y);
    const float x1 = std::ceil(rect.x + std::max(rect.width, 0.0f));
    const float y1 = std::ceil(rect.y + std::max(rect.height, 0.0f));
    ImGui::SetNextWindowPos(ImVec2(x0, y0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)),
                             ImGuiCond_Always);
    PushWindowVars();
    ImGui::Begin(name.c_str(), nullptr, flags);
    // Begin has taken the values it needs, so they are popped at once and do not leak into windows
    // opened inside this one.
    PopWindowVars();
    return ImGui::GetCurrentWindowRead();
}

// Places a control at `rect` in the current container's coordinates; outside
// windows this opens the control's island (closed by Unplace).
Placement Place(const GUIRect& rect, bool interactive, const std::string& name) {
    Placement p;
    if (!Ready())
        return p;
    PassState& s = State();
    const bool atRoot = s.stack.empty();
    // At the root the key comes from the counters in `root`, which last the whole frame. An
    // island's own container starts with fresh counters, so using those would give every unnamed
    // root control the key "#0" and the same window.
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
    // An island's origin stays at (0, 0), so `rect` is already in screen pixels there; in a window
    // it is offset by the window's corner.
    const ImVec2 min(c.origin.x + rect.x, c.origin.y + rect.y);
    p.screen = ImRect(
        min, ImVec2(min.x + std::max(rect.width, 0.0f), min.y + std::max(rect.height, 0.0f)));
    // Hashed with the current window's id stack, so it has to follow Begin; equal keys in
    // different windows then give different ids.
    p.id = ImGui::GetID(key.c_str());
    p.windowId = c.windowId;
    return p;
}

void Unplace(const Placement& p) {
    // A placement that failed has `island` false too, so this is harmless after a Place that was
    // refused.
    if (!p.island)
        return;
    ImGui::End();
    State().stack.pop_back();
}

void Record(GUIControlKind kind, const std::string& name, const Placement& p,
            const std::string& text, Vec2 scroll) {
    if (!p.ok || name.empty())
        return;
    GUIControlRecord r;
    r.name = name;
    r.kind = kind;
    r.rect = ToGUIRect(p.screen);
    ImRect visible = p.screen;
    // ClipWithFull clamps both corners into the clip rectangle, so a control wholly outside ends
    // with zero width or height and is recorded as not visible.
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
    // Capped at half of each side so that opposite bands never overlap: a 4 pixel border on a 100
    // by 6 rectangle becomes 3, and the side bands, left with no height, are skipped by FillRect.
    const float b = std::min({style.boxBorder, r.GetWidth() * 0.5f, r.GetHeight() * 0.5f});
    if (b <= 0 || style.borderColor.a <= 0)
        return;
    FillRect(dl, r.Min, ImVec2(r.Max.x, r.Min.y + b), style.borderColor);
    FillRect(dl, ImVec2(r.Min.x, r.Max.y - b), r.Max, style.borderColor);
    // The side bands run between the top and bottom ones, so a translucent border is not blended
    // twice at the corners.
    FillRect(dl, ImVec2(r.Min.x, r.Min.y + b), ImVec2(r.Min.x + b, r.Max.y - b), style.borderColor);
    FillRect(dl, ImVec2(r.Max.x - b, r.Min.y + b), ImVec2(r.Max.x, r.Max.y - b), style.borderColor);
}

// Closes what a screen left open above `depth`, so ImGui's window stack stays whole.
void CloseAbove(size_t depth, const char* where) {
    PassState& s = State();
    if (s.stack.size() <= depth)
        return;
    LogError(std::string("a scroll view was left open ") + where + "; closing it");
    while (s.stack.size() > depth) CloseTop();
}

void CloseTop() {
    PassState& s = State();
    // Moved out before the pop because DragScroll still needs the view's data. DragScroll also
    // runs before EndChild, while the view's child window is current.
    Container top = std::move(s.stack.back());
    s.stack.pop_back();
    if (top.kind == ContainerKind::ScrollView) {
        DragScroll(top);
        ImGui::EndChild();
        // Such a view has its island's container directly beneath it on the stack, so one call
        // closes two windows and pops two entries.
        if (top.ownsIsland) {
            ImGui::End();
            s.stack.pop_back();
        }
    } else {
        ImGui::End();
    }
}

}  // namespace pass

using namespace pass;

// Sets only what differs from the GUIStyle defaults. Padding is measured from the outer edge, so a
// button's padding of 4 with a border of 1 leaves 3 pixels clear.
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

namespace GUI {

GUISkin& skin() {
    return GlobalSkin();
}

const GUISkin& currentSkin() {
    const PassState& s = State();
    // Searches from the innermost container outwards; one without a skin inherits from the
    // container that encloses it.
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
    // A frame count that has not advanced also forces a reset, which catches a new context at the
    // old one's address: with frame 120 stored, a count of 1 starts afresh. The reset drops queued
    // window requests as well.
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
        // Comes first so that the ImGui windows left open are ended before the display order is
        // changed and the tooltip drawn.
        CloseAbove(0, "at the end of the frame");
        // Applied in call order, so the last request for a window wins. A request for an id ImGui
        // has no window for is dropped with the rest.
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
        // A frame in which no control reported a tip restarts the wait from zero.
        if (!s.tipSeen) {
            s.tipKey = nullptr;
            s.tipTime = 0;
        } else if (s.tipTime >= kTooltipDelay) {
            DrawTooltip(s.tipText, s.tipRect);
        }
        // Has to be set again by next frame's HoverTooltip for the tip to stay.
        s.tipSeen = false;
        // Controls outside windows go behind every window, in the order drawn.
        for (auto it = s.islands.rbegin(); it != s.islands.rend(); ++it)
            ImGui::BringWindowToDisplayBack(*it);
    }
    for (auto it = s.views.begin(); it != s.views.end();) {
        // A scroll view skipped for one frame loses its state and counts as new when it returns.
        it = it->second.seenFrame == s.frame ? std::next(it) : s.views.erase(it);
    }
    // A drag cannot outlive the state of the view it scrolls.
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
    // Recorded before `draw` runs, so a window precedes its own controls in the list.
    s.records.push_back(std::move(record));

    Container c;
    c.kind = ContainerKind::Window;
    c.window = window;
    c.origin = screen.Min;
    c.windowId = id;
    // Only the address is kept, so the skin must live until this call returns; the container is
    // popped before then.
    c.skin = &windowSkin;
    s.stack.push_back(std::move(c));
    // Taken after the push, so CloseAbove removes only what `draw` left open and CloseTop then
    // ends the window itself.
    const size_t depth = s.stack.size();
    if (draw)
        draw(id);
    CloseAbove(depth, ("in window " + std::to_string(id)).c_str());
    CloseTop();
    return rect;
}

// The three request functions only queue, so they may be called before the window is drawn;
// EndFrame carries them out.
void BringWindowToFront(int id) {
    State().windowRequests.emplace_back(id, WindowRequest::Front);
}
void BringWindowToBack(int id) {
    State().windowRequests.emplace_back(id, WindowRequest::Back);
}
void FocusWindow(int id) {
    State().windowRequests.emplace_back(id, WindowRequest::Focus);
}

const std::vector<GUIControlRecord>& ControlsThisFrame() {
    return State().records;
}

// The pointer refers into the record list, so it holds only until another control is recorded or
// BeginFrame clears the list. Windows are recorded without a name, so an empty name finds the
// first window.
const GUIControlRecord* FindControl(const std::string& name) {
    for (const GUIControlRecord& r : State().records) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

bool WantsPointer() {
    // ImGui settles this flag in NewFrame, from the windows it already knew then.
    return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
}

}  // namespace GUI
}  // namespace platform
