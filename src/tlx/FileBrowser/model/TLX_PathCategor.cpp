/*
 * Turns a start folder's key into its icon, so name and nameLocale must be set before
 * setGuiCntIcon runs.
 */
#include "tlx/FileBrowser/model/TLX_PathCategor.h"

#include "platform/ui/icons.h"

namespace tlx::FileBrowser {

void TLX_PathCategor::setGuiCntIcon() {
    auto image = platform::ui::LoadIcon("Icon_Categor_" + name);
    GuiCntIcon.image = image;
    GuiCntIcon.tooltip = nameLocale;
    IconImageSpr = image ? platform::ui::Sprite::Whole(image) : platform::ui::Sprite{};
}

}  // namespace tlx::FileBrowser
