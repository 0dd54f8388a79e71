#pragma once
// A Slider picks a number between minValue and maxValue (whole numbers only
// if asked) by pressing or dragging along it, left to right. onPointerDown and
// onPointerUp bracket every drag, so a video can pause while the handle moves
// and seek when it is let go; onValueChanged reports every change in between.
// Scripts read the value as a number and set it from one (clamped).
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class Slider : public Widget {
  public:
    explicit Slider(std::string name, float minValue = 0, float maxValue = 1, float value = 0);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // Sets the range (max below min is raised to min) and clamps the value into it.
    void SetRange(float minValue, float maxValue);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    // Clamps (and rounds, for whole numbers) and stores; onValueChanged runs
    // when the value changes and `notify` is set.
    void SetValue(float value, bool notify = true);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float t, bool notify = true);

    std::function<void(float)> onValueChanged;
    std::function<void()> onPointerDown;
    std::function<void()> onPointerUp;

    // Stretches of the range marked on the track (from, to in values, in
    // order), drawn over the fill: a video's moments, say.
    std::vector<std::pair<float, float>> marks;
    Color markColour{1, 0.7f, 0.1f, 0.95f};

    Color trackColour{1, 1, 1, 0.25f};
    Color fillColour{0.35f, 0.75f, 1, 0.9f};
    Color handleColour{1, 1, 1, 1};

    // True from the press until the release.
    bool isDragging() const { return dragging_; }
    // The value a pointer at screen x would pick (after the last layout).
    float ValueAt(float x) const;

    bool acceptsPointer() const override { return true; }
    bool passesDragToScroll() const override { return false; }
    bool OnPointerDown(float x, float y) override;
    void OnPointerDrag(float x, float y) override;
    void OnPointerUp(float x, float y, bool inside) override;

    std::string valueText() const override;
    bool SetValueFromText(const std::string& text) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;

  private:
    float Constrain(float value) const;

    float min_;
    float max_;
    float value_;
    bool whole_ = false;
    bool dragging_ = false;
};

}  // namespace platform::ui
