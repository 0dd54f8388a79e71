/*
 * Keeps a row-by-row grid of template-built children in step with a wanted count. The widget tree
 * owns the items, while items_ holds plain pointers in index order, so both must change together
 * in SetCount. Layout and RequiredHeight share CellSizeFor and the same column rule, which keeps
 * the reported height in line with the placed cells.
 */
#include "platform/ui/template_view.h"

#include <algorithm>

namespace platform::ui {

void AppendNameSuffix(Widget& root, const std::string& suffix) {
    for (const auto& child : root.children()) {
        child->SetName(child->name() + suffix);
        AppendNameSuffix(*child, suffix);
    }
}

TemplateView::TemplateView(std::string name, std::string itemPrefix, WidgetTemplate itemTemplate)
    : Widget(std::move(name)),
      itemPrefix_(std::move(itemPrefix)),
      template_(std::move(itemTemplate)) {}

void TemplateView::SetCount(int count) {
    count = std::max(0, count);
    while (static_cast<int>(items_.size()) > count) {
        Widget* last = items_.back();
        items_.pop_back();
        std::unique_ptr<Widget> removed = RemoveChild(last);  // destroyed at the end of this step
    }
    while (static_cast<int>(items_.size()) < count) {
        const int index = static_cast<int>(items_.size());
        const std::string suffix = "_" + std::to_string(index);
        Widget& item = Add<Widget>(itemPrefix_ + suffix);
        items_.push_back(&item);
        if (template_)
            template_(item, index);
        // Runs after the template so that it reaches the widgets just built; the item's own name
        // already has the suffix.
        AppendNameSuffix(item, suffix);
    }
}

Widget* TemplateView::Item(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

Vec2 TemplateView::CellSizeFor(float width) const {
    const int cols = std::max(1, columns);
    // The gaps are taken off before sharing: width 320 with 3 columns and spacing 10 gives (320 -
    // 20) / 3 = 100.
    const float cellWidth =
        cellSize.x > 0 ? cellSize.x
                       : std::max(0.0f, (width - spacing.x * static_cast<float>(cols - 1)) / cols);
    return {cellWidth, cellSize.y};
}

float TemplateView::RequiredHeight(float width) const {
    if (items_.empty())
        return 0;
    const int cols = std::max(1, columns);
    // Rounds up, so 7 items in 3 columns take 3 rows.
    const int rows = (count() + cols - 1) / cols;
    const float cellHeight = CellSizeFor(width < 0 ? rect_.width : width).y;
    return static_cast<float>(rows) * cellHeight + static_cast<float>(rows - 1) * spacing.y;
}

void TemplateView::Layout(const ScreenRect& parentRect) {
    PlaceIn(parentRect);
    const int cols = std::max(1, columns);
    const Vec2 cell = CellSizeFor(rect_.width);
    for (int i = 0; i < count(); ++i) {
        Widget& item = *items_[static_cast<size_t>(i)];
        const float left = static_cast<float>(i % cols) * (cell.x + spacing.x);
        const float top = static_cast<float>(i / cols) * (cell.y + spacing.y);
        // Both anchors sit at the top-left corner and offsets count upwards, hence the negative y.
        // This must precede the children's layout below, which uses these values.
        item.anchorMin = {0, 1};
        item.anchorMax = {0, 1};
        item.offsetMin = {left, -(top + cell.y)};
        item.offsetMax = {left + cell.x, -top};
    }
    for (const auto& child : children()) child->Layout(rect_);
}

}  // namespace platform::ui
