/*
 * Keeps the menu's actions in order and walks those that fit a selection. Counting and walking
 * both ask TLX_Ation::Matches, so for the same arguments they agree on how many there are.
 */
#include "tlx/FileBrowser/model/TLX_Ations.h"

#include <algorithm>

#include "platform/services/log.h"
#include "platform/ui/icons.h"

namespace tlx::FileBrowser {

void TLX_Ations::Add(const std::string& name, TLX_ActionsStandart type,
                     TLX_FileSelectType selcetType, bool isGroup) {
    auto action = std::make_shared<TLX_Ation>();
    action->name = name;
    action->StdType = type;
    action->SelectType = selcetType;
    action->isGroup = isGroup;
    const std::string resource = std::string("ButtonStdAction_") + TLX_Ation::StdTypeName(type);
    action->GuiCntButtonDo.image = platform::ui::LoadIcon(resource);
    action->GuiCntButtonDo.tooltip = name;
    if (!action->GuiCntButtonDo.image)
        platform::LogWarning("Not Load: '" + resource + "'");
    Add(std::move(action));
}

void TLX_Ations::Add(std::shared_ptr<TLX_Ation> action) {
    // A null is dropped here because the filters below dereference entries without a check.
    if (action)
        ActionList.push_back(std::move(action));
}

std::shared_ptr<TLX_Ation> TLX_Ations::getItem(int curIndex) const {
    if (curIndex < 0 || curIndex >= getCount())
        return nullptr;
    return ActionList[static_cast<size_t>(curIndex)];
}

int TLX_Ations::getCountByType(TLX_FileSelectType selType, bool isGroup) const {
    return static_cast<int>(std::count_if(ActionList.begin(), ActionList.end(), [&](const auto& a) {
        return a->Matches(selType, isGroup);
    }));
}

// Start at 0 and pass nextIndex back as curIndex: with matches at 1 and 3 the calls set 2, then 4,
// then -1 with null. Stop at null, because -1 is raised to 0 and would start the walk again.
std::shared_ptr<TLX_Ation> TLX_Ations::getNextItem(int curIndex, TLX_FileSelectType selType,
                                                   bool isGroup, int& nextIndex) const {
    for (int i = std::max(curIndex, 0); i < getCount(); ++i) {
        if (ActionList[static_cast<size_t>(i)]->Matches(selType, isGroup)) {
            nextIndex = i + 1;
            return ActionList[static_cast<size_t>(i)];
        }
    }
    nextIndex = -1;
    return nullptr;
}

}  // namespace tlx::FileBrowser
