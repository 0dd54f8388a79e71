#pragma once
// The app's text face: the desktop's sans-serif face for Latin and Cyrillic
// text as fontconfig chooses it (DejaVu Sans where fontconfig finds none), with
// its Latin and Cyrillic glyphs (and the common punctuation of Russian text), baked into ImGui's
// font atlas at a few base sizes. Any requested size is served by the nearest base size drawn
// scaled, so text from 8 to 160 px shares one atlas that stays small enough for
// a software renderer (2048 x 2048, alpha).
//
// Sizes are ImGui's: a font of N px has a line height of N pixels (ascent plus
// descent), which for DejaVu Sans is about 1.16 times its em size.
//
// The fonts live in the atlas of the current ImGui context; everything here
// needs that context.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/input.h"

struct ImFont;

namespace platform {

class Fonts {
  public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kMinSize = 8;
    static constexpr float kMaxSize = 160;
    // The smallest body text of the desktop, in pixels at 96 dpi.
    static constexpr float kBodySizeAt96Dpi = 14;

    // Finds a face file for the UI; "" when it finds none.
    using FontLookup = std::function<std::string()>;

    // The sans-serif TrueType face that fontconfig prefers among those with
    // Latin and Cyrillic glyphs; "" when fontconfig knows none.
    static std::string FontconfigUiFont();

    // The UI's face file: what `lookup` finds when that file exists, else
    // kDefaultPath.
    static std::string UiFontPath(const FontLookup& lookup = FontconfigUiFont);

    // Replaces the fonts of the current context's atlas with the face at
    // `ttfPath` at every base size, makes the 16 px one ImGui's default font,
    // and builds the atlas. Call it after ImGui::CreateContext() and before the
    // backend uploads the atlas; never between ImGui::NewFrame() and Render().
    // When the file is missing or not a TrueType font, logs a warning and uses
    // ImGui's built-in font (Latin only). True when the TrueType face loaded.
    static bool Init(const std::string& ttfPath = UiFontPath());

    // Whether the TrueType face is in use (false: ImGui's built-in font).
    static bool trueType();

    // The base sizes baked into the atlas, ascending.
    static std::vector<float> baseSizes();

    // The font to draw text `px` pixels high with, and in `scale` the factor
    // to draw it at: font->FontSize * scale == px. `px` is clamped to
    // [kMinSize, kMaxSize]. Pass the clamped size (font->FontSize * scale) to
    // ImDrawList::AddText, or PushFont the font and SetWindowFontScale(scale)
    // for ImGui's widgets. Without Init, the atlas's default font is scaled.
    static ImFont* ForSize(float px, float& scale);

    // The smallest size body text may have at `dpi` (96 when not known):
    // kBodySizeAt96Dpi in proportion to the density, in whole pixels.
    static float BodySize(float dpi);

    // The size of `text` drawn `px` high: the widest line, and the line count
    // times the line height. A positive `wrapWidth` wraps lines at word
    // boundaries to fit it, as AddText does.
    static Vec2 MeasureText(std::string_view text, float px, float wrapWidth = 0);
};

}  // namespace platform
