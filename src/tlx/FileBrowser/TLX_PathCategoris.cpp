/*
 * Keeps the ordered list of places the browser offers and works out the folders behind them.
 * Entries are added ready-made or built from a name, a shown name and a path, then fetched by
 * position or by name. The folder lookups do not touch that list: they map a type to a path under
 * the app's data folder or to one of the device's shared folders. Creating folders is a separate
 * step that logs its failures and does not pass them on.
 */
#include "tlx/FileBrowser/TLX_PathCategoris.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/log.h"
#include "platform/paths.h"
#include "shell/UB_Activity.h"
#include "tlx/FileBrowser/PathText.h"

namespace tlx::FileBrowser {

void TLX_PathCategoris::Add(const std::string& pName, const std::string& pNameLocale,
                            const std::string& pPath) {
    auto category = std::make_shared<TLX_PathCategor>();
    category->name = pName;
    category->nameLocale = pNameLocale;
    category->Path = pPath;
    // Called once the name and path are set, so the icon choice can depend on them.
    category->setGuiCntIcon();
    catList.push_back(std::move(category));
}

void TLX_PathCategoris::Add(std::shared_ptr<TLX_PathCategor> newCat) {
    catList.push_back(std::move(newCat));
}

// Returns null outside 0 to Count() - 1, so with three entries both -1 and 3 give null.
std::shared_ptr<TLX_PathCategor> TLX_PathCategoris::getItem(int curIndex) const {
    if (curIndex < 0 || curIndex >= Count())
        return nullptr;
    return catList[static_cast<size_t>(curIndex)];
}

// Returns the first match when names repeat, and null when none fits. Null entries are skipped,
// since the other Add accepts them unchecked.
std::shared_ptr<TLX_PathCategor> TLX_PathCategoris::getItem(const std::string& itemName) const {
    for (const auto& category : catList) {
        if (category && category->name == itemName)
            return category;
    }
    return nullptr;
}

std::string TLX_PathCategoris::getUserPath(TLX_FileUserType type) {
    const std::string app = platform::DataDir().string();
    switch (type) {
        case TLX_FileUserType::None:
            return app;
        case TLX_FileUserType::Video:
            return PathJoin(app, "video");
        case TLX_FileUserType::Photo:
            return PathJoin(app, "photo");
    }
    // Reached only by a value that none of the cases names.
    return {};
}

std::string TLX_PathCategoris::getStandartPath(TLX_PathStandarts type) {
    switch (type) {
        case TLX_PathStandarts::Video:
        // Video and Photo share the camera folder; only the file types shown there can tell them
        // apart.
        case TLX_PathStandarts::Photo:
            return UB_Activity::getAndroidDirDCIM();
        case TLX_PathStandarts::Downloads:
            return UB_Activity::getAndroidDirDownloads();
        case TLX_PathStandarts::App:
            return platform::DataDir().string();
        case TLX_PathStandarts::Documents:
            return UB_Activity::getAndroidDirDocuments();
        case TLX_PathStandarts::Music:
            return UB_Activity::getAndroidDirMusic();
        case TLX_PathStandarts::Movies:
            return UB_Activity::getAndroidDirMovies();
        case TLX_PathStandarts::Pictures:
            return UB_Activity::getAndroidDirPictures();
    }
    return {};
}

void TLX_PathCategoris::makeDirs(const std::string& fPath) {
    const std::string folder = FolderPart(fPath);
    platform::LogInfo("makeDirs:'" + folder + "'");
    try {
        if (folder.empty())
            throw std::invalid_argument("the path '" + fPath + "' has no folder part");
        // System calls end a path at the first zero byte, so a shorter path would be created
        // instead.
        if (folder.find('\0') != std::string::npos)
            throw std::invalid_argument("the folder holds a zero byte");
        // Creates missing parents too, and a folder that already exists is not an error.
        std::filesystem::create_directories(folder);
    } catch (const std::exception& e) {
        platform::LogWarning(std::string("Exeption on Create dir. ") + e.what());
    }
}

}  // namespace tlx::FileBrowser
