#pragma once
// TLX_PathCategoris is the ordered list of start folders of one file type,
// in display order (nothing sorts it), and the lookups that turn a media or
// standard folder kind into an absolute path: the app's own media folders
// inside the app data folder and the device's shared folders.
#include <memory>
#include <string>
#include <vector>

#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"
#include "tlx/FileBrowser/model/TLX_PathCategor.h"

namespace tlx::FileBrowser {

class TLX_PathCategoris {
  public:
    std::vector<std::shared_ptr<TLX_PathCategor>> catList;

    // Makes a category of these three values, loads its icon and appends it.
    void Add(const std::string& pName, const std::string& pNameLocale, const std::string& pPath);
    void Add(std::shared_ptr<TLX_PathCategor> newCat);
    int Count() const { return static_cast<int>(catList.size()); }
    // The category at `curIndex`, or null outside 0 to Count() - 1.
    std::shared_ptr<TLX_PathCategor> getItem(int curIndex) const;
    // The first category whose key equals `itemName` exactly, or null.
    std::shared_ptr<TLX_PathCategor> getItem(const std::string& itemName) const;
    void Clear() { catList.clear(); }

    // The folder of the user's pictures and videos folders that holds the app's media.
    static constexpr const char* kUserMediaFolder = "Umbrascan";

    // The app's media folder of that kind: None the app data folder itself;
    // Video and Photo "Umbrascan" in the user's videos and pictures folders
    // (XDG user directories), or the data folder's "video" and "photo" when
    // the data folder was given for the run; empty for other values.
    static std::string getUserPath(TLX_FileUserType type);
    // Where the app kept media of that kind in its data folder: its "video"
    // and "photo" folders; empty for None and other values.
    static std::string getOldUserPath(TLX_FileUserType type);
    // The media folder (getUserPath's Photo or Video) that `path` is or lies
    // in, when the media live outside the data folder; empty otherwise.
    static std::string getUserRoot(const std::string& path);
    // The device folder of that kind, asked afresh each time (empty when the
    // device cannot give it, and for values outside the enumeration).
    static std::string getStandartPath(TLX_PathStandarts type);
    // Makes sure the folder that will hold the file `fPath` exists, with
    // every missing folder above it. Logs the information line "makeDirs:'<folder>'";
    // a failure (no folder part, no permission) is logged as the warning
    // "Exeption on Create dir. <message>" and never raised.
    static void makeDirs(const std::string& fPath);
};

}  // namespace tlx::FileBrowser
