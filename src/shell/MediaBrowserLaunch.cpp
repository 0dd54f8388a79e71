#include "shell/MediaBrowserLaunch.h"

#include <string>

#include "platform/log.h"

void OpenMediaBrowser(MediaBrowserKind kind) {
    platform::LogWarning(std::string("the file browser is not available yet (") +
                         (kind == MediaBrowserKind::Video ? "Video" : "Photo") + " gallery)");
}
