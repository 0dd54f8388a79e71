#include "platform/sdl/x11_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/services/log.h"

namespace platform {
namespace {

// Xlib calls this when the connection breaks and would call exit() after it;
// static destructors would then close SDL's window over the dead connection
// and spin for ever. The process ends here instead.
int OnDisplayLost(Display*) {
    LogError("the connection to the display was lost; the app ends");
    std::fflush(stderr);
    ::_exit(1);
}

}  // namespace

void EndOnDisplayLoss() {
    XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace platform
