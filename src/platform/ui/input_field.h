#pragma once
// An InputField edits one line of text. A click gives it the keyboard focus;
// while focused it takes the text typed each frame (platform::Input's
// inputString) and Backspace, calls onValueChanged on every change, and ends
// the edit on Enter, on a press elsewhere (both keep the text) or on Escape
// (which puts back the text the edit began with). Every end of an edit calls
// onEndEdit once. An empty field shows its placeholder. Scripts read the text
// and set it, which counts as a change and an end of edit.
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
    float cornerRadius = 6;

    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    bool isFocused() const { return editing_; }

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

    std::string text_;
    std::string original_;
    bool editing_ = false;
};

}  // namespace platform::ui
