#pragma once
// TLX_PathCategor is one start folder of the browser: its absolute path, its
// fixed key ("Save", "MyPhoto", ...), the text shown for it and its icon,
// once for the immediate-mode screen (with the shown text as tooltip) and
// once as a sprite for the retained screen.
#include <string>

#include "platform/gui/gui_content.h"
#include "platform/ui/sprite.h"

namespace tlx::FileBrowser {

class TLX_PathCategor {
  public:
    std::string Path;
    std::string name;
    std::string nameLocale;
    platform::GUIContent GuiCntIcon;
    platform::ui::Sprite IconImageSpr;

    // Loads the icon "Icon_Categor_" + name into GuiCntIcon (tooltip
    // nameLocale) and IconImageSpr. A missing icon leaves both images empty.
    void setGuiCntIcon();
};

}  // namespace tlx::FileBrowser
