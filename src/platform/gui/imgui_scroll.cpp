// The GUI pass's scroll views: a view's content scrolled by its bars, the
// wheel or a drag of the pointer, and scrolling a rectangle into view.
#include <algorithm>
#include <cmath>

#include "platform/gui/imgui_pass_parts.h"
#include "platform/services/log.h"

namespace platform {
namespace pass {
namespace {

void SetScrollAxis(ImGuiWindow* window, int axis, float value) {
    if (axis == 0) {
        ImGui::SetScrollX(window, value);
    } else {
        ImGui::SetScrollY(window, value);
    }
}

}  // namespace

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

}  // namespace pass

using namespace pass;

namespace GUI {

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

}  // namespace GUI
}  // namespace platform
