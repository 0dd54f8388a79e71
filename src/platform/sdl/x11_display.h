#pragma once
// The X11 side of the SDL window: what happens when the display goes away.
// Kept apart from the backend so that Xlib's macros reach no other code.

namespace platform {

// From now on, a broken connection to the X display ends the process at once
// with exit code 1 and one logged line, instead of Xlib's exit() running the
// static destructors over the dead connection. Call after SDL opened its
// window on the X11 video driver.
void EndOnDisplayLoss();

}  // namespace platform
