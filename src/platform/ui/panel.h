#pragma once
// A Panel is a filled rectangle with an optional border and rounded corners:
// the backgrounds, bars and dimmed overlays of the screens. A panel that
// blocks the pointer swallows presses, so widgets under a dialog's backdrop
// cannot be reached.
#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class Panel : public Widget {
  public:
    explicit Panel(std::string name, Color colour = {0, 0, 0, 0.6f});

    Color colour;
    Color borderColour{1, 1, 1, 0};
    float borderThickness = 0;
    float cornerRadius = 0;
    // True: presses on the panel stop here instead of reaching what is under it.
    bool blocksPointer = false;

    bool acceptsPointer() const override { return blocksPointer; }
    bool OnPointerDown(float x, float y) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;
};

}  // namespace platform::ui
