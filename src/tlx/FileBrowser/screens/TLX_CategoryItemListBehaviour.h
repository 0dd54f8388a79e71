#pragma once
// TLX_CategoryItemListBehaviour drives one category view of the scroll-list
// browser: the category's text and icon, and a press that reports the
// category.
#include <functional>
#include <memory>

#include "platform/engine/component.h"

namespace platform::ui {
class Widget;
class Text;
class Image;
}  // namespace platform::ui

namespace tlx::FileBrowser {

class TLX_PathCategor;

class TLX_CategoryItemListBehaviour : public platform::Component {
  public:
    // Finds the parts of `view` ("title", "icon") and binds its press (the
    // view itself is a button) to onMainBtn.
    explicit TLX_CategoryItemListBehaviour(platform::ui::Widget& view);

    std::function<void(const TLX_PathCategor& category)> onMainBtnUse;
    platform::ui::Text* Titie_TXT = nullptr;
    platform::ui::Image* Icon_Img = nullptr;
    int num = -1;
    std::shared_ptr<TLX_PathCategor> curMCat;

    // Remembers the category and its position; shows its text and icon.
    void setModel(std::shared_ptr<TLX_PathCategor> mCat, int pNum);
    void onMainBtn();
};

}  // namespace tlx::FileBrowser
