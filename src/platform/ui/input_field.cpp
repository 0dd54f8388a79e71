#include "platform/ui/input_field.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>

#include "platform/input.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {
namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Drops control characters (newlines, tabs, ...) from typed text.
std::string Printable(const std::string& typed) {
    std::string out;
    for (char c : typed) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F)
            out += c;
    }
    return out;
}

}  // namespace

InputField::InputField(std::string name, std::string text)
    : Widget(std::move(name)), text_(Limited(std::move(text))) {}

std::string InputField::Limited(std::string text) const {
    if (characterLimit <= 0)
        return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i]))
            continue;
        if (++count > characterLimit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

void InputField::SetText(std::string text, bool notify) {
    text = Limited(std::move(text));
    if (text == text_)
        return;
    text_ = std::move(text);
    if (!notify)
        return;
    if (auto handler = onValueChanged)
        handler(text_);
}

bool InputField::OnPointerDown(float, float) {
    return true;
}

void InputField::OnFocusChanged(bool focused) {
    if (focused) {
        editing_ = true;
        original_ = text_;
        return;
    }
    if (!editing_)
        return;
    editing_ = false;
    if (auto handler = onEndEdit)
        handler(text_);
}

void InputField::UpdateFocused() {
    if (!editing_)
        return;
    std::string edited = text_ + Printable(Input::inputString());
    if (Input::GetKeyDown(Key::Backspace) && !edited.empty()) {
        size_t cut = edited.size() - 1;
        while (cut > 0 && IsContinuation(edited[cut])) --cut;
        edited.resize(cut);
    }
    SetText(std::move(edited));
    if (Input::GetKeyDown(Key::Escape)) {
        SetText(original_);
        SetFocus(nullptr);  // ends the edit
    } else if (Input::GetKeyDown(Key::Enter)) {
        SetFocus(nullptr);
    }
}

bool InputField::SetValueFromText(const std::string& text) {
    SetText(text);
    if (auto handler = onEndEdit)
        handler(text_);
    return true;
}

void InputField::DrawSelf(ImDrawList* drawList) {
    if (!drawList)
        return;
    FillRect(drawList, rect_, backgroundColour, cornerRadius);
    StrokeRect(drawList, rect_, editing_ ? focusColour : Color{1, 1, 1, 0.25f},
               editing_ ? 2.0f : 1.0f, cornerRadius);
    const float pad = std::min(rect_.height * 0.25f, 12.0f);
    ScreenRect inner{rect_.x + pad, rect_.y, rect_.width - 2 * pad, rect_.height};
    drawList->PushClipRect({inner.x, inner.y}, {inner.x + inner.width, inner.y + inner.height},
                           true);
    if (text_.empty()) {
        if (!editing_)
            DrawText(drawList, inner, placeholder, fontSize, placeholderColour,
                     TextAlign::MiddleLeft);
    } else {
        // A text wider than the field shows its end, where typing happens.
        const float width = MeasureText(text_, fontSize).x;
        ScreenRect shown = inner;
        if (width > inner.width)
            shown.x -= width - inner.width;
        shown.width = std::max(inner.width, width);
        DrawText(drawList, shown, text_, fontSize, textColour, TextAlign::MiddleLeft);
    }
    if (editing_ && std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
        const float caretX = inner.x + std::min(MeasureText(text_, fontSize).x, inner.width) + 1;
        drawList->AddLine({caretX, rect_.centerY() - fontSize * 0.5f},
                          {caretX, rect_.centerY() + fontSize * 0.5f}, ToDrawColor(textColour),
                          2.0f);
    }
    drawList->PopClipRect();
}

}  // namespace platform::ui
