#pragma once
// The main menu's way into the media file browser: the gallery buttons ask
// for the app's saved videos or photos.
enum class MediaBrowserKind { Video, Photo };

// Opens the browser on the app's own media folder ("Save") for `kind`,
// naming the active screen as the place to come back to.
void OpenMediaBrowser(MediaBrowserKind kind);
