#pragma once
// TLX_ListItemModel is one row of the scroll-list browser's file list: the
// entry it shows, shared with the listing.
#include <memory>

namespace tlx::FileBrowser {

class TLX_File;

class TLX_ListItemModel {
  public:
    std::shared_ptr<TLX_File> mFile;
};

}  // namespace tlx::FileBrowser
