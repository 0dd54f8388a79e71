#include "shell/MediaBrowserLaunch.h"

#include "tlx/FileBrowser/TLX_FileBrowseOption.h"

void OpenMediaBrowser(MediaBrowserKind kind) {
    using tlx::FileBrowser::TLX_FileBrowseOption;
    using tlx::FileBrowser::TLX_FileStandartType;
    TLX_FileBrowseOption::openCatName = "Save";
    TLX_FileBrowseOption::LoadBrowser(kind == MediaBrowserKind::Video
                                          ? TLX_FileStandartType::Video
                                          : TLX_FileStandartType::Photo);
}
