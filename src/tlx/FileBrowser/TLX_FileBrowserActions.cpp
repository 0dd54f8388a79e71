// The file actions of the immediate-mode browser screen: their start steps,
// the end steps run by the paste buttons and by the per-frame step when the
// message box is answered, and the reload that ends every action.
//
// Every failure of a file operation is caught and shown with the action's
// error box, not only input/output failures: a refused permission or a name
// the platform rejects (std::invalid_argument) must not end the app, and the
// pending action then ends as the user answers.
#include <exception>

#include "platform/log.h"
#include "tlx/FileBrowser/TLX_File.h"
#include "tlx/FileBrowser/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/TLX_FileBrowserUI.h"
#include "tlx/FileBrowser/TLX_Files.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/locale/TLX_Locale.h"

namespace tlx::FileBrowser {
namespace {

using tlx::MsgBox::TLX_MsgButtonType;
using tlx::MsgBox::TLX_MsgStatus;

// Built on the first call and kept until the program ends, so Text can hand out references into
// it.
const TLX_FileBrowseLocale& BuiltInTexts() {
    static const TLX_FileBrowseLocaleDft texts;
    return texts;
}

void LogFailure(const char* action, const std::string& name, const std::exception& e) {
    platform::LogWarning(std::string(action) + " '" + name + "': " + e.what());
}

}  // namespace

// The member pointer reads the same text from both tables, so a caller names it once, as in
// Text(&TLX_FileBrowseLocale::Ask_Delete). Without a current locale the built-in text is used
// directly.
const std::string& TLX_FileBrowserUI::Text(std::string TLX_FileBrowseLocale::*field) const {
    const std::string& builtIn = BuiltInTexts().*field;
    return curLocale ? TextOrBuiltIn((*curLocale).*field, builtIn) : builtIn;
}

TLX_ActionsStandart TLX_FileBrowserUI::pendingAction() const {
    return selectFiles ? selectFiles->DoActionType : TLX_ActionsStandart::None;
}

// Ends the pending action, whether it succeeded, was cancelled or had nothing to do. The box, the
// collected selection and the scroll state are reset even when there is no folder list to load
// again.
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

// Runs the start step for the chosen menu entry. The menu closes afterwards in every case, also
// when the start step returned early because nothing was marked. CreateFolder does nothing here
// because ActionCreateFolderStart is its own entry point and takes no menu action.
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

// Replaces the earlier collection with the files now marked in curFiles and records what is to be
// done with them. Callers must have checked both pointers. The type is set last, so it holds
// whatever the two calls before it do to the collection.
void TLX_FileBrowserUI::CollectSelection(TLX_ActionsStandart type) {
    selectFiles->Clear();
    selectFiles->AddSelect(*curFiles);
    selectFiles->DoActionType = type;
    isShowActionMenu = false;
}

// Only collects the files; nothing on disk changes until ActionCopyEnd runs, and the target is the
// folder shown at that time.
void TLX_FileBrowserUI::ActionCopyStart(const TLX_Ation&, int) {
    if (curFiles && selectFiles)
        CollectSelection(TLX_ActionsStandart::Copy);
}

void TLX_FileBrowserUI::ActionMoveStart(const TLX_Ation&, int) {
    if (curFiles && selectFiles)
        CollectSelection(TLX_ActionsStandart::Move);
}

void TLX_FileBrowserUI::ActionCopyEnd() {
    CopyOrMoveEnd(false);
}

void TLX_FileBrowserUI::ActionMoveEnd() {
    CopyOrMoveEnd(true);
}

// Works through the collected files and stops at the first failure, leaving the action pending.
// With A, B and C collected and B failing, A is done, B's error box goes up and C is still marked.
// OK on that box makes HandleReplies call this again, which skips A and B and goes on with C;
// Cancel drops C through reloadCurDir.
void TLX_FileBrowserUI::CopyOrMoveEnd(bool move) {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    ErrHelper->clear();
    const std::string target = curFiles->curPath;
    for (const auto& file : selectFiles->FileList) {
        if (!file->isSelect)
            continue;
        // Unmarked before the attempt, not after it, so a file that fails is passed over on the
        // next run. Otherwise OK on the error box would meet the same failure again and never
        // reach the files behind it.
        file->isSelect = false;
        try {
            if (move)
                file->Move(target);
            else
                file->Copy(target);
        } catch (const std::exception& e) {
            LogFailure(move ? "move" : "copy", file->getFullOsName(), e);
            ErrHelper->Error(TLX_MsgButtonType::OKCancel,
                             Text(move ? &TLX_FileBrowseLocale::Error_MoveFile
                                       : &TLX_FileBrowseLocale::Error_CopyFile),
                             {file->FileName, target});
            // Returns without the reload, because that would clear the collection that the next
            // run continues from.
            return;
        }
    }
    reloadCurDir();
}

// Deletes nothing yet. The selection is collected first because the question lists its names, and
// ActionDeleteEnd runs once HandleReplies sees OK.
void TLX_FileBrowserUI::ActionDeleteStart(const TLX_Ation&, int) {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    CollectSelection(TLX_ActionsStandart::Delete);
    ErrHelper->Info(TLX_MsgButtonType::OKCancel, Text(&TLX_FileBrowseLocale::Ask_Delete),
                    {selectFiles->getTextFullSeletList()});
}

// Resumes after a failure in the same way as CopyOrMoveEnd: each entry is unmarked before its
// attempt, so OK on an error box continues with the next one and Cancel leaves the rest undeleted.
void TLX_FileBrowserUI::ActionDeleteEnd() {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    ErrHelper->clear();
    for (const auto& file : selectFiles->FileList) {
        if (!file->isSelect)
            continue;
        file->isSelect = false;
        try {
            // Folders and files take different calls, and a folder is named by its path, both here
            // and in its error text.
            if (file->isDir)
                TLX_Files::deleteDir(file->path);
            else
                file->Delete();
        } catch (const std::exception& e) {
            LogFailure("delete", file->isDir ? file->path : file->getFullOsName(), e);
            if (file->isDir)
                ErrHelper->Error(TLX_MsgButtonType::OKCancel,
                                 Text(&TLX_FileBrowseLocale::Error_DeleteFolder), {file->path});
            else
                ErrHelper->Error(TLX_MsgButtonType::OKCancel,
                                 Text(&TLX_FileBrowseLocale::Error_DeleteFile), {file->FileName});
            return;
        }
    }
    reloadCurDir();
}

// Rename works on one entry, the first marked in curFiles, and does not fill the selectFiles list;
// selectFiles only carries the pending type. With nothing marked no action starts.
void TLX_FileBrowserUI::ActionRenameStart(const TLX_Ation&, int) {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    const auto file = curFiles->getItemFirstSelect();
    if (!file)
        return;
    selectFiles->DoActionType = TLX_ActionsStandart::Rename;
    // Drops the name left from an earlier rename, since typedName_ outlives the box it came from.
    typedName_.clear();
    ErrHelper->Input(file->FileName, Text(&TLX_FileBrowseLocale::Ask_Rename), {file->FileName});
    isShowActionMenu = false;
}

// Runs for OK on the input box and again for OK on the error box. If "b.txt" was typed and the
// rename failed, the second run finds no input box, keeps "b.txt" in typedName_ and tries it once
// more. The entry is looked up anew each time, so the mark must still be there.
void TLX_FileBrowserUI::ActionRenameEnd() {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    // The input box gives the new name; OK on the error box tries it again.
    if (ErrHelper->isInputText)
        typedName_ = ErrHelper->inputText;
    const auto file = curFiles->getItemFirstSelect();
    if (!file) {
        // The mark was taken off while the box was up: nothing is left to rename.
        reloadCurDir();
        return;
    }
    // The typed text has to be taken from the box before this call.
    ErrHelper->clear();
    try {
        if (file->isDir)
            file->renameDir(typedName_);
        else
            file->Rename(typedName_);
    } catch (const std::exception& e) {
        LogFailure("rename", file->getFullOsName(), e);
        ErrHelper->Error(TLX_MsgButtonType::OKCancel, Text(&TLX_FileBrowseLocale::Error_RenameFile),
                         {file->FileName, typedName_});
        return;
    }
    reloadCurDir();
}

// Needs no marked file; the new folder goes into the folder being shown, whose path the question
// names.
void TLX_FileBrowserUI::ActionCreateFolderStart() {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    selectFiles->DoActionType = TLX_ActionsStandart::CreateFolder;
    ErrHelper->Input("", Text(&TLX_FileBrowseLocale::Ask_CreateFolder), {curFiles->curPath});
}

void TLX_FileBrowserUI::ActionCreateFolderEnd() {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    // A copy, because the box is cleared before the name is used for the folder and for the error
    // text.
    const std::string name = ErrHelper->inputText;
    ErrHelper->clear();
    // Failure comes in two ways, a result of -1 or an exception, and both end as -1 so that one
    // error box serves them.
    int result = -1;
    try {
        result = curFiles->makeDir(name);
    } catch (const std::exception& e) {
        LogFailure("create folder", name, e);
        result = -1;
    }
    if (result == -1) {
        // Only Cancel is offered, so there is no retry with the same name: the answer leads
        // HandleReplies to reloadCurDir, and the user starts again to type another.
        ErrHelper->Error(TLX_MsgButtonType::Cancel, Text(&TLX_FileBrowseLocale::Error_CreateFolder),
                         {name});
        return;
    }
    reloadCurDir();
}

// Shows the first marked entry only. Nothing follows the box, so its OK goes straight to
// reloadCurDir.
void TLX_FileBrowserUI::ActionPropertisStart(const TLX_Ation&, int) {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    const auto file = curFiles->getItemFirstSelect();
    if (!file)
        return;
    selectFiles->DoActionType = TLX_ActionsStandart::Propertis;
    ErrHelper->Info(TLX_MsgButtonType::OK, Text(&TLX_FileBrowseLocale::Info_File),
                    {file->FileName, file->path, file->sizeFile});
}

// The one action that does its work in the start step. On success it reloads at once; on failure
// the type stays Share, so that HandleReplies can end it when the error box is answered.
void TLX_FileBrowserUI::ActionSharedStart(const TLX_Ation&, int) {
    if (!curFiles || !selectFiles || !ErrHelper)
        return;
    selectFiles->DoActionType = TLX_ActionsStandart::Share;
    try {
        curFiles->ShareSelected();
    } catch (const std::exception& e) {
        platform::LogWarning(std::string("share: ") + e.what());
        ErrHelper->Error(TLX_MsgButtonType::OK, Text(&TLX_FileBrowseLocale::Error_ShareFile),
                         {curFiles->dbgStep, e.what()});
        return;
    }
    reloadCurDir();
}

// Carries an answered box to the end step of the pending action. OK runs that step and Cancel
// abandons the action with a reload. While the box is unanswered nothing happens, so calling this
// every frame is harmless.
void TLX_FileBrowserUI::HandleReplies() {
    if (!selectFiles || !ErrHelper)
        return;
    // Reads the status afresh on each call, because an end step run in between may have cleared
    // the box or put up a new one.
    auto answered = [this](TLX_MsgStatus status) { return ErrHelper->Status == status; };
    const auto ok = TLX_MsgStatus::ReplyOK, cancel = TLX_MsgStatus::ReplyCancel;
    struct Step {
        TLX_ActionsStandart type;
        void (TLX_FileBrowserUI::*end)();
    };
    // Holds the actions whose OK leads to more work. Propertis and Share have no end step and are
    // handled after the loop; a new action with an end step needs a row here.
    static const Step steps[] = {
        {TLX_ActionsStandart::Copy, &TLX_FileBrowserUI::ActionCopyEnd},
        {TLX_ActionsStandart::Move, &TLX_FileBrowserUI::ActionMoveEnd},
        {TLX_ActionsStandart::Delete, &TLX_FileBrowserUI::ActionDeleteEnd},
        {TLX_ActionsStandart::Rename, &TLX_FileBrowserUI::ActionRenameEnd},
        {TLX_ActionsStandart::CreateFolder, &TLX_FileBrowserUI::ActionCreateFolderEnd},
    };
    for (const Step& step : steps) {
        if (selectFiles->DoActionType != step.type)
            continue;
        if (answered(ok))
            (this->*step.end)();
        if (answered(cancel))
            reloadCurDir();
    }
    if (selectFiles->DoActionType == TLX_ActionsStandart::Propertis && answered(ok))
        reloadCurDir();
    // The share error box ends the pending share whichever way it is answered.
    if (selectFiles->DoActionType == TLX_ActionsStandart::Share &&
        (answered(ok) || answered(cancel)))
        reloadCurDir();
}

}  // namespace tlx::FileBrowser
