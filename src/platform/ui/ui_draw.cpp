/*
 * Turns colours, rectangles and text into ImGui draw calls. UiFont picks the font and size, and
 * WrapText breaks a string into lines. MeasureText and DrawText both build on these two, so a
 * measured height matches what is drawn, and FitFontSize repeats the measurement at smaller sizes.
 * A null font from UiFont is the sign that no text can be measured or drawn.
 */
#include "platform/ui/ui_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/gui/fonts.h"

namespace platform::ui {
namespace {

// The font text of `sizePx` is drawn with, and the size to draw it at
// (the requested one, within the range the font atlas serves).
struct FontChoice {
    const ImFont* font = nullptr;
    float size = 0;
};

FontChoice UiFont(float sizePx) {
    // The context is tested first because ImGui::GetIO needs one.
    if (!ImGui::GetCurrentContext() || !ImGui::GetIO().Fonts->IsBuilt())
        return {};
    float scale = 1;
    const ImFont* font = Fonts::ForSize(sizePx, scale);
    if (!font || !font->IsLoaded())
        return {};
    return {font, font->FontSize * scale};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// One byte past the UTF-8 character starting at `p`.
const char* NextChar(const char* p, const char* end) {
    // Continuation bytes have the form 10xxxxxx, so a two-byte character such as C3 A9 is stepped
    // over whole. The caller must pass p before end.
    ++p;
    while (p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
    return p;
}

void WrapParagraph(const ImFont* font, float scale, const char* begin, const char* end,
                   float wrapWidth, std::vector<std::string>& lines) {
    // An empty paragraph still yields a line, so blank lines keep their height.
    if (begin == end) {
        lines.emplace_back();
        return;
    }
    while (begin < end) {
        const char* cut = font->CalcWordWrapPositionA(scale, begin, end, wrapWidth);
        // Each pass must consume something, or the loop would not end.
        if (cut <= begin)
            cut = NextChar(begin, end);  // a single character wider than the width
        // Trailing blanks are dropped so that they do not shift centred or right-aligned lines.
        const char* lineEnd = cut;
        while (lineEnd > begin && IsBlank(lineEnd[-1])) --lineEnd;
        lines.emplace_back(begin, lineEnd);
        // Blanks at the break are swallowed, so the next line starts at a word; the paragraph's
        // own indent stays on its first line.
        begin = cut;
        while (begin < end && IsBlank(*begin)) ++begin;
    }
}

ImVec2 Min(const ScreenRect& r) {
    return {r.x, r.y};
}
ImVec2 Max(const ScreenRect& r) {
    return {r.x + r.width, r.y + r.height};
}

}  // namespace

unsigned int ToDrawColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

std::vector<std::string> WrapText(const std::string& text, float sizePx, float wrapWidth) {
    std::vector<std::string> lines;
    const FontChoice choice = UiFont(sizePx);
    const ImFont* font = choice.font;
    const char* p = text.data();
    const char* end = p + text.size();
    while (true) {
        const char* newline = std::find(p, end, '\n');
        if (font && wrapWidth > 0) {
            WrapParagraph(font, choice.size / font->FontSize, p, newline, wrapWidth, lines);
        } else {
            lines.emplace_back(p, newline);
        }
        // Tested after the piece is added, so empty text gives one empty line and "a\n" gives two
        // lines.
        if (newline == end)
            break;
        p = newline + 1;
    }
    return lines;
}

Vec2 MeasureText(const std::string& text, float sizePx, float wrapWidth) {
    const FontChoice choice = UiFont(sizePx);
    const ImFont* font = choice.font;
    if (!font || text.empty())
        return {0, 0};
    float width = 0;
    std::vector<std::string> lines = WrapText(text, sizePx, wrapWidth);
    // FLT_MAX and 0 turn off ImGui's own limits, as the lines are already broken. Line height
    // equals the font size: 3 lines at 20 make 60.
    for (const std::string& line : lines) {
        width = std::max(
            width,
            font->CalcTextSizeA(choice.size, FLT_MAX, 0, line.data(), line.data() + line.size()).x);
    }
    return {width, choice.size * static_cast<float>(lines.size())};
}

float FitFontSize(const std::string& text, float sizePx, float minSizePx, float width, float height,
                  bool wrap) {
    const auto fits = [&](float size) {
        if (height <= 0)
            return MeasureText(text, size).x <= width;
        return MeasureText(text, size, wrap ? width : 0).y <= height;
    };
    // Steps down to whole sizes, so 28.5 is followed by 27, then 26. The minimum is returned
    // without being tested, and a minimum at or above sizePx skips the loop.
    float size = sizePx;
    while (size > minSizePx && !fits(size)) size = std::max(std::floor(size - 1), minSizePx);
    return size;
}

void DrawText(ImDrawList* drawList, const ScreenRect& rect, const std::string& text, float sizePx,
              const Color& colour, TextAlign align, bool wrap) {
    const FontChoice choice = UiFont(sizePx);
    const ImFont* font = choice.font;
    const float size = choice.size;
    if (!drawList || !font || text.empty() || colour.a <= 0)
        return;
    std::vector<std::string> lines = WrapText(text, sizePx, wrap ? rect.width : 0);
    const float total = size * static_cast<float>(lines.size());
    // Relies on TextAnchor listing left, centre, right within upper, middle, lower: 5 gives column
    // 2 and row 1, middle right.
    const int a = static_cast<int>(align);
    const int column = a % 3;  // left, centre, right
    const int row = a / 3;     // upper, middle, lower
    float y = rect.y;
    // A text taller than the rectangle starts at its top, so the first line
    // (where a message begins) stays inside.
    if (row == 1 && total <= rect.height)
        y += (rect.height - total) * 0.5f;
    if (row == 2 && total <= rect.height)
        y += rect.height - total;
    const ImU32 col = ToDrawColor(colour);
    for (const std::string& line : lines) {
        const char* b = line.data();
        const char* e = b + line.size();
        float w = font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
        float x = rect.x;
        // A line wider than the rectangle gets a negative shift and overhangs both sides equally:
        // 140 in 100 starts 20 to the left.
        if (column == 1)
            x += (rect.width - w) * 0.5f;
        if (column == 2)
            x += rect.width - w;
        if (b != e)
            drawList->AddText(font, size, ImVec2(x, y), col, b, e);
        y += size;
    }
}

void FillRect(ImDrawList* drawList, const ScreenRect& rect, const Color& colour, float rounding) {
    // Empty rectangles are expected here, such as a slider's fill at its minimum.
    if (!drawList || colour.a <= 0 || rect.width <= 0 || rect.height <= 0)
        return;
    drawList->AddRectFilled(Min(rect), Max(rect), ToDrawColor(colour), rounding);
}

void StrokeRect(ImDrawList* drawList, const ScreenRect& rect, const Color& colour, float thickness,
                float rounding) {
    if (!drawList || colour.a <= 0 || thickness <= 0)
        return;
    // ImGui centres a stroke on its path, so the path moves in by half the thickness to keep the
    // outline inside.
    ScreenRect inner = Inset(rect, thickness * 0.5f);
    drawList->AddRect(Min(inner), Max(inner), ToDrawColor(colour), rounding, 0, thickness);
}

ScreenRect Inset(const ScreenRect& rect, float inset) {
    // Capped at half the size, so insetting a width of 10 by 8 leaves zero width at the centre,
    // not a negative one.
    float dx = std::min(inset, rect.width * 0.5f);
    float dy = std::min(inset, rect.height * 0.5f);
    return {rect.x + dx, rect.y + dy, rect.width - 2 * dx, rect.height - 2 * dy};
}

ScreenRect FitAspect(const ScreenRect& rect, float aspect) {
    if (aspect <= 0 || rect.width <= 0 || rect.height <= 0)
        return rect;
    float w = rect.width;
    float h = w / aspect;
    // Full width is tried first: aspect 1 in 400 by 200 would need height 400, so height becomes
    // 200 and width 200, centred 100 pixels in.
    if (h > rect.height) {
        h = rect.height;
        w = h * aspect;
    }
    return {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
}

}  // namespace platform::ui
