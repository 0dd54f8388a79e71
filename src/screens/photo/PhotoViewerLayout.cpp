/*
 * Builds the photo viewer's scene and lays out its rows of buttons. RegisterScene gives the engine
 * a builder that adds the components first and then the controls, because the buttons and the
 * label need the viewer to exist; it stores pointers to the controls in the viewer and routes
 * clicks back to the viewer's methods. GridPanel works out its row afresh at each Layout, so
 * hiding a button closes the gap it leaves, and ScanningLabel asks the viewer for its state
 * whenever it is read.
 */
#include "screens/photo/PhotoViewerLayout.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "screens/ScreenControls.h"
#include "screens/photo/TLX_ImageReader.h"
#include "screens/photo/UB_ImageViewerControl.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "shell/UB_Activity.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace PhotoViewerLayout {

namespace ui = platform::ui;

ui::Button& IconButton(ui::Widget& parent, const std::string& name, const std::string& icon,
                       std::function<void()> onClick) {
    return ScreenControls::IconButton(parent, name, icon, std::move(onClick), 12, 8);
}

void GridPanel::Layout(const ui::ScreenRect& parentRect) {
    // Must come first: the fitting below and the children's layout work from rect_, the panel's
    // own rectangle.
    PlaceIn(parentRect);
    std::vector<ui::Widget*> shown;
    for (const auto& child : children())
        if (child->active())
            shown.push_back(child.get());
    const float n = static_cast<float>(shown.size());
    float cellW = cellSize.x, cellH = cellSize.y, gap = spacing.x;
    // A row of n cells has n - 1 gaps; the max stops an empty row from counting -1 of them. Four
    // cells of 84 with gaps of 24 need 4 * 84 + 3 * 24 = 408 pixels, so a panel 306 wide gives a
    // scale of 0.75.
    const float rowWidth = n * cellW + std::max(0.0f, n - 1) * gap;
    float scale = 1;
    if (rowWidth > rect_.width && rowWidth > 0)
        scale = rect_.width / rowWidth;
    // Tests the height after the width's shrink, so this can only lower the scale further and the
    // row still fits across. At 0.75 an 84-pixel cell is 63 high; a panel 42 high brings the scale
    // down to 0.5.
    if (cellH * scale > rect_.height && cellH > 0)
        scale = rect_.height / cellH;
    cellW *= scale;
    cellH *= scale;
    gap *= scale;
    // Offsets from the panel's centre, y up.
    float x = -(n * cellW + std::max(0.0f, n - 1) * gap) / 2;
    for (ui::Widget* cell : shown) {
        // With both anchors on one point the offsets alone set the cell's size, in pixels,
        // whatever the panel's size.
        cell->anchorMin = cell->anchorMax = {0.5f, 0.5f};
        cell->offsetMin = {x, -cellH / 2};
        cell->offsetMax = {x + cellW, cellH / 2};
        x += cellW + gap;
    }
    // Waits until the loop above has set the anchors and offsets, which place the cells. Hidden
    // children are laid out too, with the anchors they had.
    for (const auto& child : children()) child->Layout(rect_);
}

// Keeps a reference, not a copy, so the viewer must outlive the label.
ScanningLabel::ScanningLabel(std::string name, const UB_PhotoVeiwer& viewer)
    : Text(std::move(name)), viewer_(viewer) {}

std::string ScanningLabel::valueText() const {
    return viewer_.pending() ? "busy" : "done";
}

void RegisterScene(platform::Engine& engine) {
    engine.RegisterScene(kScene, [](platform::Scene& scene) {
        auto& quad = scene.AddQuad(kQuad);
        quad.opaque = true;
        scene.AddComponent<tlx::Image::TLX_ImageReader>();
        scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
        auto& viewer = scene.AddComponent<UB_PhotoVeiwer>();
        scene.AddComponent<UB_ImageViewerControl>();
        // A file that another program sends while a picture shows replaces it.
        scene.AddComponent<UB_Activity>();

        // The click handlers run long after this builder has returned, so they capture this
        // pointer by value.
        UB_PhotoVeiwer* v = &viewer;
        auto& canvas = scene.AddCanvas("Canvas_Menu");
        viewer.Canvas_Menu = &canvas;

        auto& top = canvas.Add<GridPanel>("Panel_MenuTop", ui::Color{0.05f, 0.05f, 0.07f, 0.55f});
        top.anchorMin = {0, 0.9f};
        top.anchorMax = {1, 1};
        top.cellSize = {84, 84};
        top.spacing = {24, 0};
        top.blocksPointer = true;
        viewer.Panel_MenuTop = &top;
        IconButton(top, "Btn_Back", "back", [v] { v->OnBackButtonClick(); });
        viewer.Btn_ScaneFace =
            &IconButton(top, "Btn_ScaneFace", "scan_on", [v] { v->OnBtnScaneFace(true); });
        viewer.Btn_NoScaneFace =
            &IconButton(top, "Btn_NoScaneFace", "scan_off", [v] { v->OnBtnScaneFace(false); });
        IconButton(top, "Btn_Properties", "properties", [v] { v->ShowPropertis(); });
        IconButton(top, "Btn_HideMenu", "hide_menu", [v] { v->OnHidenCanvasButton(); });

        // The lower bar is see-through: only its two buttons cover the picture.
        auto& bottom = canvas.Add<GridPanel>("Panel_MenuBot", ui::Color{0, 0, 0, 0});
        bottom.anchorMin = {0, 0.01f};
        bottom.anchorMax = {1, 0.11f};
        bottom.cellSize = {96, 96};
        viewer.Panel_MenuBot = &bottom;
        viewer.Btn_GetPrev =
            &IconButton(bottom, "Btn_GetPrev", "prev", [v] { v->OnBtnPrevImage(); });
        viewer.Btn_GetNext =
            &IconButton(bottom, "Btn_GetNext", "next", [v] { v->OnBtnNextImage(); });

        // Over the menu, and kept when the menu is hidden.
        auto& status = scene.AddCanvas("Canvas_Status");
        auto& pill = status.Add<ui::Panel>("Panel_Scanning", ui::Color{0.1f, 0.1f, 0.12f, 0.8f});
        pill.anchorMin = {0.3f, 0.82f};
        pill.anchorMax = {0.7f, 0.88f};
        pill.cornerRadius = 8;
        viewer.Panel_Scanning = &pill;
        auto& label = pill.Add<ScanningLabel>("Label_Scanning", viewer);
        label.alignment = ui::TextAlign::MiddleCenter;
        label.fontSize = 24;
        label.minFontSize = 12;
        label.colour = {1, 1, 1, 1};
        viewer.Label_Scanning = &label;
        pill.SetActive(false);
    });
}

}  // namespace PhotoViewerLayout
