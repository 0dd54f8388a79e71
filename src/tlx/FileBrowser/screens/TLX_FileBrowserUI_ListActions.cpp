// The file actions of the scroll-list browser screen: the handlers of the
// action menu's buttons, the end steps run by the paste buttons and by the
// per-frame step, and the reload that ends every action. The steps
// themselves are shared with the immediate-mode screen (FileActionSteps);
// this screen reads the camera data for the properties box and keeps its
// menu open behind a share failure's box until the box is answered.
#include "platform/engine/scene.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserListAdapter.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"
#include "tlx/MsgBox/TLX_MsgBoxUI.h"

namespace tlx::FileBrowser {

using tlx::MsgBox::TLX_MsgButtonType;

FileActionSteps::Screen TLX_FileBrowserUI_List::Steps() const {
    return {curFiles.get(), selectFiles.get(), ErrHelper, curLocale.get()};
}

TLX_ActionsStandart TLX_FileBrowserUI_List::pendingAction() const {
    return selectFiles ? selectFiles->DoActionType : TLX_ActionsStandart::None;
}

void TLX_FileBrowserUI_List::reloadCurDir() {
    if (ErrHelper)
        ErrHelper->clear();
    if (selectFiles)
        selectFiles->Clear();
    // Nothing stays selected, so the action menu has nothing to act on.
    isShowActionMenu = false;
    if (!curFiles)
        return;
    curFiles->SetSelectAll(false);
    curFiles->loadCurDir();
    if (scene())
        scene()->StartJob(curFiles->loadIcons());
    // The same folder: the list keeps its scroll position.
    if (fileListAdapter)
        fileListAdapter->setData(*curFiles);
}

void TLX_FileBrowserUI_List::ActionCopyStart() {
    if (!Steps().ready())
        return;
    FileActionSteps::Collect(Steps(), TLX_ActionsStandart::Copy);
    isShowActionMenu = false;
}

void TLX_FileBrowserUI_List::ActionMoveStart() {
    if (!Steps().ready())
        return;
    FileActionSteps::Collect(Steps(), TLX_ActionsStandart::Move);
    isShowActionMenu = false;
}

void TLX_FileBrowserUI_List::ActionCopyEnd() {
    if (Steps().ready() && FileActionSteps::CopyOrMoveEnd(Steps(), false))
        reloadCurDir();
}

void TLX_FileBrowserUI_List::ActionMoveEnd() {
    if (Steps().ready() && FileActionSteps::CopyOrMoveEnd(Steps(), true))
        reloadCurDir();
}

void TLX_FileBrowserUI_List::ActionDeleteStart() {
    if (!Steps().ready())
        return;
    FileActionSteps::DeleteStart(Steps());
    isShowActionMenu = false;
}

void TLX_FileBrowserUI_List::ActionDeleteEnd() {
    if (Steps().ready() && FileActionSteps::DeleteEnd(Steps()))
        reloadCurDir();
}

void TLX_FileBrowserUI_List::ActionRenameStart() {
    if (!Steps().ready())
        return;
    typedName_.clear();
    if (FileActionSteps::RenameStart(Steps()))
        isShowActionMenu = false;
}

void TLX_FileBrowserUI_List::ActionRenameEnd() {
    if (Steps().ready() && FileActionSteps::RenameEnd(Steps(), typedName_))
        reloadCurDir();
}

void TLX_FileBrowserUI_List::ActionCreateFolderStart() {
    typedName_.clear();
    if (Steps().ready())
        FileActionSteps::CreateFolderStart(Steps());
}

void TLX_FileBrowserUI_List::ActionCreateFolderEnd() {
    if (Steps().ready() && FileActionSteps::CreateFolderEnd(Steps(), typedName_))
        reloadCurDir();
}

void TLX_FileBrowserUI_List::ActionPropertisStart() {
    if (Steps().ready() && FileActionSteps::PropertisStart(Steps(), true))
        isShowActionMenu = false;
}

void TLX_FileBrowserUI_List::ActionSharedStart() {
    if (!Steps().ready())
        return;
    // A failure leaves the menu open behind its error box (OK and Cancel).
    if (FileActionSteps::ShareStart(Steps(), TLX_MsgButtonType::OKCancel)) {
        reloadCurDir();
        isShowActionMenu = false;
    }
}

void TLX_FileBrowserUI_List::HandleReplies() {
    if (Steps().ready())
        FileActionSteps::HandleReplies(*this, selectFiles->DoActionType, *ErrHelper);
}

}  // namespace tlx::FileBrowser
