#pragma once
// The templates of the scroll-list browser's views: a file row (made inside
// each row view of the recycling list) and a category view. Their parts are
// named so that behaviours and scripts find them below the view's name:
// a file row has "select" (the icon button, holding the images "icon" and
// "mark"), "main" (the name area, holding the text "title") and "action"
// (the actions button); a category view is a button holding "icon" and
// "title". Both lay their parts out from their own height, so they follow
// any row height.
#include <memory>

namespace platform::ui {
class Widget;
}

namespace tlx::FileBrowser::FileBrowserListViews {

// Builds a file row's parts under `row`.
void BuildFileRow(platform::ui::Widget& row);
// A new category view (a button), not yet placed.
std::unique_ptr<platform::ui::Widget> MakeCategoryView();

}  // namespace tlx::FileBrowser::FileBrowserListViews
