#pragma once
// A TemplateView makes its items from a template: a function that builds one
// item's widgets under the item's root. SetCount(n) instantiates the template
// until there are n items (or removes the last ones). Item i's root is named
// "<itemPrefix>_<i>" and every widget the template named inside it gets the
// suffix "_<i>", so a template's "Label" becomes "Label_3" in item 3.
//
// The items are laid out in a grid from the top-left corner: `columns` per
// row, each cellSize (a width of 0 shares the view's width among the columns),
// with `spacing` between them. As the content of a scroll view, give the
// scroll view RequiredHeight() as its content height.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace platform::ui {

// Builds one item's children under `root`; `index` is the item's position.
using WidgetTemplate = std::function<void(Widget& root, int index)>;

class TemplateView : public Widget {
  public:
    TemplateView(std::string name, std::string itemPrefix, WidgetTemplate itemTemplate);

    int columns = 1;
    Vec2 cellSize{0, 100};
    Vec2 spacing{0, 0};

    // Builds or removes items until there are `count`; kept items are not rebuilt.
    void SetCount(int count);
    int count() const { return static_cast<int>(items_.size()); }
    Widget* Item(int index) const;
    // The height the items take at `width` (the last layout's width when negative).
    float RequiredHeight(float width = -1) const;

    void Layout(const ScreenRect& parentRect) override;

  private:
    Vec2 CellSizeFor(float width) const;

    std::string itemPrefix_;
    WidgetTemplate template_;
    std::vector<Widget*> items_;
};

// Appends `suffix` to the names of every widget under `root` (not root itself).
void AppendNameSuffix(Widget& root, const std::string& suffix);

}  // namespace platform::ui
