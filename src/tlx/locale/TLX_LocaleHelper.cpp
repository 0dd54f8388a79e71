/*
 * Loads the file browser's string table on first request and keeps it for later calls; when
 * loading fails, the built-in table is kept the same way, so the file is not tried again.
 */
#include "tlx/locale/TLX_LocaleHelper.h"

#include "tlx/locale/TLX_Locale.h"

namespace tlx {

std::shared_ptr<FileBrowser::TLX_FileBrowseLocale> TLX_LocaleHelper::getFileBrowseLocale() {
    if (!FileBrowseLocale) {
        TLX_Locale<FileBrowser::TLX_FileBrowseLocale> loader;
        loader.setDefaultLocale(std::make_shared<FileBrowser::TLX_FileBrowseLocaleDft>(),
                                "TLXFileBrowser");
        FileBrowseLocale = loader.GetLocale();
    }
    return FileBrowseLocale;
}

std::string TLX_LocaleHelper::IconTooltip(const std::string& icon) {
    return getFileBrowseLocale()->IconTooltip(icon);
}

}  // namespace tlx
