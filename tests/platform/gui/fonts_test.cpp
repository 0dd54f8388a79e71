// The UI's face: fontconfig's sans-serif choice with Cyrillic letters, and
// the fixed DejaVu path when the lookup finds nothing usable.
#include "platform/gui/fonts.h"

#include <filesystem>
#include <memory>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

using platform::Fonts;

// Whether the face file's first face has `c`, read by fontconfig from the file itself.
bool FileHasChar(const std::string& file, FcChar32 c) {
    int count = 0;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> face(
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count),
        FcPatternDestroy);
    FcCharSet* chars = nullptr;
    return face && FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &chars) == FcResultMatch &&
           FcCharSetHasChar(chars, c);
}

TEST(UiFont, FontconfigsChoiceExistsAndHasCyrillic) {
    const std::string file = Fonts::FontconfigUiFont();
    if (file.empty())
        GTEST_SKIP() << "fontconfig knows no TrueType face with Cyrillic letters here";
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_TRUE(FileHasChar(file, 0x0416)) << file << " lacks U+0416";
    EXPECT_TRUE(FileHasChar(file, 'A')) << file;
    EXPECT_EQ(Fonts::UiFontPath(), file);
}

TEST(UiFont, TheFixedPathServesWhenTheLookupFindsNothingUsable) {
    testing_support::TempDir dir;
    const std::filesystem::path present = dir / "Face.ttf";
    testing_support::WriteFile(present, "stand-in");
    const struct {
        std::string found;
        std::string chosen;
    } cases[] = {
        {"", Fonts::kDefaultPath},
        {(dir / "missing.ttf").string(), Fonts::kDefaultPath},
        {dir.path().string(), Fonts::kDefaultPath},  // a folder is no face
        {present.string(), present.string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fonts::UiFontPath([&] { return c.found; }), c.chosen) << c.found;
    }
    EXPECT_EQ(Fonts::UiFontPath(nullptr), Fonts::kDefaultPath);
}

}  // namespace
