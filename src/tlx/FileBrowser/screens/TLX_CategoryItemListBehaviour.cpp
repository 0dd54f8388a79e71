/*
 * Connects a category view to its model: the constructor finds the parts and binds the press,
 * setModel fills them, and a press passes the current category to onMainBtnUse.
 */
#include "tlx/FileBrowser/screens/TLX_CategoryItemListBehaviour.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tlx/FileBrowser/model/TLX_PathCategor.h"

namespace tlx::FileBrowser {
namespace ui = platform::ui;

TLX_CategoryItemListBehaviour::TLX_CategoryItemListBehaviour(ui::Widget& view) {
    Titie_TXT = view.FindAs<ui::Text>("title");
    Icon_Img = view.FindAs<ui::Image>("icon");
    // The handler captures this object, so the button must not be pressed after the behaviour is
    // gone.
    if (auto* button = dynamic_cast<ui::Button*>(&view))
        button->onClick = [this] { onMainBtn(); };
}

void TLX_CategoryItemListBehaviour::setModel(std::shared_ptr<TLX_PathCategor> mCat, int pNum) {
    curMCat = std::move(mCat);
    num = pNum;
    // A null category blanks the text and icon, so nothing of the previous one remains.
    if (Titie_TXT)
        Titie_TXT->text = curMCat ? curMCat->nameLocale : "";
    if (Icon_Img)
        Icon_Img->sprite = curMCat ? curMCat->IconImageSpr : ui::Sprite{};
}

void TLX_CategoryItemListBehaviour::onMainBtn() {
    if (onMainBtnUse && curMCat)
        onMainBtnUse(*curMCat);
}

}  // namespace tlx::FileBrowser
