#pragma once
// TLX_FileBrowserListAdapter feeds the scroll-list browser's file list: it
// keeps the row models (Data, one TLX_ListItemModel per entry of the shown
// listing), makes a row view with its behaviour when the recycling list asks
// for one, and fills a new or reused row view for the item it shows now.
// Only as many row views exist as fit in the list's viewport (plus one).
//
// The screen sets onMainBtnEvent and onActionBtnEvent; every row calls them
// exactly once per press, however often its view has been reused.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/recycling_items.h"
#include "tlx/FileBrowser/screens/TLX_ItemListBehaviour.h"
#include "tlx/FileBrowser/screens/TLX_ListItemModel.h"
#include "tlx/FileBrowser/screens/TLX_ListItemViewsHolder.h"

namespace tlx::FileBrowser {

class TLX_Files;

class TLX_FileBrowserListAdapter : public platform::Component {
  public:
    // Feeds `list`, which must outlive the adapter (the scene holds both).
    explicit TLX_FileBrowserListAdapter(platform::ui::RecyclingList& list);

    TLX_ItemListBehaviour::MainHandler onMainBtnEvent;
    TLX_ItemListBehaviour::ActionHandler onActionBtnEvent;
    // Made when the adapter starts; null before.
    std::unique_ptr<platform::ui::RecyclingItems<TLX_ListItemModel>> Data;

    // Makes Data and hooks the adapter to the list's row requests.
    void Awake() override;

    // A new row view's holder: the row template built in `row`, the
    // behaviour found on it.
    TLX_ListItemViewsHolder& CreateViewsHolder(platform::ui::Widget& row);
    // Fills the holder's row view for the item it shows now.
    void UpdateViewsHolder(TLX_ListItemViewsHolder& holder);
    // One model per entry of `FileList`, in listing order; the shown rows are filled again.
    void setData(const TLX_Files& FileList);

    // Shows each shown row's selection mark as its entry has it now.
    void RefreshSelectionMarks();

    platform::ui::RecyclingList& list() { return *list_; }
    int rowViewCount() const { return static_cast<int>(holders_.size()); }
    // The holder of the row view showing item `index`, or null when it is not on screen.
    TLX_ListItemViewsHolder* HolderOf(int index);

  private:
    platform::ui::RecyclingList* list_;
    std::vector<std::unique_ptr<TLX_ListItemViewsHolder>> holders_;
    std::unordered_map<const platform::ui::Widget*, TLX_ListItemViewsHolder*> byRow_;
};

}  // namespace tlx::FileBrowser
