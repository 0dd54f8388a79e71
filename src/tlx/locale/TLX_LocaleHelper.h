#pragma once
// The browser's string table of the process, loaded once on first use.
#include <memory>

#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"

namespace tlx {

class TLX_LocaleHelper {
  public:
    // Null until getFileBrowseLocale() first runs.
    static inline std::shared_ptr<FileBrowser::TLX_FileBrowseLocale> FileBrowseLocale;

    // The first call loads "TLXFileBrowser_<Language>.json" (or takes the
    // built-in table); every later call returns the same table.
    static std::shared_ptr<FileBrowser::TLX_FileBrowseLocale> getFileBrowseLocale();
    // The tooltip of the browser's picture button with icon `icon` in that table.
    static std::string IconTooltip(const std::string& icon);
};

}  // namespace tlx
