/*
 * Decides whether a menu action fits a selection and turns a standard action into the name that
 * TLX_Ations builds icon resources from.
 */
#include "tlx/FileBrowser/model/TLX_Ation.h"

namespace tlx::FileBrowser {

bool TLX_Ation::Matches(TLX_FileSelectType selType, bool isGroupSelection) const {
    if (isGroupSelection && !isGroup)
        return false;
    switch (selType) {
        case TLX_FileSelectType::File:
            return SelectType != TLX_FileSelectType::Dir;
        case TLX_FileSelectType::Dir:
            return SelectType != TLX_FileSelectType::File;
        // A mixed selection needs an action that takes both kinds, so File and Dir actions drop
        // out. An action of kind None passes here and in the other cases too.
        case TLX_FileSelectType::FileAndDir:
            return SelectType == TLX_FileSelectType::None ||
                   SelectType == TLX_FileSelectType::FileAndDir;
        case TLX_FileSelectType::None:
            return true;
    }
    return true;
}

// These texts end up in resource names: "Propertis" leads to "ButtonStdAction_Propertis", so
// changing one changes which icon is looked up.
const char* TLX_Ation::StdTypeName(TLX_ActionsStandart type) {
    switch (type) {
        case TLX_ActionsStandart::None:
            return "None";
        case TLX_ActionsStandart::Delete:
            return "Delete";
        case TLX_ActionsStandart::Copy:
            return "Copy";
        case TLX_ActionsStandart::Move:
            return "Move";
        case TLX_ActionsStandart::Share:
            return "Share";
        case TLX_ActionsStandart::Propertis:
            return "Propertis";
        case TLX_ActionsStandart::Rename:
            return "Rename";
        case TLX_ActionsStandart::CreateFolder:
            return "CreateFolder";
    }
    return "None";
}

}  // namespace tlx::FileBrowser
