/*
 * Ties one list row to the file it currently shows, so the row can be reused for another file.
 * setModel sets the name, a stock icon and the mark at once, and Update swaps in the preview
 * picture when the file has one. Selection is stored in the file, not in the row, so it survives
 * rebinding.
 */
#include "tlx/FileBrowser/screens/TLX_ItemListBehaviour.h"

#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tlx/FileBrowser/model/TLX_File.h"

namespace tlx::FileBrowser {
namespace ui = platform::ui;

TLX_ItemListBehaviour::TLX_ItemListBehaviour(ui::Widget& row)
    : folderIcon_(ui::LoadIcon("Icon_Folder")),
      photoIcon_(ui::LoadIcon("Icon_FilePhoto")),
      videoIcon_(ui::LoadIcon("Icon_FileVideo")) {
    Titie_TXT = row.FindAs<ui::Text>("title");
    Icon_IMG = row.FindAs<ui::Image>("icon");
    selectIcon = row.FindAs<ui::Image>("mark");
    // The click handlers capture this, so the object must stay at its address while the row's
    // buttons can be clicked.
    if (auto* main = row.FindAs<ui::Button>("main"))
        main->onClick = [this] { onMainBtn(); };
    if (auto* action = row.FindAs<ui::Button>("action"))
        action->onClick = [this] { onActionBtn(); };
    if (auto* select = row.FindAs<ui::Button>("select"))
        select->onClick = [this] { onSelectBtn(); };
}

// A photo orientation of 90 gives -90; zero is returned apart to avoid a negative zero.
float TLX_ItemListBehaviour::PreviewRotation(int degrees) {
    // The UI turns counter-clockwise for positive angles.
    return degrees == 0 ? 0.0f : -static_cast<float>(degrees);
}

void TLX_ItemListBehaviour::setModel(std::shared_ptr<TLX_File> mFile) {
    // Lets Update look for a preview again; left true, a reused row would stay on its stock icon.
    isSetPreviewIcon = false;
    curMFile = std::move(mFile);
    if (Titie_TXT)
        Titie_TXT->text = curMFile ? curMFile->FileName : "";
    if (Icon_IMG) {
        const bool folder = curMFile && curMFile->isDir;
        const bool picture = curMFile && !folder && curMFile->isImage();
        // Whatever is neither folder nor image gets the video icon, including a null file.
        Icon_IMG->SetTexture(folder ? folderIcon_ : picture ? photoIcon_ : videoIcon_);
        // Undoes the turn a previous photo may have left.
        Icon_IMG->rotationDegrees = 0;
    }
    setSelectImg();
}

void TLX_ItemListBehaviour::Update() {
    if (!curMFile || isSetPreviewIcon || !Icon_IMG)
        return;
    ui::Sprite preview = curMFile->PreviewIcon();
    // No preview yet: the flag stays false, so the next Update tries again.
    if (preview.empty())
        return;
    Icon_IMG->sprite = std::move(preview);
    Icon_IMG->rotationDegrees = PreviewRotation(curMFile->getImageOrientation());
    isSetPreviewIcon = true;
}

void TLX_ItemListBehaviour::onMainBtn() {
    if (onMainBtnUse && curMFile)
        onMainBtnUse(curMFile, num);
}

void TLX_ItemListBehaviour::onActionBtn() {
    if (onActionBtnUse && curMFile)
        onActionBtnUse(curMFile);
}

void TLX_ItemListBehaviour::onSelectBtn() {
    if (!curMFile)
        return;
    curMFile->isSelect = !curMFile->isSelect;
    setSelectImg();
}

void TLX_ItemListBehaviour::setSelectImg() {
    if (selectIcon)
        selectIcon->SetActive(curMFile && curMFile->isSelect);
}

}  // namespace tlx::FileBrowser
