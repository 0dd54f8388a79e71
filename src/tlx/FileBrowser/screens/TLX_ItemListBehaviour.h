#pragma once
// TLX_ItemListBehaviour drives one row view of the scroll-list browser: it
// shows one entry (its name, a stock icon for a folder, a picture or any
// other file, the selection mark) and reports the presses of the row's three
// controls: the name area ("main", the entry's main action), the actions
// button ("action", the action menu) and the icon ("select", the selection
// mark). Once the listing's preview loader has made the entry's preview, the
// row's per-frame step puts it into the icon, turned by the entry's camera
// orientation. The row view is reused for other entries while the list
// scrolls; setModel starts over for each.
#include <functional>
#include <memory>

#include "platform/engine/component.h"
#include "platform/gui/texture.h"

namespace platform::ui {
class Widget;
class Text;
class Image;
}  // namespace platform::ui

namespace tlx::FileBrowser {

class TLX_File;

class TLX_ItemListBehaviour : public platform::Component {
  public:
    using MainHandler = std::function<void(const std::shared_ptr<TLX_File>& entry, int row)>;
    using ActionHandler = std::function<void(const std::shared_ptr<TLX_File>& entry)>;

    // Finds the parts of `row` ("title", "icon", "mark", and the buttons
    // "main", "action", "select") and binds the buttons to the handlers below.
    explicit TLX_ItemListBehaviour(platform::ui::Widget& row);

    MainHandler onMainBtnUse;
    ActionHandler onActionBtnUse;
    platform::ui::Text* Titie_TXT = nullptr;
    platform::ui::Image* Icon_IMG = nullptr;
    platform::ui::Image* selectIcon = nullptr;
    int num = -1;
    std::shared_ptr<TLX_File> curMFile;
    bool isSetPreviewIcon = false;

    // Shows `mFile`: its name, the stock icon upright, its selection mark.
    void setModel(std::shared_ptr<TLX_File> mFile);
    // The handlers of the name area, the actions button and the icon.
    void onMainBtn();
    void onActionBtn();
    // Toggles the entry's selection mark and shows it.
    void onSelectBtn();
    // Shows selectIcon exactly when the entry is selected.
    void setSelectImg();

    // The preview, once the entry has one.
    void Update() override;

    // Degrees the icon turns for a camera orientation of `degrees` (0, 90,
    // 180, 270): clockwise on screen, the turn that shows the picture upright.
    static float PreviewRotation(int degrees);

  private:
    std::shared_ptr<platform::Texture2D> folderIcon_, photoIcon_, videoIcon_;
};

}  // namespace tlx::FileBrowser
