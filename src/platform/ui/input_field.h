#pragma once
// An InputField edits one line of text. A click gives it the keyboard focus
// and puts the caret where it landed (SetFocus puts it at the end; SelectAll
// selects the whole text). While focused it has a caret and a selection: typed
// text (platform::Input's inputString) replaces the selection or goes in at
// the caret; Backspace and Delete remove the selection or the character
// before or after the caret; Left, Right, Home and End move the caret (with
// Shift they extend the selection); Ctrl+A selects everything. Held keys
// repeat. It calls onValueChanged on every change, and ends the edit on
// Enter, on a press elsewhere (both keep the text) or on Escape (which puts
// back the text the edit began with). Every end of an edit calls onEndEdit
// once. An empty field shows its placeholder. Scripts read the text and set
// it, which counts as a change and an end of edit.
#include <functional>
#include <string>

#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class InputField : public Widget {
  public:
    explicit InputField(std::string name, std::string text = "");

    const std::string& text() const { return text_; }
    // Replaces the text (cut to characterLimit); onValueChanged runs when it
    // changes and `notify` is set.
    void SetText(std::string text, bool notify = true);

    std::string placeholder;
    // Most characters (UTF-8 code points) the text may hold; 0 for no limit.
    int characterLimit = 0;
    float fontSize = 28;
    Color textColour;
    Color placeholderColour{1, 1, 1, 0.4f};
    Color backgroundColour{0.08f, 0.08f, 0.1f, 0.9f};
    Color focusColour{0.35f, 0.75f, 1, 1};
    Color selectionColour{0.35f, 0.75f, 1, 0.4f};
    float cornerRadius = 6;

    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    bool isFocused() const { return editing_; }
    // The caret and the selection's other end, in bytes into text(); the
    // selection lies between them (none when they are equal).
    size_t caret() const { return caret_; }
    size_t selectionAnchor() const { return anchor_; }
    std::string selectedText() const;
    // Selects the whole text (the caret at its end).
    void SelectAll();

    bool acceptsPointer() const override { return true; }
    bool OnPointerDown(float x, float y) override;
    bool acceptsFocus() const override { return true; }
    void OnFocusChanged(bool focused) override;
    void UpdateFocused() override;

    std::string valueText() const override { return text_; }
    bool SetValueFromText(const std::string& text) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;

  private:
    std::string Limited(std::string text) const;
    // Replaces the selection with `typed` and puts the caret after it.
    void ReplaceSelection(const std::string& typed);
    // Moves the caret to `to`; keeps the anchor when extending the selection.
    void MoveCaret(size_t to, bool extend);
    // Where the text goes: the rectangle less its side padding.
    ScreenRect TextRect() const;
    // The byte position of the caret for a click at screen x.
    size_t PositionAt(float x) const;

    std::string text_;
    std::string original_;
    bool editing_ = false;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    mutable float scroll_ = 0;  // how far the text is shifted left to keep the caret in view
};

}  // namespace platform::ui
