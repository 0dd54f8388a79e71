#pragma once
// TLX_FileBrowseLocale is the file browser's string table: category and
// action names, the questions and error messages of the file actions and the
// share texts of browsed files. TLX_FileBrowseLocaleDft fills it with the
// built-in English texts; a loaded table that lacks a member keeps that text
// empty. Texts keep their "{0}" placeholders for the screen to fill.
#include <string>

#include "tlx/locale/LocaleFields.h"

namespace tlx::FileBrowser {

class TLX_FileBrowseLocale {
  public:
    virtual ~TLX_FileBrowseLocale() = default;

    std::string App_Name;
    std::string Error_CopyFile;
    std::string Error_MoveFile;
    std::string Error_DeleteFile;
    std::string Error_DeleteFolder;
    std::string Error_RenameFile;
    std::string Error_CreateFolder;
    std::string Error_ShareFile;
    std::string Ask_Delete;
    std::string Ask_Rename;
    std::string Ask_CreateFolder;
    std::string Info_File;
    std::string Info_FileExif;
    std::string Info_Provenance;
    std::string Info_ProvenanceFace;
    std::string Info_ProvenanceFaces;
    std::string Info_ModifiedAfterCapture;
    std::string Info_ShareRef;
    std::string Info_ShareVideo;
    std::string Info_SharePhoto;
    std::string Info_ShareVideoSubject;
    std::string Info_SharePhotoSubject;
    std::string Name_Video;
    std::string Name_Photo;
    std::string Name_Audio;
    std::string Btn_Cancel;
    std::string Btn_Copy;
    std::string Btn_Move;
    std::string Btn_Delete;
    std::string Btn_Share;
    std::string Btn_Rename;
    std::string Btn_Propertis;
    std::string Btn_CreateFolder;
    std::string Categories_Save;
    std::string Categories_MyVideo;
    std::string Categories_MyPhoto;
    std::string Categories_MyDocuments;
    std::string Categories_Downloads;
    std::string Error_ShareNoTool;
    std::string Error_ShareFiles;
    std::string Btn_Report;
    std::string Info_ReportMaking;
    std::string Error_ReportFailed;
    std::string Error_ReportNoTool;
    std::string Error_NoFilePicker;
    std::string Info_NoFilePickerBrowser;
    std::string Error_CopyFileReason;
    std::string Error_MoveFileReason;
    std::string Error_RenameReason;
    std::string Error_CreateFolderReason;
    std::string Reason_EmptyName;
    std::string Reason_Separator;
    std::string Reason_DotName;
    std::string Reason_NameExists;
    std::string Reason_NoSpace;
    std::string Reason_NoPermission;
    // Tooltips of picture buttons that have no text of their own above.
    std::string Btn_Back;
    std::string Btn_UpFolder;
    std::string Btn_Categories;
    std::string Btn_Actions;
    std::string Btn_Ok;

    // The tooltip of a picture button showing the icon `icon` (assets/icons),
    // "" for an icon without one.
    std::string IconTooltip(const std::string& icon) const;

    static const LocaleFieldList<TLX_FileBrowseLocale>& Fields();
};

// The built-in English table.
class TLX_FileBrowseLocaleDft : public TLX_FileBrowseLocale {
  public:
    TLX_FileBrowseLocaleDft();
};

}  // namespace tlx::FileBrowser
