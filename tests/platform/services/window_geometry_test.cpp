// The window's place between runs: kept in and read back from the settings
// file, and fitted onto the displays of the next run.
#include "platform/services/window_geometry.h"

#include <gtest/gtest.h>

#include "platform/services/prefs.h"
#include "support/TestSupport.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(WindowGeometry, ThePlaceKeptInTheSettingsFileComesBackInTheNextRun) {
    TempDir dir;
    const auto file = dir / "settings.json";
    WriteFile(file, R"({"CameraFPS": 15})");
    {
        // The block ends the first Prefs before the second one opens the file, so the values
        // compared below have come through the disk.
        Prefs prefs(file);
        EXPECT_EQ(LoadWindowGeometry(prefs), std::nullopt) << "nothing kept yet";
        // A negative x is a valid place, as on a display left of the primary; only the sizes have
        // to be positive.
        StoreWindowGeometry(prefs, {-20, 35, 800, 600});
        ASSERT_TRUE(prefs.Save());
    }
    Prefs next(file);
    EXPECT_EQ(LoadWindowGeometry(next), (WindowRect{-20, 35, 800, 600}));
    EXPECT_EQ(next.GetInt("CameraFPS", 0), 15) << "the other settings stay";
}

// Each text breaks one rule: a missing height, a string for a number, a fraction, a zero width and
// a negative height. One bad value discards the whole place, so no window opens with a mix of kept
// and default numbers.
TEST(WindowGeometry, ABrokenOrPartPlaceCountsAsNone) {
    const char* files[] = {
        R"({"windowX": 10, "windowY": 10, "windowWidth": 800})",
        R"({"windowX": "left", "windowY": 10, "windowWidth": 800, "windowHeight": 600})",
        R"({"windowX": 10, "windowY": 10, "windowWidth": 800, "windowHeight": 2.5})",
        R"({"windowX": 10, "windowY": 10, "windowWidth": 0, "windowHeight": 600})",
        R"({"windowX": 10, "windowY": 10, "windowWidth": 800, "windowHeight": -600})",
    };
    for (const char* text : files) {
        TempDir dir;
        WriteFile(dir / "settings.json", text);
        EXPECT_EQ(LoadWindowGeometry(Prefs(dir / "settings.json")), std::nullopt) << text;
    }
}

TEST(WindowGeometry, APlaceIsFittedOntoTheDisplaysThereAreNow) {
    // A 1920x1080 primary display with a 1280x1024 one to its right.
    const std::vector<WindowRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowRect wanted;
        std::vector<WindowRect> displays;
        WindowRect opened;
    };
    // The display is the one holding the window's centre, else the one overlapped most, else the
    // first. At {1500, 900, 540, 400} the centre (1770, 1100) is on neither; the primary is
    // overlapped by 420 x 180 and the second by 120 x 124, so the primary wins and the window
    // moves to 1920 - 540 = 1380 and 1080 - 400 = 680. With no overlap it is centred: (1920 - 600)
    // / 2 = 660 and (1080 - 400) / 2 = 340.
    const Case cases[] = {
        {"wholly on a display: as it was", {100, 50, 540, 960}, two, {100, 50, 540, 960}},
        {"on the second display", {2000, 10, 600, 400}, two, {2000, 10, 600, 400}},
        {"hanging off the bottom right: moved in",
         {1500, 900, 540, 400},
         two,
         {1380, 680, 540, 400}},
        {"centre on the second, hanging off it: moved onto it",
         {2900, -50, 400, 300},
         two,
         {2800, 0, 400, 300}},
        {"centre off every display: onto the one it overlaps most",
         {-300, 100, 400, 300},
         two,
         {0, 100, 400, 300}},
        {"larger than its display: shrunk to it", {10, 10, 3000, 2000}, two, {0, 0, 1920, 1080}},
        {"its display has gone: centred on the primary",
         {2000, 100, 600, 400},
         {{0, 0, 1920, 1080}},
         {660, 340, 600, 400}},
        {"no display known: as it was", {5, 5, 300, 200}, {}, {5, 5, 300, 200}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitToDisplays(c.wanted, c.displays), c.opened) << c.what;
}
