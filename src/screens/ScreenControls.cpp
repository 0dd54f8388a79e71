/*
 * Adds ready-styled buttons and bars to a parent widget and returns them by reference, so that a
 * caller can go on adjusting them.
 */
#include "screens/ScreenControls.h"

#include "platform/ui/icons.h"
#include "settings/UB_Options.h"

namespace ScreenControls {

namespace ui = platform::ui;

ui::Button& IconButton(ui::Widget& parent, const std::string& name, const std::string& icon,
                       std::function<void()> onClick, float cornerRadius, float padding) {
    auto& button = parent.Add<ui::Button>(name);
    button.icon = ui::Sprite::Whole(ui::LoadIcon(icon));
    // The lambda keeps its own copy of the name, since the reference may be gone when the tooltip
    // is asked for.
    button.tooltipSource = [icon] { return UB_Options::IconTooltip(icon); };
    button.onClick = std::move(onClick);
    button.cornerRadius = cornerRadius;
    button.padding = padding;
    return button;
}

ui::Panel& Bar(ui::Widget& parent, const std::string& name) {
    auto& bar = parent.Add<ui::Panel>(name, ui::Color{0.05f, 0.05f, 0.07f, 0.55f});
    bar.blocksPointer = true;
    return bar;
}

}  // namespace ScreenControls
