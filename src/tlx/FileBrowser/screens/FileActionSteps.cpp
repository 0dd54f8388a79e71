/*
 * Carries out the browser's file actions in two halves around the message box. A start step
 * records the pending action in selectFiles and opens a question; HandleReplies later brings the
 * answer to the matching end step, which does the work. An end step that returns false has left a
 * box open, and OK on that box leads into the same step again. Progress between such calls lives
 * in the entries' isSelect marks and in the caller's typedName. Share and properties do their work
 * at once and need only their box closed.
 */
#include "tlx/FileBrowser/screens/FileActionSteps.h"

#include <cerrno>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "platform/native/share.h"
#include "platform/services/log.h"
#include "tlx/FileBrowser/model/IOError.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/locale/TLX_Locale.h"

namespace tlx::FileBrowser::FileActionSteps {
namespace {

using tlx::MsgBox::TLX_MsgButtonType;
using L = TLX_FileBrowseLocale;

// Built on first use and kept until the program ends, so the references Text returns to these
// strings stay valid.
const TLX_FileBrowseLocale& BuiltInTexts() {
    static const TLX_FileBrowseLocaleDft texts;
    return texts;
}

void LogFailure(const char* action, const std::string& name, const std::exception& e) {
    platform::LogWarning(std::string(action) + " '" + name + "': " + e.what());
}

// The system's error code of a failure, when it has one.
std::error_code CodeOf(const std::exception& e) {
    // std::filesystem::filesystem_error derives from std::system_error, so the second cast covers
    // it as well.
    if (const auto* io = dynamic_cast<const tlx::IOError*>(&e))
        return io->code();
    if (const auto* system = dynamic_cast<const std::system_error*>(&e))
        return system->code();
    // The default code has the value 0, which matches none of the cases in Reason, so the
    // failure's own text is used.
    return {};
}

// The name a file entry gets from the typed name, as TLX_File::Rename makes it.
std::string RenamedName(const TLX_File& file, const std::string& typed) {
    // For a file whose getFileExt gives "jpg", the typed "b" becomes "b.jpg", while "b.png" is
    // kept as typed. Folder names never get an extension.
    if (file.isDir || typed.find('.') != std::string::npos)
        return typed;
    return typed + "." + file.getFileExt();
}

}  // namespace

std::string Reason(const TLX_FileBrowseLocale* locale, const std::string* typedName,
                   const std::exception& e) {
    // A fault in the typed name wins over the system's code: "a/b" gives the separator text
    // whatever error e carries.
    if (typedName) {
        const std::string& name = *typedName;
        if (name.empty())
            return Text(locale, &L::Reason_EmptyName);
        if (name.find_first_of("/\\") != std::string::npos)
            return Text(locale, &L::Reason_Separator);
        if (name == "." || name == "..")
            return Text(locale, &L::Reason_DotName);
    }
    const std::error_code code = CodeOf(e);
    if (code == std::errc::file_exists || code == std::errc::directory_not_empty)
        return Text(locale, &L::Reason_NameExists);
    // std::errc has no entry for an exceeded disk quota, so that case is compared by its raw errno
    // number.
    if (code == std::errc::no_space_on_device || code.value() == EDQUOT)
        return Text(locale, &L::Reason_NoSpace);
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted)
        return Text(locale, &L::Reason_NoPermission);
    return e.what();
}

const std::string& Text(const TLX_FileBrowseLocale* locale, std::string L::*field) {
    const std::string& builtIn = BuiltInTexts().*field;
    return locale ? TextOrBuiltIn(locale->*field, builtIn) : builtIn;
}

void Collect(const Screen& s, TLX_ActionsStandart type) {
    // Clearing first keeps entries of an abandoned action out of the new one.
    s.selectFiles->Clear();
    s.selectFiles->AddSelect(*s.curFiles);
    s.selectFiles->DoActionType = type;
}

// Stops at the first failure and can be called again to go on with the rest. If the second of
// three marked entries fails, the first two have already lost their marks, so the next call
// handles only the third.
bool CopyOrMoveEnd(const Screen& s, bool move) {
    // Comes before the loop, so that an error box opened inside it stays up.
    s.box->clear();
    // The target is the folder shown when pasting, which may differ from the one where the entries
    // were collected.
    const std::string target = s.curFiles->curPath;
    for (const auto& file : s.selectFiles->FileList) {
        if (!file->isSelect)
            continue;
        // Unmarked before the attempt, not after it; otherwise OK on the error box would run into
        // the same failing entry again.
        file->isSelect = false;
        try {
            if (move)
                file->Move(target);
            else
                file->Copy(target);
        } catch (const std::exception& e) {
            LogFailure(move ? "move" : "copy", file->getFullOsName(), e);
            // No name was typed for this action, so Reason gets null and goes straight to the
            // system's code.
            s.box->Error(TLX_MsgButtonType::OKCancel,
                         Text(s.locale, move ? &L::Error_MoveFileReason : &L::Error_CopyFileReason),
                         {file->FileName, target, Reason(s.locale, nullptr, e)});
            return false;
        }
    }
    return true;
}

void DeleteStart(const Screen& s) {
    Collect(s, TLX_ActionsStandart::Delete);
    s.box->Info(TLX_MsgButtonType::OKCancel, Text(s.locale, &L::Ask_Delete),
                {s.selectFiles->getTextFullSeletList()});
}

bool DeleteEnd(const Screen& s) {
    s.box->clear();
    for (const auto& file : s.selectFiles->FileList) {
        if (!file->isSelect)
            continue;
        // As in CopyOrMoveEnd, a failed entry loses its mark first and is passed over when the
        // user chooses to go on.
        file->isSelect = false;
        try {
            if (file->isDir)
                TLX_Files::deleteDir(file->path);
            else
                file->Delete();
        } catch (const std::exception& e) {
            LogFailure("delete", file->isDir ? file->path : file->getFullOsName(), e);
            if (file->isDir)
                s.box->Error(TLX_MsgButtonType::OKCancel, Text(s.locale, &L::Error_DeleteFolder),
                             {file->path});
            else
                s.box->Error(TLX_MsgButtonType::OKCancel, Text(s.locale, &L::Error_DeleteFile),
                             {file->FileName});
            return false;
        }
    }
    return true;
}

bool RenameStart(const Screen& s) {
    const auto file = s.curFiles->getItemFirstSelect();
    if (!file)
        return false;
    // Only the action type is stored here. The entry itself is not collected: RenameEnd looks up
    // the first selected entry of curFiles again.
    s.selectFiles->DoActionType = TLX_ActionsStandart::Rename;
    s.box->Input(file->FileName, Text(s.locale, &L::Ask_Rename), {file->FileName});
    return true;
}

// Runs for OK on the input box and for OK on the error box, told apart by isInputText. The caller
// must keep typedName between the calls, because the second kind of call reads it to refill the
// question.
bool RenameEnd(const Screen& s, std::string& typedName) {
    // The input box gives the new name; OK on the error box asks for it
    // again, holding the name that failed.
    const bool typed = s.box->isInputText;
    // Copied out before the box is cleared or reused for an error.
    if (typed)
        typedName = s.box->inputText;
    const auto file = s.curFiles->getItemFirstSelect();
    if (!file)
        return true;  // the mark was taken off while the box was up
    if (!typed) {
        s.box->Input(typedName, Text(s.locale, &L::Ask_Rename), {file->FileName});
        return false;
    }
    s.box->clear();
    // Compares the completed name, so typing "a" for "a.jpg" counts as unchanged and no rename
    // onto itself is tried.
    if (RenamedName(*file, typedName) == file->FileName)
        return true;  // the name stays: nothing to do
    // The mark is left alone here, unlike in copy and delete, so a retry after a failure finds the
    // same entry.
    try {
        if (file->isDir)
            file->renameDir(typedName);
        else
            file->Rename(typedName);
    } catch (const std::exception& e) {
        LogFailure("rename", file->getFullOsName(), e);
        s.box->Error(TLX_MsgButtonType::OKCancel, Text(s.locale, &L::Error_RenameReason),
                     {file->FileName, typedName, Reason(s.locale, &typedName, e)});
        return false;
    }
    return true;
}

void CreateFolderStart(const Screen& s) {
    s.selectFiles->DoActionType = TLX_ActionsStandart::CreateFolder;
    s.box->Input("", Text(s.locale, &L::Ask_CreateFolder), {s.curFiles->curPath});
}

// Follows the same two-way pattern as RenameEnd, but needs no selected entry: the new folder goes
// into the folder curFiles shows at that moment.
bool CreateFolderEnd(const Screen& s, std::string& typedName) {
    const bool typed = s.box->isInputText;
    if (typed)
        typedName = s.box->inputText;
    if (!typed) {
        s.box->Input(typedName, Text(s.locale, &L::Ask_CreateFolder), {s.curFiles->curPath});
        return false;
    }
    s.box->clear();
    try {
        // makeDir signals a refused name with -1 instead of raising. Throwing here sends that case
        // through the same log line and error box as a system failure.
        if (s.curFiles->makeDir(typedName) == -1)
            throw std::invalid_argument("the name '" + typedName + "' cannot be a folder name");
    } catch (const std::exception& e) {
        LogFailure("create folder", typedName, e);
        // Nested levels are allowed here, so only an empty name is a typing fault.
        const std::string* checked = typedName.empty() ? &typedName : nullptr;
        s.box->Error(TLX_MsgButtonType::OKCancel, Text(s.locale, &L::Error_CreateFolderReason),
                     {typedName, Reason(s.locale, checked, e)});
        return false;
    }
    return true;
}

bool PropertisStart(const Screen& s, bool withCameraData) {
    const auto file = s.curFiles->getItemFirstSelect();
    if (!file)
        return false;
    s.selectFiles->DoActionType = TLX_ActionsStandart::Propertis;
    std::string text =
        tlx::Format(Text(s.locale, &L::Info_File), {file->FileName, file->path, file->sizeFile});
    // The camera data is read only when asked for, as && skips loadExif otherwise; the getters are
    // used only after it succeeded.
    if (withCameraData && file->loadExif())
        text += tlx::Format(Text(s.locale, &L::Info_FileExif),
                            {file->getImageOrientation(), file->getGPSInfo(), file->getShotDate()});
    text += ProvenanceText(CheckProvenance(file->getFullOsName()), s.locale);
    // No arguments: braces in a file name stay as they are.
    s.box->Info(TLX_MsgButtonType::OK, text);
    return true;
}

bool ShareStart(const Screen& s, TLX_MsgButtonType errorButtons) {
    // Set before the checks, because HandleReplies closes the error box only while Share is the
    // pending action.
    s.selectFiles->DoActionType = TLX_ActionsStandart::Share;
    // Checked ahead of the share itself, so the box can name the tool to install rather than show
    // a general failure.
    const std::string missing = platform::native::MissingShareTool();
    if (!missing.empty()) {
        platform::LogWarning("share: '" + missing + "' is not installed");
        s.box->Error(errorButtons, Text(s.locale, &L::Error_ShareNoTool), {missing});
        return false;
    }
    try {
        // Raises the message that ShareAndroid returned, which becomes the argument of the error
        // text.
        s.curFiles->ShareSelected();
    } catch (const std::exception& e) {
        platform::LogWarning(std::string("share: ") + e.what());
        s.box->Error(errorButtons, Text(s.locale, &L::Error_ShareFiles), {e.what()});
        return false;
    }
    return true;
}

}  // namespace tlx::FileBrowser::FileActionSteps
