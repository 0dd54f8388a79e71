#pragma once
// RecyclingItems is the item list behind a RecyclingList: the models of its
// rows, by index. Every change (insert, remove, clear) sets the list's item
// count at once, so the shown row views are bound again to the items now at
// their indices. The list must outlive the item list (a screen owns both).
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/recycling_list.h"

namespace platform::ui {

template <typename Model>
class RecyclingItems {
  public:
    explicit RecyclingItems(RecyclingList& list) : list_(&list) { Sync(); }

    int Count() const { return static_cast<int>(items_.size()); }
    // The item at `index` (0 <= index < Count()).
    const Model& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
    Model& Item(int index) { return items_.at(static_cast<size_t>(index)); }

    // Puts `item` before position `index` (clamped to 0 ... Count()).
    void Insert(int index, Model item) {
        index = std::clamp(index, 0, Count());
        items_.insert(items_.begin() + index, std::move(item));
        Sync();
    }
    // Removes `count` items from `from` on (the part inside the list).
    void RemoveRange(int from, int count) {
        from = std::clamp(from, 0, Count());
        const int end = std::clamp(from + std::max(0, count), from, Count());
        items_.erase(items_.begin() + from, items_.begin() + end);
        Sync();
    }
    void Clear() { RemoveRange(0, Count()); }

    RecyclingList& list() { return *list_; }

  private:
    void Sync() { list_->SetItemCount(Count()); }

    RecyclingList* list_;
    std::vector<Model> items_;
};

}  // namespace platform::ui
