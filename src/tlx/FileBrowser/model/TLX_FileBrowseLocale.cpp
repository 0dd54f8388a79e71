/*
 * Holds the browser's texts: a table tying keys to string members, a lookup from icon names to
 * tooltips, and the built-in English wording. The table and the lookup store pointers to members
 * rather than texts, so they work on whichever locale object they are applied to. The constructor
 * of TLX_FileBrowseLocaleDft gives a text to each member listed in the table. A new text therefore
 * needs its member, a row in Fields() and a default in that constructor.
 */
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"

#include <map>

namespace tlx::FileBrowser {

const LocaleFieldList<TLX_FileBrowseLocale>& TLX_FileBrowseLocale::Fields() {
    using T = TLX_FileBrowseLocale;
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Each key repeats its member's name letter for letter, including spellings such as
    // "Btn_Propertis"; a key changed on one side no longer matches texts stored under the old one.
    static const LocaleFieldList<T> fields = {
        {"App_Name", &T::App_Name},
        {"Error_CopyFile", &T::Error_CopyFile},
        {"Error_MoveFile", &T::Error_MoveFile},
        {"Error_DeleteFile", &T::Error_DeleteFile},
        {"Error_DeleteFolder", &T::Error_DeleteFolder},
        {"Error_RenameFile", &T::Error_RenameFile},
        {"Error_CreateFolder", &T::Error_CreateFolder},
        {"Error_ShareFile", &T::Error_ShareFile},
        {"Ask_Delete", &T::Ask_Delete},
        {"Ask_Rename", &T::Ask_Rename},
        {"Ask_CreateFolder", &T::Ask_CreateFolder},
        {"Info_File", &T::Info_File},
        {"Info_FileExif", &T::Info_FileExif},
        {"Info_Provenance", &T::Info_Provenance},
        {"Info_ProvenanceFace", &T::Info_ProvenanceFace},
        {"Info_ProvenanceFaces", &T::Info_ProvenanceFaces},
        {"Info_ModifiedAfterCapture", &T::Info_ModifiedAfterCapture},
        {"Info_ShareRef", &T::Info_ShareRef},
        {"Info_ShareVideo", &T::Info_ShareVideo},
        {"Info_SharePhoto", &T::Info_SharePhoto},
        {"Info_ShareVideoSubject", &T::Info_ShareVideoSubject},
        {"Info_SharePhotoSubject", &T::Info_SharePhotoSubject},
        {"Name_Video", &T::Name_Video},
        {"Name_Photo", &T::Name_Photo},
        {"Name_Audio", &T::Name_Audio},
        {"Btn_Cancel", &T::Btn_Cancel},
        {"Btn_Copy", &T::Btn_Copy},
        {"Btn_Move", &T::Btn_Move},
        {"Btn_Delete", &T::Btn_Delete},
        {"Btn_Share", &T::Btn_Share},
        {"Btn_Rename", &T::Btn_Rename},
        {"Btn_Propertis", &T::Btn_Propertis},
        {"Btn_CreateFolder", &T::Btn_CreateFolder},
        {"Categories_Save", &T::Categories_Save},
        {"Categories_MyVideo", &T::Categories_MyVideo},
        {"Categories_MyPhoto", &T::Categories_MyPhoto},
        {"Categories_MyDocuments", &T::Categories_MyDocuments},
        {"Categories_Downloads", &T::Categories_Downloads},
        {"Error_ShareNoTool", &T::Error_ShareNoTool},
        {"Error_ShareFiles", &T::Error_ShareFiles},
        {"Btn_Report", &T::Btn_Report},
        {"Info_ReportMaking", &T::Info_ReportMaking},
        {"Error_ReportFailed", &T::Error_ReportFailed},
        {"Error_ReportNoTool", &T::Error_ReportNoTool},
        {"Error_NoFilePicker", &T::Error_NoFilePicker},
        {"Info_NoFilePickerBrowser", &T::Info_NoFilePickerBrowser},
        {"Error_CopyFileReason", &T::Error_CopyFileReason},
        {"Error_MoveFileReason", &T::Error_MoveFileReason},
        {"Error_RenameReason", &T::Error_RenameReason},
        {"Error_CreateFolderReason", &T::Error_CreateFolderReason},
        {"Reason_EmptyName", &T::Reason_EmptyName},
        {"Reason_Separator", &T::Reason_Separator},
        {"Reason_DotName", &T::Reason_DotName},
        {"Reason_NameExists", &T::Reason_NameExists},
        {"Reason_NoSpace", &T::Reason_NoSpace},
        {"Reason_NoPermission", &T::Reason_NoPermission},
        {"Btn_Back", &T::Btn_Back},
        {"Btn_UpFolder", &T::Btn_UpFolder},
        {"Btn_Categories", &T::Btn_Categories},
        {"Btn_Actions", &T::Btn_Actions},
        {"Btn_Ok", &T::Btn_Ok},
    };
    return fields;
}

std::string TLX_FileBrowseLocale::IconTooltip(const std::string& icon) const {
    using T = TLX_FileBrowseLocale;
    // Several icons may share one text, as both cancel buttons do. Names are matched exactly, so a
    // row must repeat the icon's own spelling, "Button_BackSceen" included. Of the
    // "ButtonStdAction_" icons, Copy and Move have rows here.
    static const std::map<std::string, std::string T::*> texts = {
        {"ButtonFB_Cancel", &T::Btn_Cancel},    {"ButtonMsg_Cancel", &T::Btn_Cancel},
        {"ButtonMsg_Ok", &T::Btn_Ok},           {"ButtonStdAction_Copy", &T::Btn_Copy},
        {"ButtonStdAction_Move", &T::Btn_Move}, {"Button_AddFolder", &T::Btn_CreateFolder},
        {"Button_Ations", &T::Btn_Actions},     {"Button_BackDir", &T::Btn_UpFolder},
        {"Button_BackSceen", &T::Btn_Back},     {"Button_ShowCategore", &T::Btn_Categories},
    };
    const auto found = texts.find(icon);
    // The arrow in found->second binds tighter than ->*, so the member pointer is fetched from the
    // map first and then applied to this object. An icon without a row gives an empty text, not an
    // error.
    return found == texts.end() ? "" : this->*found->second;
}

TLX_FileBrowseLocaleDft::TLX_FileBrowseLocaleDft() {
    App_Name = "Umbrascan";
    // Places such as {0} and {1} are tied to arguments by number, so a translation may change
    // their order in the sentence but must keep each number's meaning.
    Error_CopyFile = "Error copy file:'{0}'.\nFile already exist in: '{1}'\n\tContinue?";
    Error_MoveFile = "Error move file:'{0}'.\nFile already exist in: '{1}'\n\tContinue?";
    Error_DeleteFile = "Error delete file:'{0}'.\n\tContinue?";
    Error_DeleteFolder = "Error delete folder:'{0}'.\n\tContinue?";
    Error_RenameFile = "Error rename:'{0}'\nto:'{1}'.\n\tTry again?";
    Error_CreateFolder = "Error create folder:'{0}'\n\tTry again?";
    Error_ShareFile = "Error when shared files.\nStep: {0}\n{1} ";
    Ask_Delete = "You really want to delete:'{0}' ?";
    Ask_Rename = "Rename:'{0}'\nNew name:";
    Ask_CreateFolder = "Create folder in '{0}'\n\n\tNew folder:";
    Info_File = "File:'{0}'\nPath:'{1}'\nSize {2} B.";
    // TLX_File::getExifStr() fills this one. Without camera data it still gives all three lines,
    // with 0 degrees and " - " for both the GPS text and the date.
    Info_FileExif = "\nOrientation:{0} deg\nGPS:{1}\nShooting date {2}";
    Info_Provenance = "\nMade by {0} {1}, {2} detector at {3}, {4}";
    // The singular carries its number in the wording and has no place to fill, while the plural
    // takes the count: 3 gives "3 faces".
    Info_ProvenanceFace = "1 face";
    Info_ProvenanceFaces = "{0} faces";
    // The leading comma makes this a tail for a preceding text, not a sentence of its own.
    Info_ModifiedAfterCapture = ", modified after capture";
    // Neighbouring literals are joined with nothing between them, so the space before the closing
    // quote is what separates "the" from "GooglePlay". The same holds for the other split texts
    // below.
    Info_ShareRef =
        "{0}\nView using app: '{1}'\n Get app from the website: {2}\n Get app from the "
        "GooglePlay(Android): {3}\n Get app from the AppStore(IOS):{4}";
    Info_ShareVideo = "The ghost video I'm shooting...";
    Info_SharePhoto = "The ghost photo I'm shooting...";
    Info_ShareVideoSubject = "The ghost video.";
    Info_SharePhotoSubject = "The ghost photo.";
    Name_Video = "Video";
    Name_Photo = "Photo";
    Name_Audio = "Audio";
    Btn_Cancel = "Cancel";
    Btn_Copy = "Copy";
    Btn_Move = "Move";
    Btn_Delete = "Delete";
    Btn_Share = "Share";
    Btn_Rename = "Rename";
    // The shown word has the usual spelling, while the member and its key keep "Propertis"; a
    // lookup by key has to use the latter.
    Btn_Propertis = "Properties";
    Btn_CreateFolder = "Create Folder";
    Categories_Save = "Saved";
    Categories_MyVideo = "My Video";
    Categories_MyPhoto = "My Photo";
    Categories_MyDocuments = "My Documents";
    Categories_Downloads = "Downloads";
    Error_ShareNoTool =
        "Sharing needs the program '{0}', which is not installed.\nInstall xdg-utils (for example: "
        "sudo apt install xdg-utils).";
    Error_ShareFiles = "The files could not be shared: {0}";
    Btn_Report = "Face report";
    Info_ReportMaking =
        "Making the face report of '{0}'...\nThe page opens in your web browser when it is ready.";
    Error_ReportFailed = "The face report of '{0}' could not be made: {1}";
    Error_ReportNoTool =
        "Opening the report needs the program '{0}', which is not installed.\nInstall xdg-utils "
        "(for example: sudo apt install xdg-utils).";
    Error_NoFilePicker =
        "No desktop file dialog (zenity or kdialog) is installed, so the browser's own categories "
        "are shown.\nInstall zenity or kdialog (for example: sudo apt install zenity).";
    Info_NoFilePickerBrowser =
        "The external file manager is on, but no desktop file dialog (zenity or kdialog) is "
        "installed, so the built-in browser opens.\nInstall zenity or kdialog (for example: sudo "
        "apt install zenity).";
    // The reason takes the last place of these four texts: {2} for copy, move and rename, but {1}
    // for creating a folder, which names a single path. Passing the arguments of one form to the
    // other would put the wrong text there.
    Error_CopyFileReason = "Cannot copy '{0}' to '{1}':\n{2}\n\tContinue?";
    Error_MoveFileReason = "Cannot move '{0}' to '{1}':\n{2}\n\tContinue?";
    Error_RenameReason = "Cannot rename '{0}' to '{1}':\n{2}\n\tTry again?";
    Error_CreateFolderReason = "Cannot create the folder '{0}':\n{1}\n\tTry again?";
    // The Reason_ texts start in lower case and end with a full stop, so they read on after the
    // colon of the messages above.
    Reason_EmptyName = "the name is empty.";
    // The doubled backslash is an escape; the user sees a single one.
    Reason_Separator = "a name cannot hold '/' or '\\'.";
    Reason_DotName = "'.' and '..' cannot be names.";
    Reason_NameExists = "a file or folder of that name exists already.";
    Reason_NoSpace = "there is no space left on the device.";
    Reason_NoPermission = "permission denied.";
    // Back, up, folders and actions are tooltips for icon buttons through IconTooltip():
    // "Button_BackDir" shows "Up one folder", while "Button_BackSceen" shows "Back".
    Btn_Back = "Back";
    Btn_UpFolder = "Up one folder";
    Btn_Categories = "Folders";
    Btn_Actions = "Actions";
    Btn_Ok = "OK";
}

}  // namespace tlx::FileBrowser
