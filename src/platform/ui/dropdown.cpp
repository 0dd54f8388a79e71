/*
 * Keeps a chosen index and a scrolled window of rows over the options, and shows the rows as a
 * popup. The list's place is not stored: ListRect works it out from the header's rectangle, and
 * hit testing, drawing and OptionRect build on it, so they agree on where a row is. A press
 * records what it hit, and the release acts on that record. Choices by pointer or by text go
 * through SetValue, which calls the handler if the index changed, while SetOptions and
 * SetValueWithoutNotify stay silent.
 */
#include "platform/ui/dropdown.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_system.h"
#include "platform/ui/value_text.h"

namespace platform::ui {
namespace {

// Climbs to the topmost parent, whose rectangle ListRect takes as the screen; a widget without a
// parent is its own root.
const Widget& Root(const Widget& widget) {
    const Widget* w = &widget;
    while (w->parent()) w = w->parent();
    return *w;
}

}  // namespace

Dropdown::Dropdown(std::string name, std::vector<std::string> options) : Widget(std::move(name)) {
    SetOptions(std::move(options));
}

void Dropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    if (options_.empty()) {
        value_ = -1;
        Close();
    } else if (value_ < 0 || value_ >= static_cast<int>(options_.size())) {
        value_ = 0;
    }
    // Scrolls to the same row again because a shorter list may have left firstVisible_ past the
    // last full page.
    ScrollList(firstVisible_);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = options_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    if (value_ == before)
        return;
    // Calls a copy, so that the handler may replace onValueChanged or destroy this dropdown while
    // it runs.
    if (std::function<void(int)> handler = onValueChanged)
        handler(value_);
}

void Dropdown::Open() {
    if (open_ || options_.empty())
        return;
    open_ = true;
    // Puts the chosen row near the middle. With 20 options, 6 rows and value 10 the list starts at
    // 7; for value 19 it would start at 16, which ScrollList limits to 14.
    ScrollList(value_ - VisibleRows() / 2);
    OpenPopup(this);
}

void Dropdown::Close() {
    // Asks for the owner first, so that closing this dropdown leaves another widget's popup open.
    if (OpenPopupOwner() == this)
        ClosePopup(this);
    open_ = false;
}

int Dropdown::VisibleRows() const {
    // A maxVisibleOptions of zero or less counts as 1, which also keeps the upper bound of the
    // clamp from falling below 0.
    return std::clamp(static_cast<int>(options_.size()), 0, std::max(1, maxVisibleOptions));
}

void Dropdown::ScrollList(int first) {
    firstVisible_ =
        std::clamp(first, 0, std::max(0, static_cast<int>(options_.size()) - VisibleRows()));
}

ScreenRect Dropdown::ListRect() const {
    const float height = rect_.height * static_cast<float>(VisibleRows());
    const ScreenRect& screen = Root(*this).screenRect();
    const float below = rect_.y + rect_.height;
    const float roomBelow = screen.y + screen.height - below;
    const float roomAbove = rect_.y - screen.y;
    // Opens below when the list fits there or when there is at least as much room as above. With a
    // screen 1080 high and a header 60 high at y 900, six rows need 360 but have 120 below, so the
    // list goes above, at y 540.
    const float y = (height <= roomBelow || roomBelow >= roomAbove) ? below : rect_.y - height;
    return {rect_.x, y, rect_.width, height};
}

ScreenRect Dropdown::OptionRect(int index) const {
    const int row = index - firstVisible_;
    if (index < 0 || index >= static_cast<int>(options_.size()) || row < 0 || row >= VisibleRows())
        return {};
    const ScreenRect list = ListRect();
    return {list.x, list.y + rect_.height * static_cast<float>(row), list.width, rect_.height};
}

int Dropdown::OptionAt(float x, float y) const {
    const ScreenRect list = ListRect();
    // The height test keeps the division below from dividing by zero. A closed list has no options
    // to hit, so a press then counts as one on the header.
    if (!open_ || !list.Contains(x, y) || rect_.height <= 0)
        return -1;
    const int row = static_cast<int>((y - list.y) / rect_.height);
    const int index = firstVisible_ + row;
    return index < static_cast<int>(options_.size()) ? index : -1;
}

bool Dropdown::PopupContains(float x, float y) const {
    return open_ && ListRect().Contains(x, y);
}

bool Dropdown::OnPointerDown(float x, float y) {
    pressedOption_ = OptionAt(x, y);
    pressedHeader_ = pressedOption_ < 0;
    return true;
}

void Dropdown::OnPointerUp(float x, float y, bool inside) {
    // The record is copied and cleared before any return, so a refused release leaves nothing
    // behind for the next one.
    const int option = pressedOption_;
    const bool header = pressedHeader_;
    pressedOption_ = -1;
    pressedHeader_ = false;
    if (!inside || !activeInHierarchy() || !interactable)
        return;
    if (option >= 0) {
        // The release must be on the option that was pressed; sliding to another row, or scrolling
        // the list in between, chooses nothing and leaves the list open.
        if (OptionAt(x, y) != option)
            return;
        Close();
        SetValue(option);  // last: the handler may destroy this dropdown
    } else if (header) {
        if (open_) {
            Close();
        } else {
            Open();
        }
    }
}

void Dropdown::OnScroll(float notches) {
    // Positive notches move towards the first option. Less than half a notch rounds to 0 and does
    // not scroll.
    if (open_)
        ScrollList(firstVisible_ - static_cast<int>(std::lround(notches)));
}

std::string Dropdown::valueText() const {
    return std::to_string(value_);
}

bool Dropdown::SetValueFromText(const std::string& text) {
    int index = 0;
    // An index out of range is refused here, whereas SetValue would clamp it to a valid one.
    if (!ParseIndex(text, index) || index < 0 || index >= static_cast<int>(options_.size()))
        return false;
    SetValue(index);
    return true;
}

ScreenRect Dropdown::CaptionRect() const {
    const float arrow = rect_.height * 0.3f;
    const float pad = rect_.height * 0.3f;
    // Leaves a pad at the left and on both sides of the arrow. A header 300 by 50 has pad and
    // arrow of 15 each, so the caption is 240 wide.
    return {rect_.x + pad, rect_.y, rect_.width - 3 * pad - arrow, rect_.height};
}

float Dropdown::CaptionFontSize(const std::string& option) const {
    return FitFontSize(option, fontSize, minFontSize, CaptionRect().width);
}

void Dropdown::DrawSelf(ImDrawList* drawList) {
    if (!drawList)
        return;
    const float dim = interactable ? 1.0f : 0.5f;
    Color background = backgroundColour;
    if (IsHovered(this) && interactable)
        background = {background.r + 0.08f, background.g + 0.08f, background.b + 0.08f,
                      background.a};
    FillRect(drawList, rect_, background * Color{1, 1, 1, dim}, cornerRadius);
    const float arrow = rect_.height * 0.3f;
    const float pad = rect_.height * 0.3f;
    if (value_ >= 0)
        DrawText(drawList, CaptionRect(), options_[value_], CaptionFontSize(options_[value_]),
                 textColour * Color{1, 1, 1, dim}, TextAlign::MiddleLeft);
    const float ax = rect_.x + rect_.width - pad - arrow;
    const float ay = rect_.centerY();
    const ImU32 col = ToDrawColor(textColour * Color{1, 1, 1, dim});
    if (open_) {
        drawList->AddTriangleFilled({ax, ay + arrow * 0.3f}, {ax + arrow * 0.5f, ay - arrow * 0.3f},
                                    {ax + arrow, ay + arrow * 0.3f}, col);
    } else {
        drawList->AddTriangleFilled({ax, ay - arrow * 0.3f}, {ax + arrow, ay - arrow * 0.3f},
                                    {ax + arrow * 0.5f, ay + arrow * 0.3f}, col);
    }
}

void Dropdown::DrawPopup(ImDrawList* drawList) {
    if (!drawList || !open_)
        return;
    const ScreenRect list = ListRect();
    FillRect(drawList, list, listColour, cornerRadius);
    StrokeRect(drawList, list, {1, 1, 1, 0.25f}, 1.0f, cornerRadius);
    const Vec2 pointer = PointerPosition();
    const int hovered = OptionAt(pointer.x, pointer.y);
    const float pad = rect_.height * 0.3f;
    drawList->PushClipRect({list.x, list.y}, {list.x + list.width, list.y + list.height}, true);
    for (int i = firstVisible_; i < firstVisible_ + VisibleRows(); ++i) {
        const ScreenRect row = OptionRect(i);
        if (i == value_)
            FillRect(drawList, row, selectedColour);
        // Drawn over the selected colour, not instead of it; both are translucent by default, so a
        // row that is chosen and hovered shows the two blended.
        if (i == hovered)
            FillRect(drawList, row, highlightColour);
        DrawText(drawList, {row.x + pad, row.y, row.width - 2 * pad, row.height}, options_[i],
                 fontSize, textColour, TextAlign::MiddleLeft);
    }
    if (static_cast<int>(options_.size()) > VisibleRows()) {
        // Where the shown rows sit in the whole list.
        const float total = static_cast<float>(options_.size());
        // The bar covers the same share of the list as the shown rows do of the options: 6 of 12
        // in a list 360 high give 180, and a first row of 3 puts it 90 down.
        const float barHeight = list.height * static_cast<float>(VisibleRows()) / total;
        const float barY = list.y + list.height * static_cast<float>(firstVisible_) / total;
        FillRect(drawList, {list.x + list.width - 6, barY, 4, barHeight}, {1, 1, 1, 0.35f}, 2);
    }
    drawList->PopClipRect();
}

}  // namespace platform::ui
