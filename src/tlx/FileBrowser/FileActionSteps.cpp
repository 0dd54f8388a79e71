/*
 * Splits file actions such as delete and rename into two halves: a start step notes the action in
 * selectFiles and asks in the message box, and an end step does the work once the answer is in.
 * Copy, move and delete go through the list held in selectFiles, while rename and properties take
 * the first marked item of curFiles at the time of the call. Exceptions from the changing and
 * sharing calls stop here: they are logged, shown in the box, and the step returns false.
 */
#include "tlx/FileBrowser/FileActionSteps.h"

#include <exception>

#include "platform/log.h"
#include "tlx/FileBrowser/TLX_File.h"
#include "tlx/FileBrowser/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/TLX_Files.h"
#include "tlx/locale/TLX_Locale.h"

namespace tlx::FileBrowser::FileActionSteps {
namespace {

using tlx::MsgBox::TLX_MsgButtonType;
using L = TLX_FileBrowseLocale;

// Built on first use and kept until the program ends, because Text hands out references into it.
const TLX_FileBrowseLocale& BuiltInTexts() {
    static const TLX_FileBrowseLocaleDft texts;
    return texts;
}

void LogFailure(const char* action, const std::string& name, const std::exception& e) {
    platform::LogWarning(std::string(action) + " '" + name + "': " + e.what());
}

}  // namespace

// The member pointer picks the same field in the given locale and in the built-in one, so a null
// locale still yields a text.
const std::string& Text(const TLX_FileBrowseLocale* locale, std::string L::*field) {
    const std::string& builtIn = BuiltInTexts().*field;
    return locale ? TextOrBuiltIn(locale->*field, builtIn) : builtIn;
}

void Collect(const Screen& s, TLX_ActionsStandart type) {
    s.selectFiles->Clear();
    s.selectFiles->AddSelect(*s.curFiles);
    s.selectFiles->DoActionType = type;
}

// The destination is the folder shown when this runs, which need not be the one the files were
// marked in.
bool CopyOrMoveEnd(const Screen& s, bool move) {
    s.box->clear();
    const std::string target = s.curFiles->curPath;
    for (const auto& file : s.selectFiles->FileList) {
        if (!file->isSelect)
            continue;
        // The mark goes before the attempt, so a further call passes over the file that failed.
        // With a, b and c marked and b failing, the first call handles a and stops at b, and the
        // next goes on with c.
        file->isSelect = false;
        try {
            if (move)
                file->Move(target);
            else
                file->Copy(target);
        } catch (const std::exception& e) {
            LogFailure(move ? "move" : "copy", file->getFullOsName(), e);
            s.box->Error(TLX_MsgButtonType::OKCancel,
                         Text(s.locale, move ? &L::Error_MoveFile : &L::Error_CopyFile),
                         {file->FileName, target});
            return false;
        }
    }
    return true;
}

// Deletes nothing yet; the list is fixed here, so DeleteEnd works on the items named in the
// question.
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

// With nothing marked, returns false before the action type or the box is touched.
bool RenameStart(const Screen& s) {
    const auto file = s.curFiles->getItemFirstSelect();
    if (!file)
        return false;
    s.selectFiles->DoActionType = TLX_ActionsStandart::Rename;
    s.box->Input(file->FileName, Text(s.locale, &L::Ask_Rename), {file->FileName});
    return true;
}

// The caller must keep typedName between calls: when the box is no longer an input box, the name
// from the earlier call is used again.
bool RenameEnd(const Screen& s, std::string& typedName, TLX_MsgButtonType errorButtons) {
    // The input box gives the new name; OK on the error box tries it again.
    if (s.box->isInputText)
        typedName = s.box->inputText;
    const auto file = s.curFiles->getItemFirstSelect();
    if (!file)
        return true;  // the mark was taken off while the box was up
    s.box->clear();
    try {
        // The item keeps its mark when this fails, unlike in DeleteEnd, so a second call finds it
        // again.
        if (file->isDir)
            file->renameDir(typedName);
        else
            file->Rename(typedName);
    } catch (const std::exception& e) {
        LogFailure("rename", file->getFullOsName(), e);
        s.box->Error(errorButtons, Text(s.locale, &L::Error_RenameFile),
                     {file->FileName, typedName});
        return false;
    }
    return true;
}

void CreateFolderStart(const Screen& s) {
    s.selectFiles->DoActionType = TLX_ActionsStandart::CreateFolder;
    s.box->Input("", Text(s.locale, &L::Ask_CreateFolder), {s.curFiles->curPath});
}

bool CreateFolderEnd(const Screen& s) {
    // Copied out before clear(), as the name is needed afterwards for the folder and the error
    // text.
    const std::string name = s.box->inputText;
    s.box->clear();
    int result = -1;
    try {
        result = s.curFiles->makeDir(name);
    } catch (const std::exception& e) {
        LogFailure("create folder", name, e);
        result = -1;
    }
    // A -1 from makeDir and an exception end in the same error box.
    if (result == -1) {
        s.box->Error(TLX_MsgButtonType::Cancel, Text(s.locale, &L::Error_CreateFolder), {name});
        return false;
    }
    return true;
}

bool PropertisStart(const Screen& s, bool withCameraData) {
    const auto file = s.curFiles->getItemFirstSelect();
    if (!file)
        return false;
    s.selectFiles->DoActionType = TLX_ActionsStandart::Propertis;
    if (!withCameraData) {
        s.box->Info(TLX_MsgButtonType::OK, Text(s.locale, &L::Info_File),
                    {file->FileName, file->path, file->sizeFile});
        return true;
    }
    // Formatted here rather than by the box, because the camera data is a second text with its own
    // arguments; when loadExif gives false, the file details stand alone.
    std::string text =
        tlx::Format(Text(s.locale, &L::Info_File), {file->FileName, file->path, file->sizeFile});
    if (file->loadExif())
        text += tlx::Format(Text(s.locale, &L::Info_FileExif),
                            {file->getImageOrientation(), file->getGPSInfo(), file->getShotDate()});
    // No arguments: braces in a file name stay as they are.
    s.box->Info(TLX_MsgButtonType::OK, text);
    return true;
}

bool ShareStart(const Screen& s, TLX_MsgButtonType errorButtons) {
    s.selectFiles->DoActionType = TLX_ActionsStandart::Share;
    try {
        s.curFiles->ShareSelected();
    } catch (const std::exception& e) {
        platform::LogWarning(std::string("share: ") + e.what());
        // Here the exception's own text reaches the user too; the other steps leave it to the log.
        s.box->Error(errorButtons, Text(s.locale, &L::Error_ShareFile),
                     {s.curFiles->dbgStep, e.what()});
        return false;
    }
    return true;
}

}  // namespace tlx::FileBrowser::FileActionSteps
