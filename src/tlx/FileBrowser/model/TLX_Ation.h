#pragma once
// TLX_Ation is one entry of the browser's action menu: its shown name, what
// it does, its icon, the selection kind it accepts and whether it is offered
// for more than one selected entry.
#include <string>

#include "platform/gui/gui_content.h"
#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"

namespace tlx::FileBrowser {

class TLX_Ation {
  public:
    std::string name;
    TLX_ActionsStandart StdType = TLX_ActionsStandart::None;
    platform::GUIContent GuiCntButtonDo;
    TLX_FileSelectType SelectType = TLX_FileSelectType::None;
    bool isGroup = false;

    // Whether the action is offered for a selection of kind `selType`;
    // `isGroup` tells that more than one entry is selected.
    bool Matches(TLX_FileSelectType selType, bool isGroupSelection) const;

    // The member name of `type` ("Copy", "Propertis", ...).
    static const char* StdTypeName(TLX_ActionsStandart type);
};

}  // namespace tlx::FileBrowser
