#pragma once
// The file actions as both browser screens run them: collecting the entries
// of a copy, move or delete, the questions and error boxes of every action,
// the file system work of the end steps, and the hand-over of the message
// box's answer to the pending action. The screens differ only in a few
// details (the buttons of some error boxes, the properties text, when the
// action menu closes); those are parameters here, the rest is one code path.
//
// Every failure of a file operation is caught and shown with the action's
// error box, not only input/output failures: a refused permission or a name
// the platform rejects (std::invalid_argument) must not end the app, and the
// pending action then ends as the user answers. An empty text of the string
// table falls back to its built-in English text, so a question or an error
// always reaches the user. Main thread only.
#include <exception>
#include <string>

#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"
#include "tlx/MsgBox/TLX_MsgTypes.h"

namespace tlx::FileBrowser {

class TLX_Files;
class TLX_FileBrowseLocale;

namespace FileActionSteps {

// What the steps work on: the screen's shown listing, the listing of the
// pending action, the screen's message box and its string table (may be null).
struct Screen {
    TLX_Files* curFiles = nullptr;
    TLX_Files* selectFiles = nullptr;
    tlx::MsgBox::TLX_MsgState* box = nullptr;
    const TLX_FileBrowseLocale* locale = nullptr;
    bool ready() const { return curFiles && selectFiles && box; }
};

// `field` of `locale`, or its built-in English text when the table is
// missing or leaves the field empty.
const std::string& Text(const TLX_FileBrowseLocale* locale,
                        std::string TLX_FileBrowseLocale::*field);

// Why a file operation failed, in words for the user: with `typedName`, the
// faults of a typed name first (empty, a separator, "." or ".."); then the
// kind of the system's error (the name exists, no space left on the device,
// permission denied); otherwise the failure's own text.
std::string Reason(const TLX_FileBrowseLocale* locale, const std::string* typedName,
                   const std::exception& e);

// Empties selectFiles, collects the selected entries of curFiles into it (the
// same objects) and makes `type` the pending action.
void Collect(const Screen& s, TLX_ActionsStandart type);

// The paste into curFiles' folder: each collected entry still marked loses
// its mark and is copied (moved). True when all are done (the screen then
// reloads); false when an error box with the reason, OK (go on) and Cancel
// waits.
bool CopyOrMoveEnd(const Screen& s, bool move);

// Collects the selection as a pending delete and asks with OK and Cancel.
void DeleteStart(const Screen& s);
// Deletes the collected entries still marked (folders only when empty). True
// when all are done; false when an error box with OK and Cancel waits.
bool DeleteEnd(const Screen& s);

// Asks for the new name of the first selected entry. False (nothing pending)
// when no entry is selected.
bool RenameStart(const Screen& s);
// Renames the first selected entry to the typed name, kept in `typedName`;
// the unchanged name does nothing. True when done or when nothing is
// selected any more; false when the error box (the reason, "Try again?" with
// OK and Cancel) waits. Its OK asks for the name again, holding the one typed.
bool RenameEnd(const Screen& s, std::string& typedName);

// Asks for the name of a new folder in curFiles' folder.
void CreateFolderStart(const Screen& s);
// Makes the typed folder, kept in `typedName`. True when done (also when it
// exists); false when the error box (the reason, "Try again?" with OK and
// Cancel) waits. Its OK asks for the name again, holding the one typed.
bool CreateFolderEnd(const Screen& s, std::string& typedName);

// Shows the properties of the first selected file with OK only. With
// `withCameraData` the entry's camera data is read and, when there is any,
// its lines follow; the box shows the composed text as it stands. False when
// no entry is selected.
bool PropertisStart(const Screen& s, bool withCameraData);

// Shares the selected files. True when the share was started (the screen
// then reloads); false when the error box (`errorButtons`) waits, naming the
// missing desktop tool and how to get it, or the failure.
bool ShareStart(const Screen& s, tlx::MsgBox::TLX_MsgButtonType errorButtons);

// The per-frame step: hands the box's answer to the pending action of
// `screen`, which offers ActionCopyEnd, ActionMoveEnd, ActionDeleteEnd,
// ActionRenameEnd, ActionCreateFolderEnd and reloadCurDir. The properties
// box ends with OK; a share error box ends whichever way it is answered.
template <typename BrowserScreen>
void HandleReplies(BrowserScreen& screen, TLX_ActionsStandart pending,
                   const tlx::MsgBox::TLX_MsgState& box) {
    using tlx::MsgBox::TLX_MsgStatus;
    using A = TLX_ActionsStandart;
    auto answered = [&box](TLX_MsgStatus status) { return box.Status == status; };
    struct Step {
        A type;
        void (BrowserScreen::*end)();
    };
    static const Step steps[] = {
        {A::Copy, &BrowserScreen::ActionCopyEnd},
        {A::Move, &BrowserScreen::ActionMoveEnd},
        {A::Delete, &BrowserScreen::ActionDeleteEnd},
        {A::Rename, &BrowserScreen::ActionRenameEnd},
        {A::CreateFolder, &BrowserScreen::ActionCreateFolderEnd},
    };
    for (const Step& step : steps) {
        if (pending != step.type)
            continue;
        if (answered(TLX_MsgStatus::ReplyOK))
            (screen.*step.end)();
        if (answered(TLX_MsgStatus::ReplyCancel))
            screen.reloadCurDir();
        return;
    }
    if (pending == A::Propertis && answered(TLX_MsgStatus::ReplyOK))
        screen.reloadCurDir();
    if (pending == A::Share &&
        (answered(TLX_MsgStatus::ReplyOK) || answered(TLX_MsgStatus::ReplyCancel)))
        screen.reloadCurDir();
}

}  // namespace FileActionSteps
}  // namespace tlx::FileBrowser
