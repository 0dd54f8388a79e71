#pragma once
// TLX_Ations is the ordered action list of the browser's action menu (list
// order is menu order) and the rule that picks the actions a selection is
// offered: the selection kind must fit the action's, and with more than one
// entry selected only group actions remain.
#include <memory>
#include <string>
#include <vector>

#include "tlx/FileBrowser/model/TLX_Ation.h"

namespace tlx::FileBrowser {

class TLX_Ations {
  public:
    std::vector<std::shared_ptr<TLX_Ation>> ActionList;

    // Makes an action of these values with the icon "ButtonStdAction_" + the
    // member name of `type` (tooltip `name`) and appends it. A missing icon
    // logs "Not Load: '<resource>'" and the action is kept without it.
    void Add(const std::string& name, TLX_ActionsStandart type, TLX_FileSelectType selcetType,
             bool isGroup);
    void Add(std::shared_ptr<TLX_Ation> action);
    int getCount() const { return static_cast<int>(ActionList.size()); }
    // The action at `curIndex`, or null outside the list.
    std::shared_ptr<TLX_Ation> getItem(int curIndex) const;
    void Clear() { ActionList.clear(); }

    // How many actions a selection of kind `selType` is offered.
    int getCountByType(TLX_FileSelectType selType, bool isGroup) const;
    // The first offered action at `curIndex` or after it, with `nextIndex`
    // the position after it; null and -1 when none is left.
    std::shared_ptr<TLX_Ation> getNextItem(int curIndex, TLX_FileSelectType selType, bool isGroup,
                                           int& nextIndex) const;
};

}  // namespace tlx::FileBrowser
