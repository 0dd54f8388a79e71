/*
 * Joins and splits path texts purely as characters, without looking at the disk, so "." and ".."
 * stay as written.
 */
#include "tlx/FileBrowser/model/PathText.h"

namespace tlx::FileBrowser {

std::string PathJoin(const std::string& a, const std::string& b) {
    if (b.empty())
        return a;
    if (a.empty() || b.front() == '/')
        return b;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path == "/")
        return {};
    // For "/a.txt" the slash is at 0, and substr(0, 0) would lose the root.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tlx::FileBrowser
