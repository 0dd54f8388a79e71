#pragma once
// TLX_ListItemViewsHolder is one row view of the scroll-list browser's file
// list as the recycling list reuses it: the row's root widget, the item it
// shows now, and the behaviour found on it when its parts were collected.
namespace platform::ui {
class Widget;
}

namespace tlx::FileBrowser {

class TLX_ItemListBehaviour;

class TLX_ListItemViewsHolder {
  public:
    platform::ui::Widget* root = nullptr;
    // The item shown now; -1 before the first fill.
    int itemIndex = -1;
    TLX_ItemListBehaviour* curBehaviour = nullptr;
};

}  // namespace tlx::FileBrowser
