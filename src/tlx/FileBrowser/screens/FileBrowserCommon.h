#pragma once
// What both browser screens do alike outside the file actions: building the
// photo and video file types, opening a chosen file in its viewer, and the
// leave control. The screens differ in their string-table handle and in the
// video filters of their file types.
#include <memory>
#include <string>
#include <vector>

namespace tlx::FileBrowser {

class TLX_File;
class TLX_Files;
class TLX_FilesType;
class TLX_FileBrowseLocale;
}  // namespace tlx::FileBrowser

namespace tlx::MsgBox {
class TLX_MsgState;
}

namespace tlx::FileBrowser {
namespace FileBrowserCommon {

// The file filters ("*.jpg", ...) of the photo or the video browser; with
// `withMov` the video filters also take "*.mov".
std::vector<std::string> FileFilters(bool photo, bool withMov);

// The photo (`photo`) or video file type with the texts of `locale`: filters,
// icon, share texts, new-file extension, the viewer screen named in
// TLX_FileBrowseOption now, and the four start folders. With `withMov` the
// video filters also take "*.mov". Null, with the error "Error current
// Locale not create." logged, without a string table.
std::shared_ptr<TLX_FilesType> MakeFileType(bool photo,
                                            const std::shared_ptr<TLX_FileBrowseLocale>& locale,
                                            bool withMov);

// Hands the file `entry` at position `iNum` of `files` to the type's viewer
// screen (playFileName, iSelectFile, curFiles, both return names, returnPath)
// and switches to it. Nothing when the type names no viewer.
void OpenInViewer(const std::shared_ptr<TLX_Files>& files, const TLX_File& entry, int iNum);

// Shows TLX_FileBrowseOption::noticeOnOpen in `box` with OK, once: the
// notice is emptied.
void ShowNoticeOnOpen(tlx::MsgBox::TLX_MsgState* box);

// The leave control: back to TLX_FileBrowseOption::returnSceene, or the app
// ends when it is empty.
void LeaveBrowser();

}  // namespace FileBrowserCommon
}  // namespace tlx::FileBrowser
