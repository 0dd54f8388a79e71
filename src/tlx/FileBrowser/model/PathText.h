#pragma once
// Path texts as the browser handles them: plain strings with "/" as the
// separator, joined and split the way the browser's rules describe.
#include <string>

namespace tlx::FileBrowser {

// `a` and `b` joined by one "/": `b` alone when `a` is empty or `b` is
// absolute, `a` alone when `b` is empty.
std::string PathJoin(const std::string& a, const std::string& b);
// Everything before the last "/" ("/" itself for a file in the root); empty
// when there is no "/" or the path is the root.
std::string FolderPart(const std::string& path);
// Everything after the last "/" (the whole text when there is none).
std::string FileNamePart(const std::string& path);

}  // namespace tlx::FileBrowser
