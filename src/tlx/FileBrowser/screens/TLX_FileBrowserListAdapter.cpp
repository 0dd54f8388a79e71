/*
 * Binds the recycling list's reusable row widgets to the files of a listing. Awake creates the
 * item store and installs two callbacks: one builds a row's parts and holder, the other looks the
 * holder up by its widget and fills it for the index now shown. setData must therefore come after
 * Awake; before that it does nothing. Presses travel from the row's behaviour through the adapter
 * to its own events.
 */
#include "tlx/FileBrowser/screens/TLX_FileBrowserListAdapter.h"

#include "platform/engine/scene.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/screens/FileBrowserListViews.h"

namespace tlx::FileBrowser {

TLX_FileBrowserListAdapter::TLX_FileBrowserListAdapter(platform::ui::RecyclingList& list)
    : list_(&list) {}

void TLX_FileBrowserListAdapter::Awake() {
    Data = std::make_unique<platform::ui::RecyclingItems<TLX_ListItemModel>>(*list_);
    list_->buildRow = [this](platform::ui::Widget& row) { CreateViewsHolder(row); };
    list_->bind = [this](platform::ui::Widget& row, int index) {
        auto found = byRow_.find(&row);
        if (found == byRow_.end())
            return;
        // The index has to be stored before the update, which reads it to choose the item.
        found->second->itemIndex = index;
        UpdateViewsHolder(*found->second);
    };
}

TLX_ListItemViewsHolder& TLX_FileBrowserListAdapter::CreateViewsHolder(platform::ui::Widget& row) {
    FileBrowserListViews::BuildFileRow(row);
    auto holder = std::make_unique<TLX_ListItemViewsHolder>();
    holder->root = &row;
    // The row's per-frame step (the preview) runs as a component of the screen.
    if (scene())
        holder->curBehaviour = &scene()->AddComponent<TLX_ItemListBehaviour>(row);
    TLX_ListItemViewsHolder& ref = *holder;
    // The map points to holders owned by holders_. Growth of that list moves the owning pointers
    // but not the holders, so these addresses stay valid.
    byRow_[&row] = &ref;
    holders_.push_back(std::move(holder));
    return ref;
}

void TLX_FileBrowserListAdapter::UpdateViewsHolder(TLX_ListItemViewsHolder& holder) {
    TLX_ItemListBehaviour* behaviour = holder.curBehaviour;
    // Skips a holder without a behaviour, as well as an index outside the current items, for
    // example row 5 when the new listing has three files.
    if (!behaviour || !Data || holder.itemIndex < 0 || holder.itemIndex >= Data->Count())
        return;
    behaviour->setModel(Data->Item(holder.itemIndex).mFile);
    // Assigned, not added: a reused row still reports each press once.
    behaviour->onMainBtnUse = [this](const std::shared_ptr<TLX_File>& entry, int row) {
        if (onMainBtnEvent)
            onMainBtnEvent(entry, row);
    };
    behaviour->onActionBtnUse = [this](const std::shared_ptr<TLX_File>& entry) {
        if (onActionBtnEvent)
            onActionBtnEvent(entry);
    };
    behaviour->num = holder.itemIndex;
}

void TLX_FileBrowserListAdapter::setData(const TLX_Files& FileList) {
    if (!Data)
        return;
    Data->Clear();
    // Appends in listing order, so a row's index equals the file's position in FileList.
    for (const auto& entry : FileList.FileList) Data->Insert(Data->Count(), {entry});
    list_->RefreshRows();
}

void TLX_FileBrowserListAdapter::RefreshSelectionMarks() {
    // Updates the marks on the existing rows without rebinding them, so models and callbacks stay
    // in place.
    for (const auto& holder : holders_) {
        if (holder->curBehaviour)
            holder->curBehaviour->setSelectImg();
    }
}

TLX_ListItemViewsHolder* TLX_FileBrowserListAdapter::HolderOf(int index) {
    platform::ui::Widget* row = list_->RowView(index);
    // A null row view, like an unknown one, ends as a null result, so callers must check it.
    auto found = row ? byRow_.find(row) : byRow_.end();
    return found == byRow_.end() ? nullptr : found->second;
}

}  // namespace tlx::FileBrowser
