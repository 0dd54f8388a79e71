#pragma once
// The photo viewer's scene "UB_ImageViewer": the picture quad with the
// reader, the message box, the viewer and its gesture component, and the
// menu layer "Canvas_Menu" with the upper bar "Panel_MenuTop" (back, scan
// on/off, properties, hide menu) and the lower bar "Panel_MenuBot" (previous,
// next), and over it the status layer "Canvas_Status" with "Panel_Scanning"
// around the label "Label_Scanning". Every control is named after its field
// or, for those without one, "Btn_Back", "Btn_HideMenu" and "Btn_Properties".
#include <string>

#include "platform/engine/input.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"

class UB_PhotoVeiwer;

namespace platform {
class Engine;
}

namespace PhotoViewerLayout {

constexpr const char* kScene = "UB_ImageViewer";
constexpr const char* kQuad = "Quad_Photo";

// A panel that lays its shown children out as one row of equal cells
// `spacing.x` pixels apart, centred in the panel. Cells are `cellSize`
// pixels, shrunk evenly when the row or a cell would not fit the panel.
class GridPanel : public platform::ui::Panel {
  public:
    using Panel::Panel;

    platform::Vec2 cellSize{96, 96};
    platform::Vec2 spacing{0, 0};

    void Layout(const platform::ui::ScreenRect& parentRect) override;
};

// The label that tells the user a picture is still being read or scanned.
// Scripts read the viewer's state from it, not its text: "busy" from the
// moment a picture is asked for until it is shown (with its marks when
// scanning is on), then "done".
class ScanningLabel : public platform::ui::Text {
  public:
    ScanningLabel(std::string name, const UB_PhotoVeiwer& viewer);

    std::string valueText() const override;
    bool SetValueFromText(const std::string&) override { return false; }

  private:
    const UB_PhotoVeiwer& viewer_;
};

// Registers the scene "UB_ImageViewer".
void RegisterScene(platform::Engine& engine);

}  // namespace PhotoViewerLayout
