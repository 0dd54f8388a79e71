#pragma once
// The controls the viewer and camera screens share: picture buttons and the
// translucent bars that hold them over the picture.
#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/panel.h"

namespace ScreenControls {

// A button named `name` showing the icon `icon` (assets/icons), calling
// `onClick`, with the icon's tooltip from the app's string table.
platform::ui::Button& IconButton(platform::ui::Widget& parent, const std::string& name,
                                 const std::string& icon, std::function<void()> onClick,
                                 float cornerRadius = 10, float padding = 6);

// A translucent bar named `name` that keeps presses from reaching the picture.
platform::ui::Panel& Bar(platform::ui::Widget& parent, const std::string& name);

}  // namespace ScreenControls
