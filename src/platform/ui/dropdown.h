#pragma once
// A Dropdown shows the chosen one of a list of options; a click opens the
// list under it (or above it, when the screen has no room below) as a popup
// drawn above every canvas. Choosing an option closes the list and calls
// onValueChanged once if the choice changed; a press anywhere outside the
// list closes it and does nothing else. Scripts read and set the chosen index.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class Dropdown : public Widget {
  public:
    explicit Dropdown(std::string name, std::vector<std::string> options = {});

    const std::vector<std::string>& options() const { return options_; }
    // Replaces the options. The chosen index stays when it still exists, else
    // becomes 0 (-1 without options), without calling onValueChanged.
    void SetOptions(std::vector<std::string> options);

    // The chosen index, -1 without options.
    int value() const { return value_; }
    // Chooses `index` (clamped to the options) and calls onValueChanged when it changed.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    std::function<void(int)> onValueChanged;

    bool isOpen() const { return open_; }
    void Open();
    void Close();
    // Rows shown at once in the open list; more scroll with the wheel.
    int maxVisibleOptions = 6;
    // The open list's rectangle, and one option's row in it (empty when that
    // option is scrolled out of the list), as of the last layout.
    ScreenRect ListRect() const;
    ScreenRect OptionRect(int index) const;

    float fontSize = 28;
    // A chosen option too wide for the caption is drawn smaller, down to this.
    float minFontSize = 14;
    // Where the chosen option shows (the rectangle less the padding and the
    // arrow), and the size `option` is drawn at there, as of the last layout.
    ScreenRect CaptionRect() const;
    float CaptionFontSize(const std::string& option) const;
    Color textColour;
    Color backgroundColour{0.12f, 0.12f, 0.14f, 0.9f};
    Color listColour{0.08f, 0.08f, 0.1f, 0.97f};
    Color selectedColour{0.35f, 0.75f, 1, 0.35f};
    Color highlightColour{1, 1, 1, 0.12f};
    float cornerRadius = 8;

    bool acceptsPointer() const override { return true; }
    bool OnPointerDown(float x, float y) override;
    void OnPointerUp(float x, float y, bool inside) override;
    // Scrolls the open list (the wheel over an open popup comes here).
    void OnScroll(float notches) override;

    bool PopupContains(float x, float y) const override;
    void DrawPopup(ImDrawList* drawList) override;
    void OnPopupClosed() override { open_ = false; }

    std::string valueText() const override;
    bool SetValueFromText(const std::string& text) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;

  private:
    int VisibleRows() const;
    int OptionAt(float x, float y) const;
    void ScrollList(int first);

    std::vector<std::string> options_;
    int value_ = -1;
    bool open_ = false;
    int firstVisible_ = 0;
    int pressedOption_ = -1;
    bool pressedHeader_ = false;
};

}  // namespace platform::ui
