/*
 * Keeps a window rectangle as four integer settings and places one on the displays at hand.
 * Loading knows nothing of displays, so a loaded rectangle may lie outside them all until
 * FitToDisplays has picked a display, shrunk the rectangle and then moved it.
 */
#include "platform/services/window_geometry.h"

#include <algorithm>
#include <limits>

#include "platform/services/prefs.h"

namespace platform {
namespace {

constexpr const char* kX = "windowX";
constexpr const char* kY = "windowY";
constexpr const char* kWidth = "windowWidth";
constexpr const char* kHeight = "windowHeight";

long long Overlap(const WindowRect& a, const WindowRect& b) {
    const long long w = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The right and bottom edges are left out, so a point on the seam of two displays side by side
// belongs to one: with the first spanning x 0 to 1920, x 1920 is on the second.
bool Holds(const WindowRect& area, long long x, long long y) {
    return x >= area.x && x < static_cast<long long>(area.x) + area.width && y >= area.y &&
           y < static_cast<long long>(area.y) + area.height;
}

}  // namespace

std::optional<WindowRect> LoadWindowGeometry(const Prefs& prefs) {
    // A missing key, or one of another type, reads as this default.
    constexpr int kNone = std::numeric_limits<int>::min();
    const WindowRect rect{prefs.GetInt(kX, kNone), prefs.GetInt(kY, kNone),
                          prefs.GetInt(kWidth, kNone), prefs.GetInt(kHeight, kNone)};
    // A missing width or height needs no test of its own, since kNone is the lowest int and so
    // falls below kMinWindowSide.
    if (rect.x == kNone || rect.y == kNone || rect.width < kMinWindowSide ||
        rect.height < kMinWindowSide)
        return std::nullopt;
    return rect;
}

void StoreWindowGeometry(Prefs& prefs, const WindowRect& rect) {
    prefs.SetInt(kX, rect.x);
    prefs.SetInt(kY, rect.y);
    prefs.SetInt(kWidth, rect.width);
    prefs.SetInt(kHeight, rect.height);
}

WindowRect FitToDisplays(const WindowRect& wanted, const std::vector<WindowRect>& displays) {
    if (displays.empty())
        return wanted;
    const long long cx = wanted.x + static_cast<long long>(wanted.width) / 2;
    const long long cy = wanted.y + static_cast<long long>(wanted.height) / 2;
    const WindowRect* home = nullptr;
    for (const WindowRect& display : displays)
        if (Holds(display, cx, cy)) {
            home = &display;
            break;
        }
    if (!home) {
        // With a start of 0 and a strict comparison, a display that is not touched is not chosen,
        // and the earlier one wins a tie.
        long long best = 0;
        for (const WindowRect& display : displays)
            if (Overlap(wanted, display) > best) {
                best = Overlap(wanted, display);
                home = &display;
            }
    }
    const bool centre = !home;
    if (centre)
        home = &displays.front();
    WindowRect fitted = wanted;
    // Shrinking comes first because std::clamp below needs an upper bound no lower than its lower
    // one. On a display 1920 wide from x 0, a window 800 wide at x 1800 moves to x 1120.
    fitted.width = std::min(wanted.width, home->width);
    fitted.height = std::min(wanted.height, home->height);
    if (centre) {
        fitted.x = home->x + (home->width - fitted.width) / 2;
        fitted.y = home->y + (home->height - fitted.height) / 2;
    } else {
        fitted.x = std::clamp(wanted.x, home->x, home->x + home->width - fitted.width);
        fitted.y = std::clamp(wanted.y, home->y, home->y + home->height - fitted.height);
    }
    return fitted;
}

}  // namespace platform
