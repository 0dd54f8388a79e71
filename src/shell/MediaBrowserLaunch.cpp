/*
 * Translates the gallery button's kind into the browser's file type and passes along the
 * external-manager option as it stands at that moment.
 */
#include "shell/MediaBrowserLaunch.h"

#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"

void OpenMediaBrowser(MediaBrowserKind kind) {
    using tlx::FileBrowser::TLX_FileBrowseOption;
    using tlx::FileBrowser::TLX_FileStandartType;
    TLX_FileBrowseOption::OpenGallery(
        kind == MediaBrowserKind::Video ? TLX_FileStandartType::Video : TLX_FileStandartType::Photo,
        UB_Options::isUseExternalFileManager);
}
