#pragma once
// TLX_FilesType is one kind of browsable file (photos, videos): the filters
// a folder listing applies, the icon of its rows, its share texts, the
// screen its files open in and its start folders. A browser screen makes
// one when it starts and shares it with its listings and their entries.
#include <string>
#include <vector>

#include "platform/gui/gui_content.h"
#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"

namespace tlx::FileBrowser {

class TLX_FilesType {
  public:
    TLX_FileUserType fType = TLX_FileUserType::None;
    std::string name;
    std::string nameLocale;
    // Without the dot; given to new names made by TLX_File::Save.
    std::string mainFileExtention;
    std::string SharedStringForSend;
    std::string SharedSubjectForSend;
    // Wildcard patterns such as "*.png", listed each in turn.
    std::vector<std::string> FileFilters{"*.*"};
    platform::GUIContent IconGuiCnt;
    // Screen a chosen file opens in; empty: choosing a file does nothing.
    std::string mainActionScene;
    TLX_PathCategoris Categories;
};

}  // namespace tlx::FileBrowser
