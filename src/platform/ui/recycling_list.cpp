/*
 * Shows a long list through a small pool of row views. During layout PrepareContent sets the
 * content height, the base class clamps the offset, and ArrangeContent places, binds or hides
 * views for that offset. bound_ runs parallel to rows_; resetting it to -1 and laying out again is
 * how changed data reaches the views.
 */
#include "platform/ui/recycling_list.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::ui {

// At least 1, because the layout divides by the row height.
RecyclingList::RecyclingList(std::string name, float rowHeight)
    : ScrollView(std::move(name)), rowHeight_(std::max(1.0f, rowHeight)) {
    vertical = true;
    horizontal = false;
}

void RecyclingList::SetItemCount(int count) {
    itemCount_ = std::max(0, count);
    std::fill(bound_.begin(), bound_.end(), -1);
    Relayout();
}

void RecyclingList::SetRowHeight(float height) {
    rowHeight_ = std::max(1.0f, height);
    Relayout();
}

void RecyclingList::RefreshRows() {
    std::fill(bound_.begin(), bound_.end(), -1);
    Relayout();
}

Widget* RecyclingList::RowView(int index) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The index test keeps -1 from matching an unbound view.
        if (bound_[i] == index && index >= 0)
            return rows_[i];
    }
    return nullptr;
}

void RecyclingList::ScrollToItem(int index) {
    if (index < 0 || index >= itemCount_)
        return;
    const ScreenRect& c = contentRect();
    // contentRect already includes the scroll shift, so this is the row's screen rectangle, as
    // ScrollTo expects.
    ScrollTo(ScreenRect{c.x, c.y + rowHeight_ * static_cast<float>(index), c.width, rowHeight_});
}

void RecyclingList::PrepareContent() {
    // An empty list still gets height 1, since 0 would mean the viewport's height.
    contentSize = {0, std::max(rowHeight_ * static_cast<float>(itemCount_), 1.0f)};
}

void RecyclingList::ArrangeContent() {
    // Enough views for a viewport whose top row is only partly shown.
    const int fit = static_cast<int>(std::ceil(screenRect().height / rowHeight_)) + 1;
    // A viewport 200 high with rows of 48 wants 5 + 1 views, or 3 if there are just 3 items.
    const int wanted = std::clamp(fit, 0, itemCount_);
    if (wanted > rowViewCount()) {
        // A new pool size changes which view shows which item: bind them all again.
        while (rowViewCount() < wanted) {
            Widget& row = content().Add<Widget>("Row_unbound");
            if (buildRow)
                buildRow(row);
            rows_.push_back(&row);
            bound_.push_back(-1);
        }
        // Growing the pool from 6 to 8, for example, moves item 7 from view 1 to view 7.
        std::fill(bound_.begin(), bound_.end(), -1);
    }
    const int pool = rowViewCount();
    // Also keeps the remainder below from dividing by zero.
    if (pool == 0)
        return;
    const int first = std::clamp(static_cast<int>(std::floor(contentOffset().y / rowHeight_)), 0,
                                 std::max(0, itemCount_ - 1));
    const int last = std::min(itemCount_, first + pool);  // one past
    // Item i lives in view i % pool, so scrolling by one row rebinds one view.
    std::vector<bool> used(static_cast<size_t>(pool), false);
    for (int index = first; index < last; ++index) {
        // With 6 views and items 5 to 10 shown, scrolling one row brings in item 11, which takes
        // view 5 from item 5; the others stay bound.
        const size_t slot = static_cast<size_t>(index % pool);
        used[slot] = true;
        Widget& row = *rows_[slot];
        row.SetActive(true);
        row.anchorMin = {0, 1};
        row.anchorMax = {1, 1};
        // Anchored to the content's top edge with y upwards, so offsets are negative: row 2 at
        // height 40 spans -120 to -80.
        row.offsetMin = {0, -rowHeight_ * static_cast<float>(index + 1)};
        row.offsetMax = {0, -rowHeight_ * static_cast<float>(index)};
        if (bound_[slot] != index) {
            bound_[slot] = index;
            row.SetName("Row_" + std::to_string(index));
            if (bind)
                bind(row, index);
        }
    }
    for (size_t slot = 0; slot < used.size(); ++slot) {
        if (used[slot])
            continue;
        // Forgetting the item makes the view bind afresh when it is next used.
        bound_[slot] = -1;
        rows_[slot]->SetActive(false);
        rows_[slot]->SetName("Row_unbound");
    }
}

}  // namespace platform::ui
