#include "platform/gui/fonts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <imgui.h>

#include "platform/services/log.h"

namespace platform {
namespace {

// Base sizes about 1.6 apart: any size is within a factor of 1.26 of one of
// them up to 126 px, which keeps scaled text crisp. Five faces of ~520 glyphs
// fill a 2048 x 2048 alpha atlas.
constexpr float kBaseSizes[] = {16, 24, 40, 64, 100};
constexpr float kDefaultFontSize = 16;

struct FontSet {
    ImFontAtlas* atlas = nullptr;
    std::vector<std::pair<float, ImFont*>> faces;  // ascending size
    bool trueType = false;
    // The atlas reads the face from here (it does not own it), also when it
    // is rebuilt, so the bytes live as long as the program.
    std::vector<char> ttf;
};

FontSet& State() {
    static FontSet state;
    return state;
}

// Latin and Cyrillic, plus the dashes, quotes, ellipsis, numero and euro signs
// that Russian and English text use outside those blocks.
const ImWchar* GlyphRanges() {
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> r;
        for (const ImWchar* c = ImGui::GetIO().Fonts->GetGlyphRangesCyrillic(); *c; ++c)
            r.push_back(*c);
        const ImWchar extra[] = {0x2010, 0x2027, 0x2030, 0x203A, 0x20AC,
                                 0x20AC, 0x2116, 0x2116, 0x2122, 0x2122};
        r.insert(r.end(), std::begin(extra), std::end(extra));
        r.push_back(0);
        return r;
    }();
    return ranges.data();
}

bool ReadTrueType(const std::string& path, std::vector<char>& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // ImGui stops the program on a face it cannot parse, so check the
    // signature first: TrueType outlines, Apple's 'true' or a collection.
    static const char kSignatures[][4] = {{0, 1, 0, 0}, {'t', 'r', 'u', 'e'}, {'t', 't', 'c', 'f'}};
    const bool known =
        bytes.size() >= 12 &&
        std::any_of(std::begin(kSignatures), std::end(kSignatures),
                    [&](const char* s) { return std::memcmp(bytes.data(), s, 4) == 0; });
    if (!known) {
        why = path + " is not a TrueType font";
        return false;
    }
    return true;
}

// Whether the faces recorded by Init are still those of the current atlas
// (the context may have been recreated or the atlas cleared since).
bool Valid(const FontSet& set) {
    if (!ImGui::GetCurrentContext() || set.faces.empty())
        return false;
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas != set.atlas)
        return false;
    return std::all_of(
        set.faces.begin(), set.faces.end(), [&](const std::pair<float, ImFont*>& face) {
            return std::find(atlas->Fonts.begin(), atlas->Fonts.end(), face.second) !=
                       atlas->Fonts.end() &&
                   face.second->FontSize == face.first;
        });
}

std::string SizeList(const FontSet& set) {
    std::string list;
    for (const auto& face : set.faces) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(static_cast<int>(face.first));
    }
    return list;
}

// Whether a face fontconfig lists can be the UI's: a TrueType file (ImGui
// reads no other outlines), the first face of its file, with the letters of
// both scripts ('A' and Cyrillic 'Zhe').
bool Usable(FcPattern* face) {
    FcChar8* format = nullptr;
    FcCharSet* chars = nullptr;
    int index = 0;
    return FcPatternGetString(face, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
           std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 &&
           FcPatternGetInteger(face, FC_INDEX, 0, &index) == FcResultMatch && index == 0 &&
           FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) == FcResultMatch &&
           FcCharSetHasChar(chars, 0x0041) && FcCharSetHasChar(chars, 0x0416);
}

}  // namespace

std::string Fonts::FontconfigUiFont() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return {};
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> ownConfig(config, FcConfigDestroy);
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> wanted(FcPatternCreate(),
                                                                   FcPatternDestroy);
    std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> languages(FcLangSetCreate(),
                                                                      FcLangSetDestroy);
    if (!wanted || !languages)
        return {};
    FcLangSetAdd(languages.get(), reinterpret_cast<const FcChar8*>("ru"));
    FcLangSetAdd(languages.get(), reinterpret_cast<const FcChar8*>("en"));
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddLangSet(wanted.get(), FC_LANG, languages.get());
    FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
    FcPatternAddInteger(wanted.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    // The faces in the order of preference; the first one ImGui can use wins.
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> sorted(
        FcFontSort(config, wanted.get(), FcTrue, nullptr, &result), FcFontSetDestroy);
    if (!sorted)
        return {};
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* face = sorted->fonts[i];
        FcChar8* file = nullptr;
        if (Usable(face) && FcPatternGetString(face, FC_FILE, 0, &file) == FcResultMatch)
            return reinterpret_cast<const char*>(file);
    }
    return {};
}

std::string Fonts::UiFontPath(const FontLookup& lookup) {
    std::string found = lookup ? lookup() : std::string();
    std::error_code ec;
    if (!found.empty() && std::filesystem::is_regular_file(found, ec))
        return found;
    return kDefaultPath;
}

bool Fonts::Init(const std::string& ttfPath) {
    if (!ImGui::GetCurrentContext()) {
        LogError("Fonts::Init needs an ImGui context");
        return false;
    }
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* atlas = io.Fonts;
    if (atlas->Locked) {
        LogError("Fonts::Init cannot change the font atlas during a frame");
        return false;
    }
    FontSet& set = State();
    atlas->Clear();
    io.FontDefault = nullptr;
    set.faces.clear();
    set.atlas = atlas;
    set.trueType = false;

    std::string why;
    if (ReadTrueType(ttfPath, set.ttf, why)) {
        for (float size : kBaseSizes) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;
            // Sub-pixel placement matters for small text only.
            config.OversampleH = size <= 20 ? 2 : 1;
            config.OversampleV = 1;
            std::snprintf(config.Name, sizeof(config.Name), "%s %d px",
                          std::filesystem::path(ttfPath).stem().c_str(), static_cast<int>(size));
            ImFont* font = atlas->AddFontFromMemoryTTF(
                set.ttf.data(), static_cast<int>(set.ttf.size()), size, &config, GlyphRanges());
            if (font)
                set.faces.emplace_back(size, font);
        }
        set.trueType = !set.faces.empty() && atlas->Build();
        if (!set.trueType)
            why = "ImGui could not build " + ttfPath;
    }
    if (!set.trueType) {
        LogWarning(why + "; text uses ImGui's built-in font, without Cyrillic");
        atlas->Clear();
        set.faces.clear();
        ImFont* font = atlas->AddFontDefault();
        set.faces.emplace_back(font->FontSize, font);
        atlas->Build();
    }
    float scale = 1;
    io.FontDefault = ForSize(kDefaultFontSize, scale);
    LogInfo("fonts: " + std::string(set.trueType ? ttfPath : "ImGui's built-in font") + " at " +
            SizeList(set) + " px in a " + std::to_string(atlas->TexWidth) + " x " +
            std::to_string(atlas->TexHeight) + " atlas");
    return set.trueType;
}

bool Fonts::trueType() {
    return Valid(State()) && State().trueType;
}

std::vector<float> Fonts::baseSizes() {
    std::vector<float> sizes;
    if (Valid(State())) {
        for (const auto& face : State().faces) sizes.push_back(face.first);
    }
    return sizes;
}

ImFont* Fonts::ForSize(float px, float& scale) {
    px = std::clamp(std::isfinite(px) ? px : kDefaultFontSize, kMinSize, kMaxSize);
    ImFont* font = nullptr;
    const FontSet& set = State();
    if (Valid(set)) {
        // The nearest base size by ratio, so up- and down-scaling weigh alike.
        float best = FLT_MAX;
        for (const auto& face : set.faces) {
            const float distance = std::fabs(std::log(px / face.first));
            if (distance < best) {
                best = distance;
                font = face.second;
            }
        }
    } else if (ImGui::GetCurrentContext()) {
        const ImGuiIO& io = ImGui::GetIO();
        font = io.FontDefault ? io.FontDefault
                              : (io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0]);
    }
    scale = font && font->FontSize > 0 ? px / font->FontSize : 1.0f;
    return font;
}

float Fonts::BodySize(float dpi) {
    const float density = dpi > 0 ? dpi : 96.0f;
    return std::floor(kBodySizeAt96Dpi * density / 96.0f);
}

Vec2 Fonts::MeasureText(std::string_view text, float px, float wrapWidth) {
    float scale = 1;
    const ImFont* font = ForSize(px, scale);
    if (!font || !font->IsLoaded())
        return {};
    const float size = font->FontSize * scale;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, std::max(wrapWidth, 0.0f), text.data(),
                                              text.data() + text.size());
    // Rounded up as ImGui::CalcTextSize does, so the text fits the measured box.
    return {std::floor(extent.x + 0.95f), extent.y};
}

}  // namespace platform
