#pragma once
// The device's own file picker: one file of the given MIME types, answered
// later, on the main thread, with the chosen file's local path or with ""
// when the user cancelled.
//
// Desktop version: `zenity --file-selection` or, when zenity is missing,
// `kdialog --getopenfilename`, with filename filters made from the MIME
// types, started without a shell. The engine polls the dialog once per frame
// (never blocking the frame) and calls the answer handler from its frame
// when the dialog has closed. With neither tool installed the request's
// no-picker handler runs at the next frame instead (or, without one, the
// answer is ""), and the reason is logged. Missing: the phone's document
// picker and its content addresses.
#include <functional>
#include <string>
#include <vector>

namespace platform::native {

using FilePickedHandler = std::function<void(const std::string& path)>;

struct PickFileOptions {
    // The folder the dialog opens in; empty: the working folder.
    std::string startFolder;
    // Runs, from a later frame and instead of the answer, when no desktop
    // picker is installed, so that the caller can offer its own way.
    std::function<void()> onNoPicker;
};

// The desktop pickers, in the order tried.
inline constexpr const char* kDesktopPickers[] = {"zenity", "kdialog"};

// Opens the picker for one file of `mimeTypes` ("image/*", "video/*",
// "image/png" ...); `answer` (or the no-picker handler) runs exactly once,
// from a later frame of the engine. A second request while a dialog is open
// is answered "" at once (at the next frame). Without an engine it is
// answered "" at once.
void PickFile(const std::vector<std::string>& mimeTypes, FilePickedHandler answer,
              PickFileOptions options = {});

// Filename patterns for the MIME types: "image/*" gives "*.bmp *.jpg *.jpeg
// *.png *.gif", "video/*" "*.mp4 *.avi *.mjpeg *.mov", an exact type its own
// extensions; anything else (or nothing) "*".
std::vector<std::string> PatternsForMimeTypes(const std::vector<std::string>& mimeTypes);
// The command lines of the two desktop pickers, in the order tried, opening
// in `startFolder` (empty: the working folder).
std::vector<std::string> ZenityCommand(const std::vector<std::string>& mimeTypes,
                                       const std::string& startFolder = "");
std::vector<std::string> KdialogCommand(const std::vector<std::string>& mimeTypes,
                                        const std::string& startFolder = "");

// Test hook: requests go to `picker`, which returns the path to answer ("":
// cancelled); the answer comes at the next frame, as from the dialog. An
// empty function restores the desktop tools.
void SetFilePickerForTests(std::function<std::string(const std::vector<std::string>&)> picker);

}  // namespace platform::native
