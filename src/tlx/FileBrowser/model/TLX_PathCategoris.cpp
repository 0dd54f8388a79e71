/*
 * Keeps the start folders in the order they were added and works out absolute paths for media and
 * device folders. The path lookups are static, hold no state and compute their answer on each
 * call. Whether a data folder was given for the run decides where media live, and getUserRoot
 * relies on getUserPath for that same choice. makeDirs prepares the folder before a file is
 * written and reports trouble only in the log.
 */
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/native/activity_bridge.h"
#include "platform/native/java_bridge.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "tlx/FileBrowser/model/PathText.h"

namespace tlx::FileBrowser {

void TLX_PathCategoris::Add(const std::string& pName, const std::string& pNameLocale,
                            const std::string& pPath) {
    auto category = std::make_shared<TLX_PathCategor>();
    category->name = pName;
    category->nameLocale = pNameLocale;
    category->Path = pPath;
    // Must follow the assignments above, because the icon is looked up by name and its tooltip is
    // copied from nameLocale.
    category->setGuiCntIcon();
    catList.push_back(std::move(category));
}

void TLX_PathCategoris::Add(std::shared_ptr<TLX_PathCategor> newCat) {
    catList.push_back(std::move(newCat));
}

std::shared_ptr<TLX_PathCategor> TLX_PathCategoris::getItem(int curIndex) const {
    // The range is tested while the index is still signed; cast to size_t, -1 would become a huge
    // position.
    if (curIndex < 0 || curIndex >= Count())
        return nullptr;
    return catList[static_cast<size_t>(curIndex)];
}

std::shared_ptr<TLX_PathCategor> TLX_PathCategoris::getItem(const std::string& itemName) const {
    for (const auto& category : catList) {
        // Entries can be null, as the Add overload that takes a pointer appends it unchecked.
        if (category && category->name == itemName)
            return category;
    }
    return nullptr;
}

std::string TLX_PathCategoris::getUserPath(TLX_FileUserType type) {
    const std::string app = platform::DataDir().string();
    // On the desktop the media go where the user looks for pictures and
    // videos; a data folder given for the run keeps everything in one place.
    const bool inData = platform::DataDirIsSet();
    switch (type) {
        case TLX_FileUserType::None:
            return app;
        case TLX_FileUserType::Video:
            return inData ? PathJoin(app, "video")
                          : (platform::native::XdgUserDir("VIDEOS") / kUserMediaFolder).string();
        case TLX_FileUserType::Photo:
            return inData ? PathJoin(app, "photo")
                          : (platform::native::XdgUserDir("PICTURES") / kUserMediaFolder).string();
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind is left out.
    return {};
}

std::string TLX_PathCategoris::getOldUserPath(TLX_FileUserType type) {
    // Does not ask whether the data folder was given for the run. When it was, this gives the same
    // "video" and "photo" folders as getUserPath, so old and new place coincide.
    const std::string app = platform::DataDir().string();
    switch (type) {
        case TLX_FileUserType::None:
            return {};
        case TLX_FileUserType::Video:
            return PathJoin(app, "video");
        case TLX_FileUserType::Photo:
            return PathJoin(app, "photo");
    }
    return {};
}

std::string TLX_PathCategoris::getUserRoot(const std::string& path) {
    if (platform::DataDirIsSet())
        return {};
    // Trailing slashes are dropped so that a root written with one still equals the root itself; a
    // lone "/" is kept.
    std::string wanted = path;
    while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
    for (TLX_FileUserType type : {TLX_FileUserType::Photo, TLX_FileUserType::Video}) {
        const std::string root = getUserPath(type);
        // The character after the prefix must be a slash. With the root "/m/Umbrascan", the path
        // "/m/Umbrascan/a" matches, but "/m/Umbrascan2" does not, since '2' follows the prefix.
        if (wanted == root ||
            (wanted.size() > root.size() && wanted.compare(0, root.size(), root) == 0 &&
             wanted[root.size()] == '/'))
            return root;
    }
    return {};
}

std::string TLX_PathCategoris::getStandartPath(TLX_PathStandarts type) {
    switch (type) {
        case TLX_PathStandarts::Video:
        case TLX_PathStandarts::Photo:
            return UB_ActivityBridge::getAndroidDirDCIM();
        case TLX_PathStandarts::Downloads:
            return UB_ActivityBridge::getAndroidDirDownloads();
        case TLX_PathStandarts::App:
            return platform::DataDir().string();
        case TLX_PathStandarts::Documents:
            return UB_ActivityBridge::getAndroidDirDocuments();
        case TLX_PathStandarts::Music:
            return UB_ActivityBridge::getAndroidDirMusic();
        case TLX_PathStandarts::Movies:
            return UB_ActivityBridge::getAndroidDirMovies();
        case TLX_PathStandarts::Pictures:
            return UB_ActivityBridge::getAndroidDirPictures();
    }
    return {};
}

void TLX_PathCategoris::makeDirs(const std::string& fPath) {
    const std::string folder = FolderPart(fPath);
    platform::LogInfo("makeDirs:'" + folder + "'");
    try {
        if (folder.empty())
            throw std::invalid_argument("the path '" + fPath + "' has no folder part");
        // System calls take zero-terminated text, so a name with a zero byte inside would be cut
        // there and a different folder made.
        if (folder.find('\0') != std::string::npos)
            throw std::invalid_argument("the folder holds a zero byte");
        // An existing folder is no error, so repeated calls are harmless. This overload throws on
        // failure, which brings the reason to the warning below.
        std::filesystem::create_directories(folder);
    } catch (const std::exception& e) {
        platform::LogWarning(std::string("Exeption on Create dir. ") + e.what());
    }
}

}  // namespace tlx::FileBrowser
