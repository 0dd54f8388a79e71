#pragma once
// The small enumerations the whole file browser shares. Their values are
// fixed: they are stored and compared by number.
#include <cstdint>

namespace tlx::FileBrowser {

// Kind of standard device folder (TLX_PathCategoris::getStandartPath).
enum class TLX_PathStandarts : int32_t {
    Video = 0,
    Photo = 1,
    Downloads = 2,
    App = 3,
    Documents = 4,
    Music = 5,
    Movies = 6,
    Pictures = 7
};

// Media kind for which the browser is opened.
enum class TLX_FileStandartType : int32_t { None = 0, Video = 1, Photo = 2, Audio = 3 };

// Kind of the app's own media folder (TLX_PathCategoris::getUserPath).
enum class TLX_FileUserType : int32_t { None = 0, Video = 1, Photo = 2 };

// What a selection holds, and what an action accepts.
enum class TLX_FileSelectType : int32_t { None = 0, File = 1, Dir = 2, FileAndDir = 3 };

// When the file list shows scroll bars.
enum class TLX_FileBrowserUseScrol : int32_t { None = 0, ifNoTouch = 1, ALL = 2 };

// The file action pending on a listing.
enum class TLX_ActionsStandart : int32_t {
    None = 0,
    Delete = 1,
    Copy = 2,
    Move = 3,
    Share = 4,
    Propertis = 5,
    Rename = 6,
    CreateFolder = 7
};

}  // namespace tlx::FileBrowser
