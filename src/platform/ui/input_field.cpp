/*
 * Edits a line of UTF-8 text held in text_, with caret_ and anchor_ as byte positions on character
 * starts. Gaining focus begins an edit and saves the text for Escape; UpdateFocused then applies
 * the keys, and losing focus ends the edit. Typing and deleting go through ReplaceSelection, which
 * ends in SetText, where the limit is applied and changes are reported. DrawSelf updates scroll_,
 * and PositionAt reads it to map a press to a caret position.
 */
#include "platform/ui/input_field.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/engine/input.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {
namespace {

// UTF-8 bytes after a character's first have the top bits 10: in "é" (C3 A9), A9 matches and C3
// does not.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Drops control characters (newlines, tabs, ...) from typed text.
std::string Printable(const std::string& typed) {
    std::string out;
    for (char c : typed) {
        unsigned char u = static_cast<unsigned char>(c);
        // The unsigned value matters: bytes from 0x80 up would be negative as signed chars and
        // fail the first test, losing accented letters.
        if (u >= 0x20 && u != 0x7F)
            out += c;
    }
    return out;
}

// The start of the character before, and after, byte position `p`.
size_t PrevChar(const std::string& s, size_t p) {
    if (p == 0)
        return 0;
    // Steps back one byte, then over continuation bytes: in "aé" position 3 goes to 2, then to 1,
    // where "é" starts.
    --p;
    while (p > 0 && IsContinuation(s[p])) --p;
    return p;
}
size_t NextChar(const std::string& s, size_t p) {
    if (p >= s.size())
        return s.size();
    ++p;
    while (p < s.size() && IsContinuation(s[p])) ++p;
    return p;
}

int CountChars(const std::string& s) {
    return static_cast<int>(
        std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

}  // namespace

// characterLimit is declared before text_, so it already holds 0 when Limited runs here and the
// initial text is kept whole.
InputField::InputField(std::string name, std::string text)
    : Widget(std::move(name)), text_(Limited(std::move(text))) {
    caret_ = anchor_ = text_.size();
}

std::string InputField::Limited(std::string text) const {
    if (characterLimit <= 0)
        return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i]))
            continue;
        if (++count > characterLimit) {
            // Cuts at the first byte of the character that exceeds the limit, so none is split:
            // "aéb" with limit 2 is cut at byte 3, leaving "aé".
            text.resize(i);
            break;
        }
    }
    return text;
}

void InputField::SetText(std::string text, bool notify) {
    text = Limited(std::move(text));
    // An unchanged text leaves the caret and selection alone and reports nothing.
    if (text == text_)
        return;
    text_ = std::move(text);
    caret_ = anchor_ = text_.size();
    if (!notify)
        return;
    // Calls a copy, so the running function stays alive if the handler assigns a new
    // onValueChanged.
    if (auto handler = onValueChanged)
        handler(text_);
}

std::string InputField::selectedText() const {
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    return text_.substr(from, to - from);
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

void InputField::ReplaceSelection(const std::string& typed) {
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    std::string kept = typed;
    if (characterLimit > 0) {
        // Only as much of the typed text as the limit leaves room for.
        const int room =
            characterLimit - CountChars(text_) + CountChars(text_.substr(from, to - from));
        // The selected characters count as free room: with limit 5, "hello" and "ell" selected,
        // room is 3, so "wxyz" is cut to "wxy". With no room left, the first character already
        // stops the loop.
        int count = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (!IsContinuation(kept[i]) && ++count > room) {
                kept.resize(i);
                break;
            }
        }
    }
    const size_t at = from + kept.size();
    SetText(text_.substr(0, from) + kept + text_.substr(to));
    // SetText leaves the caret at the end when the text changed, or untouched when it did not, so
    // it is placed here. The bound covers a handler that has set a shorter text.
    caret_ = anchor_ = std::min(at, text_.size());
}

// Clamps to the text's length but does not align to a character, so callers pass a character
// start.
void InputField::MoveCaret(size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend)
        anchor_ = caret_;
}

bool InputField::OnPointerDown(float x, float) {
    // The focus comes before the press: the caret goes where the press landed.
    if (editing_)
        MoveCaret(PositionAt(x), Input::GetKey(Key::Shift));
    return true;
}

void InputField::OnFocusChanged(bool focused) {
    if (focused) {
        editing_ = true;
        // Kept for Escape, which restores this text.
        original_ = text_;
        caret_ = anchor_ = text_.size();
        return;
    }
    // Losing focus without an edit in progress must not report an end.
    if (!editing_)
        return;
    // Cleared before the handler runs, so a further loss of focus from inside it stops at the test
    // above.
    editing_ = false;
    caret_ = anchor_ = text_.size();
    if (auto handler = onEndEdit)
        handler(text_);
}

void InputField::UpdateFocused() {
    if (!editing_)
        return;
    const bool shift = Input::GetKey(Key::Shift);
    const bool selection = caret_ != anchor_;
    // Runs before the typed text is applied, so text arriving in the same update replaces the
    // whole selection.
    if (Input::GetKey(Key::Ctrl) && Input::GetKeyDown(Key::A))
        SelectAll();
    if (const std::string typed = Printable(Input::inputString()); !typed.empty())
        ReplaceSelection(typed);
    // Without a selection, Backspace first selects the character before the caret, then removes it
    // like any selection. At position 0 that selection is empty and the text stays as it is.
    if (Input::GetKeyRepeat(Key::Backspace)) {
        if (caret_ == anchor_)
            anchor_ = PrevChar(text_, caret_);
        ReplaceSelection("");
    }
    if (Input::GetKeyRepeat(Key::Delete)) {
        if (caret_ == anchor_)
            anchor_ = NextChar(text_, caret_);
        ReplaceSelection("");
    }
    // Left and Right first collapse a selection to its side.
    if (Input::GetKeyRepeat(Key::Left))
        MoveCaret(selection && !shift ? std::min(caret_, anchor_) : PrevChar(text_, caret_), shift);
    // With the caret at 5 and the anchor at 2, Left without Shift goes to 2 and Right to 5. With
    // Shift the caret moves one character and the anchor stays.
    if (Input::GetKeyRepeat(Key::Right))
        MoveCaret(selection && !shift ? std::max(caret_, anchor_) : NextChar(text_, caret_), shift);
    if (Input::GetKeyDown(Key::Home))
        MoveCaret(0, shift);
    if (Input::GetKeyDown(Key::End))
        MoveCaret(text_.size(), shift);
    if (Input::GetKeyDown(Key::Escape)) {
        // Restored before the focus goes, so onEndEdit receives the original text.
        SetText(original_);
        SetFocus(nullptr);  // ends the edit
    } else if (Input::GetKeyDown(Key::Enter)) {
        SetFocus(nullptr);
    }
}

// Needs no focus. onEndEdit runs even when the text is the same, while onValueChanged needs a real
// change.
bool InputField::SetValueFromText(const std::string& text) {
    SetText(text);
    if (auto handler = onEndEdit)
        handler(text_);
    return true;
}

ScreenRect InputField::TextRect() const {
    // A quarter of the height, up to 12 pixels: 10 for a field 40 high, 12 for one 60 high.
    const float pad = std::min(rect_.height * 0.25f, 12.0f);
    return {rect_.x + pad, rect_.y, rect_.width - 2 * pad, rect_.height};
}

size_t InputField::PositionAt(float x) const {
    const float local = x - TextRect().x + scroll_;
    size_t best = 0;
    float bestDistance = FLT_MAX;
    // Tries each character edge, the end of the text included, and keeps the nearest. With edges
    // at 0, 10 and 20, a press at 14 picks the one at 10; a tie keeps the earlier edge.
    for (size_t p = 0;; p = NextChar(text_, p)) {
        const float distance = std::fabs(MeasureText(text_.substr(0, p), fontSize).x - local);
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
        if (p >= text_.size())
            break;
    }
    return best;
}

void InputField::DrawSelf(ImDrawList* drawList) {
    if (!drawList)
        return;
    FillRect(drawList, rect_, backgroundColour, cornerRadius);
    StrokeRect(drawList, rect_, editing_ ? focusColour : Color{1, 1, 1, 0.25f},
               editing_ ? 2.0f : 1.0f, cornerRadius);
    const ScreenRect inner = TextRect();
    drawList->PushClipRect({inner.x, inner.y}, {inner.x + inner.width, inner.y + inner.height},
                           true);
    const float width = MeasureText(text_, fontSize).x;
    const float caretX = MeasureText(text_.substr(0, caret_), fontSize).x;
    // The 2 extra pixels leave room for the caret after the last character. A text 300 wide in a
    // 200 wide area gives 102, the same shift the caret rule below reaches with the caret at the
    // end.
    const float overflow = std::max(width + 2 - inner.width, 0.0f);
    if (!editing_) {
        scroll_ = overflow;  // a text wider than the field shows its end
    } else if (caretX - scroll_ > inner.width - 2) {
        scroll_ = caretX - inner.width + 2;  // the caret stays in view
    } else if (caretX < scroll_) {
        scroll_ = caretX;
    }
    // Pulls the text back when it has become shorter or the field wider.
    scroll_ = std::clamp(scroll_, 0.0f, overflow);
    const float x0 = inner.x - scroll_;
    const float top = rect_.centerY() - fontSize * 0.5f;
    // Drawn before the text so that the highlight lies behind it.
    if (editing_ && caret_ != anchor_) {
        const float a = MeasureText(text_.substr(0, std::min(caret_, anchor_)), fontSize).x;
        const float b = MeasureText(text_.substr(0, std::max(caret_, anchor_)), fontSize).x;
        FillRect(drawList, {x0 + a, top, b - a, fontSize}, selectionColour, 0);
    }
    if (text_.empty()) {
        if (!editing_)
            DrawText(drawList, inner, placeholder, fontSize, placeholderColour,
                     TextAlign::MiddleLeft);
    } else {
        // Starts at x0, the origin the selection and caret are also measured from, so the three
        // stay aligned while scrolled.
        const ScreenRect shown{x0, inner.y, std::max(inner.width, width), inner.height};
        DrawText(drawList, shown, text_, fontSize, textColour, TextAlign::MiddleLeft);
    }
    // Blinks: shown for the first 0.6 of each second.
    if (editing_ && std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
        const float x = x0 + caretX + 1;
        drawList->AddLine({x, top}, {x, top + fontSize}, ToDrawColor(textColour), 2.0f);
    }
    drawList->PopClipRect();
}

}  // namespace platform::ui
