#pragma once
// A RecyclingList is a vertical scroll view over `itemCount` items of one row
// height that keeps only as many row views as fit in its viewport, plus one.
// When it scrolls, row views leaving the viewport are bound to the items
// coming in (the bind callback fills them) instead of new views being made,
// so a list of thousands of files costs a handful of widgets.
//
// Each row view is named "Row_<index>" after the item it shows now, so
// scripts and tests find "Row_12" once item 12 is on screen. Row views built
// but not showing an item are hidden and named "Row_unbound".
#include <functional>
#include <vector>

#include "platform/ui/scroll_view.h"

namespace platform::ui {

class RecyclingList : public ScrollView {
  public:
    RecyclingList(std::string name, float rowHeight);

    // Builds a new row view's children once (the row itself is a plain widget
    // filling the row); may be empty.
    std::function<void(Widget& row)> buildRow;
    // Fills `row` for item `index`: called when a row view starts showing an
    // item, and again for every shown row after RefreshRows or SetItemCount.
    std::function<void(Widget& row, int index)> bind;

    int itemCount() const { return itemCount_; }
    // Changes the number of items; the shown rows are bound again.
    void SetItemCount(int count);
    float rowHeight() const { return rowHeight_; }
    void SetRowHeight(float height);
    // Binds every shown row again (the items' data changed).
    void RefreshRows();

    // Row views made so far (they are never destroyed while the list lives).
    int rowViewCount() const { return static_cast<int>(rows_.size()); }
    // The row view showing `index`, or null when that item is not on screen.
    Widget* RowView(int index);
    // Scrolls the least that shows item `index` whole.
    void ScrollToItem(int index);

  protected:
    void PrepareContent() override;
    void ArrangeContent() override;

  private:
    std::vector<Widget*> rows_;
    std::vector<int> bound_;  // the item each row view shows, -1 for none
    int itemCount_ = 0;
    float rowHeight_;
};

}  // namespace platform::ui
