/*
 * Supplies the widget templates for file rows and category tiles, which compute their own geometry
 * instead of relying on fixed sizes. Constructors create the parts once; each Layout call then
 * takes the view's current rectangle, derives padding, square size and font size from its height,
 * rewrites the offsets of the parts and finally lays out the children. That order matters, since a
 * child reads the offsets when its own Layout runs. BuildFileRow puts the row template inside an
 * existing row, while MakeCategoryView hands ownership of a new tile to the caller.
 */
#include "tlx/FileBrowser/screens/FileBrowserListViews.h"

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::FileBrowser::FileBrowserListViews {
namespace {

namespace ui = platform::ui;

const ui::Color kRowColour{0.13f, 0.15f, 0.19f, 1};
const ui::Color kRowBorder{0.30f, 0.36f, 0.46f, 1};
const ui::Color kCategoryColour{0.12f, 0.17f, 0.22f, 1};

// Places `widget` at pixel offsets from its parent's lower-left corner.
void PlacePixels(ui::Widget& widget, float left, float bottom, float right, float top) {
    // With both anchors on one corner the offsets become plain coordinates, and the parent's size
    // no longer stretches the widget.
    widget.anchorMin = {0, 0};
    widget.anchorMax = {0, 0};
    widget.offsetMin = {left, bottom};
    widget.offsetMax = {right, top};
}

// Anchors on opposite corners make the widget follow its parent's size, less `inset` on each side:
// an inset of 4 in a 200 x 60 parent leaves 192 x 52.
void Fill(ui::Widget& widget, float inset = 0) {
    widget.anchorMin = {0, 0};
    widget.anchorMax = {1, 1};
    widget.offsetMin = {inset, inset};
    widget.offsetMax = {-inset, -inset};
}

ui::Button& FlatButton(ui::Widget& parent, const std::string& name) {
    auto& button = parent.Add<ui::Button>(name);
    button.normalColour = {0, 0, 0, 0};
    button.highlightedColour = {1, 1, 1, 0.08f};
    button.pressedColour = {1, 1, 1, 0.16f};
    button.padding = 2;
    return button;
}

// A file row: the icon square on the left, the actions square on the right,
// the name between them.
class FileRowView : public ui::Widget {
  public:
    FileRowView() : ui::Widget("view") {
        auto& background = Add<ui::Panel>("bg", kRowColour);
        background.borderColour = kRowBorder;
        background.borderThickness = 1;
        background.cornerRadius = 6;
        select_ = &FlatButton(*this, "select");
        auto& icon = select_->Add<ui::Image>("icon");
        icon.preserveAspect = true;
        Fill(icon, 2);
        auto& mark = select_->Add<ui::Image>("mark");
        mark.SetTexture(ui::LoadIcon("Icon_Select"));
        mark.preserveAspect = true;
        // The mark lies in the same button as the icon and starts hidden, so a new row appears
        // unselected.
        mark.SetActive(false);
        Fill(mark, 0);
        main_ = &FlatButton(*this, "main");
        title_ = &main_->Add<ui::Text>("title");
        // Long names (the saved media are named by their time) take a second line.
        title_->wordWrap = true;
        Fill(*title_, 4);
        action_ = &FlatButton(*this, "action");
        action_->icon = ui::Sprite::Whole(ui::LoadIcon("Button_Ations"));
        action_->tooltip = tlx::TLX_LocaleHelper::IconTooltip("Button_Ations");
    }

    void Layout(const ui::ScreenRect& parentRect) override {
        PlaceIn(parentRect);
        const float w = rect_.width, h = rect_.height;
        // For a row of 400 x 72, pad is 4.32 and side is 63.36. The icon then spans 4.32 to 67.68,
        // the actions square 332.32 to 395.68, and the name 72 to 328.
        const float pad = std::max(2.0f, 0.06f * h);
        const float side = std::max(0.0f, h - 2 * pad);
        // Relies on the background being the first child added in the constructor; adding another
        // part before it would stretch that part over the row instead.
        Fill(*children().front(), 1);  // the background
        PlacePixels(*select_, pad, pad, pad + side, pad + side);
        PlacePixels(*action_, w - pad - side, pad, w - pad, pad + side);
        // The right edge never falls left of the left edge, so in a row too narrow for both
        // squares the name area shrinks to zero width rather than turning negative.
        PlacePixels(*main_, 2 * pad + side, 0, std::max(2 * pad + side, w - 2 * pad - side), h);
        title_->fontSize = std::clamp(0.3f * h, 12.0f, 40.0f);
        for (const auto& child : children()) child->Layout(rect_);
    }

  private:
    // These pointers do not own the parts; the parts belong to the widget tree under this view and
    // are added in the constructor, before any Layout.
    ui::Button* select_;
    ui::Button* main_;
    ui::Button* action_;
    ui::Text* title_;
};

// A category view: its icon square on the left, its text beside it.
class CategoryView : public ui::Button {
  public:
    // Being a button itself, the tile passes the cast in TLX_CategoryItemListBehaviour, which
    // binds the press to the view and not to a part of it.
    CategoryView() : ui::Button("Cat") {
        normalColour = kCategoryColour;
        cornerRadius = 10;
        icon_ = &Add<ui::Image>("icon");
        icon_->preserveAspect = true;
        title_ = &Add<ui::Text>("title");
    }

    void Layout(const ui::ScreenRect& parentRect) override {
        PlaceIn(parentRect);
        const float w = rect_.width, h = rect_.height;
        // At a height of 100, pad is 5 and side is 90: the icon spans 5 to 95, the text starts at
        // 105 and its font size is 30.
        const float pad = std::max(3.0f, 0.05f * h);
        const float side = std::max(0.0f, h - 2 * pad);
        PlacePixels(*icon_, pad, pad, pad + side, pad + side);
        PlacePixels(*title_, 3 * pad + side, 0, std::max(3 * pad + side, w - pad), h);
        title_->fontSize = std::clamp(0.3f * h, 14.0f, 64.0f);
        for (const auto& child : children()) child->Layout(rect_);
    }

  private:
    ui::Image* icon_;
    ui::Text* title_;
};

}  // namespace

void BuildFileRow(ui::Widget& row) {
    row.AddChild(std::make_unique<FileRowView>());
}

std::unique_ptr<ui::Widget> MakeCategoryView() {
    return std::make_unique<CategoryView>();
}

}  // namespace tlx::FileBrowser::FileBrowserListViews
