#pragma once
// The desktop window's place between runs: its size and position as a window
// (not full screen) are kept in the settings store under keys of their own,
// "windowX", "windowY", "windowWidth" and "windowHeight", and the next run
// opens the window there, fitted onto the displays it finds then (a display
// may have gone or changed its size since).
#include <optional>
#include <vector>

#include "platform/engine/backend.h"

namespace platform {

class Prefs;

// The smallest window kept: a smaller stored size counts as none.
inline constexpr int kMinWindowSide = 64;

// The stored place; none when a key is missing, not an integer, or the size
// is below kMinWindowSide.
std::optional<WindowRect> LoadWindowGeometry(const Prefs& prefs);
// Writes `rect` into `prefs` (the caller saves the store).
void StoreWindowGeometry(Prefs& prefs, const WindowRect& rect);

// Where a window that wants `wanted` opens on `displays` (their usable
// areas; the first one is the primary): on the display that holds its centre,
// else on the one it overlaps most, else centred on the primary one; shrunk
// to fit that display and moved until it lies wholly on it. `wanted` as it is
// when there is no display.
WindowRect FitToDisplays(const WindowRect& wanted, const std::vector<WindowRect>& displays);

}  // namespace platform
