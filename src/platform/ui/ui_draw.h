#pragma once
// Drawing helpers the widgets share: colours, rectangles and text placed in a
// rectangle. Text goes through WrapText, MeasureText and DrawText only, which
// draw with the app's fonts (platform::Fonts; sizes outside the range the
// font atlas serves are clamped to it), so the choice of font lives in one
// place (ui_draw.cpp). Without a built font atlas, text is measured as empty
// and not drawn.
#include <string>
#include <vector>

#include "platform/gui/text_anchor.h"
#include "platform/ui/widget.h"

struct ImDrawList;

namespace platform::ui {

// A colour with components from 0 to 1, not premultiplied.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Component-wise product (a tint applied to a colour).
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
};

// The packed form ImDrawList takes (ImU32).
unsigned int ToDrawColor(const Color& colour);

using TextAlign = TextAnchor;

// The lines `text` is drawn as at `sizePx`: split at newlines and, when
// `wrapWidth` > 0, between words so that each line fits it (a word longer
// than the width is split where it must).
std::vector<std::string> WrapText(const std::string& text, float sizePx, float wrapWidth);
// Width and height of `text` drawn at `sizePx`, wrapped at `wrapWidth` when > 0.
// Zero when no font is available.
Vec2 MeasureText(const std::string& text, float sizePx, float wrapWidth = 0);
// The largest size from `sizePx` down to `minSizePx` (in whole pixels) at
// which `text` fits: on one line within `width` when `height` is 0, else
// within `height` (wrapped at `width` when `wrap`). `minSizePx` when even
// that does not fit; `sizePx` when the minimum is not smaller.
float FitFontSize(const std::string& text, float sizePx, float minSizePx, float width,
                  float height = 0, bool wrap = false);
// Draws `text` inside `rect`, aligned by `align`; with `wrap` the lines are
// wrapped at the rectangle's width. Text larger than the rectangle is not clipped.
void DrawText(ImDrawList* drawList, const ScreenRect& rect, const std::string& text, float sizePx,
              const Color& colour, TextAlign align = TextAlign::MiddleCenter, bool wrap = false);

// A filled rectangle, optionally with rounded corners.
void FillRect(ImDrawList* drawList, const ScreenRect& rect, const Color& colour,
              float rounding = 0);
// A rectangle outline `thickness` pixels wide, drawn inside `rect`.
void StrokeRect(ImDrawList* drawList, const ScreenRect& rect, const Color& colour, float thickness,
                float rounding = 0);

// `rect` shrunk by `inset` pixels on every side (never below zero size).
ScreenRect Inset(const ScreenRect& rect, float inset);
// The largest rectangle of `aspect` (width / height) centred in `rect`.
ScreenRect FitAspect(const ScreenRect& rect, float aspect);

}  // namespace platform::ui
