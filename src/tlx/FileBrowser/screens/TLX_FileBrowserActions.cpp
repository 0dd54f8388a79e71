// The file actions of the immediate-mode browser screen: their start steps,
// the end steps run by the paste buttons and by the per-frame step when the
// message box is answered, and the reload that ends every action. The steps
// themselves are shared with the scroll-list screen (FileActionSteps).
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/screens/FileActionSteps.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace tlx::FileBrowser {

using tlx::MsgBox::TLX_MsgButtonType;

// Bundles plain pointers to the screen's current objects. It is built anew for each use, because a
// kept copy would go stale once the listing, selection or string table is replaced.
FileActionSteps::Screen TLX_FileBrowserUI::Steps() const {
    return {curFiles.get(), selectFiles.get(), ErrHelper, curLocale.get()};
}

TLX_ActionsStandart TLX_FileBrowserUI::pendingAction() const {
    return selectFiles ? selectFiles->DoActionType : TLX_ActionsStandart::None;
}

// The common end of a finished action: the message box, the selection and the scroll target are
// reset even when there is no listing. The marks are cleared before the folder is read again.
void TLX_FileBrowserUI::reloadCurDir() {
    if (ErrHelper)
        ErrHelper->clear();
    if (selectFiles)
        selectFiles->Clear();
    scrolTo = -1;
    scrolDirect = 0;
    if (!curFiles)
        return;
    curFiles->SetSelectAll(false);
    curFiles->loadCurDir();
}

// Picks the start step by the action's type; the index is passed on, but the start steps here do
// not use it. CreateFolder does nothing in this switch, since it has its own start method without
// an action argument. The menu is closed afterwards in every case, even when the start step
// returned early.
void TLX_FileBrowserUI::ActionDo(const TLX_Ation& selActionFile, int iNum) {
    switch (selActionFile.StdType) {
        case TLX_ActionsStandart::Copy:
            ActionCopyStart(selActionFile, iNum);
            break;
        case TLX_ActionsStandart::Move:
            ActionMoveStart(selActionFile, iNum);
            break;
        case TLX_ActionsStandart::Delete:
            ActionDeleteStart(selActionFile, iNum);
            break;
        case TLX_ActionsStandart::Rename:
            ActionRenameStart(selActionFile, iNum);
            break;
        case TLX_ActionsStandart::Propertis:
            ActionPropertisStart(selActionFile, iNum);
            break;
        case TLX_ActionsStandart::Share:
            ActionSharedStart(selActionFile, iNum);
            break;
        case TLX_ActionsStandart::None:
        case TLX_ActionsStandart::CreateFolder:
            break;
    }
    isShowActionMenu = false;
}

// Starts the action only: the selection is collected under the Copy type, and the files are dealt
// with in ActionCopyEnd, once a target folder has been chosen.
void TLX_FileBrowserUI::ActionCopyStart(const TLX_Ation&, int) {
    if (!Steps().ready())
        return;
    FileActionSteps::Collect(Steps(), TLX_ActionsStandart::Copy);
    isShowActionMenu = false;
}

void TLX_FileBrowserUI::ActionMoveStart(const TLX_Ation&, int) {
    if (!Steps().ready())
        return;
    FileActionSteps::Collect(Steps(), TLX_ActionsStandart::Move);
    isShowActionMenu = false;
}

void TLX_FileBrowserUI::ActionCopyEnd() {
    // The last argument separates the two paste steps: false copies and true moves. A false result
    // skips the reload, so the selection and the message box stay as the step left them.
    if (Steps().ready() && FileActionSteps::CopyOrMoveEnd(Steps(), false))
        reloadCurDir();
}

void TLX_FileBrowserUI::ActionMoveEnd() {
    if (Steps().ready() && FileActionSteps::CopyOrMoveEnd(Steps(), true))
        reloadCurDir();
}

void TLX_FileBrowserUI::ActionDeleteStart(const TLX_Ation&, int) {
    if (!Steps().ready())
        return;
    FileActionSteps::DeleteStart(Steps());
    isShowActionMenu = false;
}

void TLX_FileBrowserUI::ActionDeleteEnd() {
    if (Steps().ready() && FileActionSteps::DeleteEnd(Steps()))
        reloadCurDir();
}

void TLX_FileBrowserUI::ActionRenameStart(const TLX_Ation&, int) {
    if (!Steps().ready())
        return;
    // Emptied before the dialog starts, so a name typed for an earlier rename or new folder cannot
    // be taken for this one.
    typedName_.clear();
    // When the step refuses, this method leaves the menu open; a call through ActionDo closes it
    // all the same.
    if (FileActionSteps::RenameStart(Steps()))
        isShowActionMenu = false;
}

void TLX_FileBrowserUI::ActionRenameEnd() {
    if (Steps().ready() && FileActionSteps::RenameEnd(Steps(), typedName_))
        reloadCurDir();
}

void TLX_FileBrowserUI::ActionCreateFolderStart() {
    typedName_.clear();
    if (Steps().ready())
        FileActionSteps::CreateFolderStart(Steps());
}

// Uses the same typed name buffer as renaming, which works because both start methods empty it
// first.
void TLX_FileBrowserUI::ActionCreateFolderEnd() {
    if (Steps().ready() && FileActionSteps::CreateFolderEnd(Steps(), typedName_))
        reloadCurDir();
}

void TLX_FileBrowserUI::ActionPropertisStart(const TLX_Ation&, int) {
    if (Steps().ready())
        FileActionSteps::PropertisStart(Steps(), false);
}

// Sharing has no end method of its own here: if the start step returns true, the reload follows at
// once.
void TLX_FileBrowserUI::ActionSharedStart(const TLX_Ation&, int) {
    if (Steps().ready() && FileActionSteps::ShareStart(Steps(), TLX_MsgButtonType::OK))
        reloadCurDir();
}

// The ready check must come first, because the selection and the message box are dereferenced in
// the call.
void TLX_FileBrowserUI::HandleReplies() {
    if (Steps().ready())
        FileActionSteps::HandleReplies(*this, selectFiles->DoActionType, *ErrHelper);
}

}  // namespace tlx::FileBrowser
