// The GUI pass's controls: labels, boxes, buttons (text or image), text
// fields and tooltips.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "platform/gui/fonts.h"
#include "platform/gui/imgui_pass_parts.h"
// After imgui.h, which defines what it needs.
#include <imgui_stdlib.h>

namespace platform {
namespace pass {

// The tooltip under the pointer (without one, under the control at `rect`),
// kept inside the screen, over everything; listed as the control "tooltip".
void DrawTooltip(const std::string& text, const GUIRect& rect) {
    const GUIStyle& style = GlobalSkin().tooltip;
    const ImGuiIO& io = ImGui::GetIO();
    const Vec2 size = style.CalcSize(text);
    const ImVec2 pointer =
        ImGui::IsMousePosValid() ? io.MousePos : ImVec2(rect.center().x, rect.yMax());
    ImVec2 at(pointer.x, pointer.y + 1.2f * FontSizeOf(style));
    // On an 800 px wide screen a 200 px tooltip with the pointer at 700 starts at 600. The inner
    // max keeps the upper bound from going below 0, so a tooltip wider than the screen starts at
    // the left edge.
    at.x = std::clamp(at.x, 0.0f, std::max(io.DisplaySize.x - size.x, 0.0f));
    // With a 20 px font, a 30 px high tooltip and a 600 px high screen, a pointer at 590 gives 614
    // below, which does not fit, so the top goes to 590 - 8 - 30 = 552.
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

namespace {

// Serves both Button overloads. ImGui's ButtonBehavior works out hover, hold and press from the
// placed id, and the result picks the background before the picture or text is drawn over it.
// Returns true only in a frame where ButtonBehavior reports a press, and false when the control
// cannot be placed.
bool ButtonImpl(const GUIRect& rect, const std::string& text, void* image, Vec2 imageSize,
                const GUIStyle& style, const std::string& name, const std::string& tooltip) {
    const Placement p = Place(rect, true, name);
    if (!p.ok)
        return false;
    bool pressed = false, hovered = false, held = false;
    State().buttons.push_back(p.id);
    // False when ImGui clips the item: nothing is drawn and no press is possible, but the control
    // is still recorded and unplaced below.
    if (ImGui::ItemAdd(p.screen, p.id)) {
        pressed = ImGui::ButtonBehavior(p.screen, p.id, &hovered, &held);
        GUIColor background = style.background;
        // Alpha 0 means the style has no colour for that state, so a held button falls back to the
        // hover colour and then to the normal one. Holding with the pointer moved off also shows
        // the normal one.
        if (held && hovered && style.activeBackground.a > 0) {
            background = style.activeBackground;
        } else if (hovered && style.hoverBackground.a > 0) {
            background = style.hoverBackground;
        }
        DrawFrame(p.drawList, p.screen, style, background);
        // The id is cast to a pointer only to serve as a key; HoverTooltip compares it and never
        // reads through it.
        if (hovered && !tooltip.empty())
            GUI::HoverTooltip(reinterpret_cast<const void*>(static_cast<uintptr_t>(p.id)), tooltip,
                              ToGUIRect(p.screen));
        if (image && imageSize.x > 0 && imageSize.y > 0) {
            const ImRect inner(p.screen.Min.x + style.padding, p.screen.Min.y + style.padding,
                               p.screen.Max.x - style.padding, p.screen.Max.y - style.padding);
            // The smaller ratio keeps the picture's proportions and fits it inside the padding:
            // 100 x 50 in a 60 x 60 space gives 0.6, so 60 x 30 with 15 px free above and below.
            // Padding that uses up the whole button makes the ratio zero or negative, and no
            // picture is drawn.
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
}  // namespace pass

using namespace pass;

namespace GUI {

// Labels and boxes: a framed text that takes no pointer.
static void TextControl(GUIControlKind kind, const GUIRect& rect, const std::string& text,
                        const GUIStyle& style, const std::string& name) {
    const Placement p = Place(rect, false, name);
    // Only a successful placement is paired with Unplace, so this return must come before any
    // drawing.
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

// Draws nothing: it leaves the text, the place and the time rested in the pass state. Meant to be
// called every frame the pointer is over the control, since each call with the same key adds one
// frame's DeltaTime; at 60 frames per second, 30 calls after the first make 0.5 s. A mouse button
// held down keeps the time at 0.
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

// Waits under the name until a field of that name is drawn. A second call before then replaces the
// first text.
void SetTextFieldText(const std::string& name, const std::string& text) {
    PendingTexts()[name] = text;
}

void FocusTextField(const std::string& name) {
    PendingFocus().insert(name);
}

// Returns the text after this frame's edits, which the caller passes back in on the next frame.
// When the field cannot be placed the text comes back unchanged, and a pending text or focus
// request stays queued.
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
        // Clears whichever item is active, not only this field.
        if (ImGui::GetActiveID() != 0)
            ImGui::ClearActiveID();
    }
    DrawFrame(p.drawList, p.screen, style, style.background);
    float scale = 1;
    ImFont* font = Fonts::ForSize(FontSizeOf(style), scale);
    // ForSize clamps the size, so the height really drawn is worked out from the font. With the
    // TrueType faces, 20 px uses the 24 px face at about 0.83, while a style asking for 200 px
    // gets 160.
    const float size = font ? font->FontSize * scale : FontSizeOf(style);
    if (font) {
        ImGui::PushFont(font);
        ImGui::SetWindowFontScale(scale);
    }
    // ImGui makes the field as high as its text plus twice this padding, so the padding both
    // centres the text and fills the rectangle: 40 px high with 20 px text gives 10 above and
    // below. Text higher than the rectangle gets 0.
    ImGui::PushStyleVar(
        ImGuiStyleVar_FramePadding,
        ImVec2(style.padding, std::max((p.screen.GetHeight() - size) * 0.5f, 0.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    const ImVec4 clear(0, 0, 0, 0);
    // DrawFrame has already painted the background, and ImGui's own frame would cover it.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(style.textColor.r, style.textColor.g,
                                                style.textColor.b, style.textColor.a));
    ImGui::SetCursorScreenPos(p.screen.Min);
    ImGui::SetNextItemWidth(std::max(p.screen.GetWidth(), 1.0f));
    // Every field uses the label "##text"; the id pushed here is what keeps their ImGui ids apart.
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
    // The request is repeated each frame until the field is active, so the select-all flag is
    // still set in the frame where activation happens.
    if (wanted != focus.end() && ImGui::IsItemActive())
        focus.erase(wanted);
    ImGui::PopID();
    // The counts must match the four colours and three style variables pushed above, or the styles
    // leak into later controls.
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(3);
    if (font) {
        // The window's font scale is not on a stack, so it is put back to 1 by hand.
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
    }
    Record(GUIControlKind::TextField, name, p, value);
    Unplace(p);
    return value;
}

}  // namespace GUI
}  // namespace platform
