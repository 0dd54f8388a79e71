#pragma once
// The file-system steps behind the browser's file operations. None of them
// overwrites anything: an existing target is a failure. A copy is written
// under a temporary name in the target folder and takes its real name only
// once complete, so a copy that fails half-way leaves no partial file.
//
// Failures: tlx::IOError for input/output failures (existing target,
// missing source, full disk, refused access); std::invalid_argument for a
// path or name the platform rejects (empty, holding a zero byte, or a file
// name that is "." or ".." or holds "/").
#include <string>

namespace tlx::FileBrowser {

// Rejects an unusable path: empty or holding a zero byte.
void CheckPathArgument(const std::string& path);
// Rejects an unusable file name (no folder part allowed).
void CheckFileNameArgument(const std::string& name);
// Rejects a name the user typed for a file or folder in its own folder:
// empty, "." or "..", or holding "/", "\" or a zero byte. A backslash is a
// path separator on other systems and in the file addresses the browser
// builds, so it is refused too.
void CheckTypedNameArgument(const std::string& name);
// Rejects a relative folder path the user typed to create inside a listed
// folder: empty, a zero byte, absolute, or with a ".." part that could leave it.
void CheckTypedSubFolderArgument(const std::string& relative);

void CopyFileNoOverwrite(const std::string& source, const std::string& target);
// Moves a file; across file systems it is copied, then the source removed.
void MoveFileNoOverwrite(const std::string& source, const std::string& target);
// Moves a folder with its contents within one file system.
void MoveDirNoOverwrite(const std::string& source, const std::string& target);
// Deletes a file (not a folder); a missing file is a failure.
void DeleteFileOnly(const std::string& path);
// Deletes an empty folder; a folder that holds anything is a failure.
void DeleteEmptyDir(const std::string& path);

}  // namespace tlx::FileBrowser
