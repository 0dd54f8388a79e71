// Text layout of the GUI pass: lines broken at line breaks and, with word
// wrap, where words no longer fit; drawn aligned inside a control; measured
// for GUIStyle::CalcSize and CalcHeight.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/gui/fonts.h"
#include "platform/gui/imgui_pass_parts.h"

namespace platform {
namespace pass {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// Splits `text` into the lines drawn: at line breaks, and where words no
// longer fit `wrapWidth` when it is positive. Blanks at a wrap are dropped.
std::vector<Line> LayoutLines(const ImFont* font, float size, const std::string& text,
                              float wrapWidth) {
    std::vector<Line> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    const float scale = size / font->FontSize;
    while (true) {
        const char* lineEnd = std::find(s, end, '\n');
        if (wrapWidth > 0 && s != lineEnd) {
            const char* p = s;
            while (p < lineEnd) {
                const char* cut = font->CalcWordWrapPositionA(scale, p, lineEnd, wrapWidth);
                if (cut <= p) {
                    // Not even one character fits: take one anyway.
                    unsigned int c = 0;
                    cut = p + std::max(ImTextCharFromUtf8(&c, p, lineEnd), 1);
                }
                const char* shown = cut;
                while (shown > p && IsBlank(shown[-1])) --shown;
                lines.emplace_back(p, shown);
                p = cut;
                while (p < lineEnd && IsBlank(*p)) ++p;
            }
        } else {
            lines.emplace_back(s, lineEnd);
        }
        if (lineEnd == end)
            break;
        s = lineEnd + 1;
    }
    return lines;
}

float LineWidth(const ImFont* font, float size, const Line& line) {
    return font->CalcTextSizeA(size, FLT_MAX, 0, line.first, line.second).x;
}

// Draws `text` inside `r` less the padding, placed by the style's alignment.
void DrawText(ImDrawList* dl, const ImRect& r, const std::string& text, const GUIStyle& style) {
    if (text.empty() || style.textColor.a <= 0)
        return;
    float scale = 1;
    const ImFont* font = Fonts::ForSize(FontSizeOf(style), scale);
    if (!font)
        return;
    const float size = font->FontSize * scale;
    const ImRect inner(r.Min.x + style.padding, r.Min.y + style.padding, r.Max.x - style.padding,
                       r.Max.y - style.padding);
    const std::vector<Line> lines =
        LayoutLines(font, size, text, style.wordWrap ? inner.GetWidth() : 0);
    const int anchor = static_cast<int>(style.alignment);
    const int column = anchor % 3,
              row = anchor / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float blockHeight = size * static_cast<float>(lines.size());
    float y = inner.Min.y;
    // A text taller than the rectangle starts at its top, so its first line
    // (where a message begins) stays inside.
    const bool fits = blockHeight <= inner.GetHeight();
    if (row == 1 && fits)
        y = inner.Min.y + (inner.GetHeight() - blockHeight) * 0.5f;
    if (row == 2 && fits)
        y = inner.Max.y - blockHeight;
    if (style.clipText)
        dl->PushClipRect(r.Min, r.Max, true);
    const ImU32 color = ToU32(style.textColor);
    for (const Line& line : lines) {
        float x = inner.Min.x;
        if (column != 0) {
            const float width = LineWidth(font, size, line);
            x = column == 1 ? inner.Min.x + (inner.GetWidth() - width) * 0.5f : inner.Max.x - width;
        }
        // Whole pixels keep glyphs sharp.
        dl->AddText(font, size, ImVec2(std::floor(x + 0.5f), std::floor(y + 0.5f)), color,
                    line.first, line.second);
        y += size;
    }
    if (style.clipText)
        dl->PopClipRect();
}

}  // namespace pass

using namespace pass;

Vec2 GUIStyle::CalcSize(const std::string& text) const {
    float scale = 1;
    const ImFont* font = Fonts::ForSize(FontSizeOf(*this), scale);
    if (!font)
        return {2 * padding, 2 * padding};
    const float size = font->FontSize * scale;
    float width = 0;
    const std::vector<Line> lines = LayoutLines(font, size, text, 0);
    for (const Line& line : lines) width = std::max(width, LineWidth(font, size, line));
    return {std::ceil(width) + 2 * padding, size * static_cast<float>(lines.size()) + 2 * padding};
}

float GUIStyle::CalcHeight(const std::string& text, float width) const {
    float scale = 1;
    const ImFont* font = Fonts::ForSize(FontSizeOf(*this), scale);
    if (!font)
        return 2 * padding;
    const float size = font->FontSize * scale;
    const float wrap = wordWrap ? std::max(width - 2 * padding, 1.0f) : 0;
    return size * static_cast<float>(LayoutLines(font, size, text, wrap).size()) + 2 * padding;
}

}  // namespace platform
