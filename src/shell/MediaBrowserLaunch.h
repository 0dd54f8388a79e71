#pragma once
// The gallery buttons' way into the media file browser (main menu and camera
// screen): they ask for the app's saved videos or photos.
enum class MediaBrowserKind { Video, Photo };

// Opens the browser on the app's own media folder ("Save") for `kind`,
// naming the active screen as the place to come back to; with the option to
// use an external file manager on, the desktop's file dialog in that folder
// instead (TLX_FileBrowseOption::OpenGallery).
void OpenMediaBrowser(MediaBrowserKind kind);
