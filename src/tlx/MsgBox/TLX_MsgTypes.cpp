/*
 * Holds the message box rules that do not depend on drawing. The four public calls go through
 * Show, which fills in the state, and then call OnShown so that the variant can present it. The
 * owner sees the answer as a change of Status, made by onBtnOk or onBtnCancel.
 */
#include "tlx/MsgBox/TLX_MsgTypes.h"

#include "platform/services/log.h"

namespace tlx::MsgBox {

bool TLX_MsgState::Show(TLX_MsgErrLevel level, TLX_MsgButtonType buttons, const char* logPrefix,
                        const std::string& formatText, const FormatArgs& args) {
    // The false result also keeps the callers from running OnShown, so a message already up stays
    // as it is.
    if (formatText.empty())
        return false;
    ButtonType = buttons;
    msgText = args.empty() ? formatText : Format(formatText, args);
    // The closing quote pairs with the one at the end of logPrefix.
    platform::LogInfo(std::string(logPrefix) + msgText + "'");
    ErrLevel = level;
    // Clears what an earlier Input left behind; Input sets it again afterwards.
    isInputText = false;
    Status = TLX_MsgStatus::Show;
    return true;
}

void TLX_MsgState::Info(TLX_MsgButtonType pButtonType, const std::string& formatText,
                        const FormatArgs& args) {
    if (Show(TLX_MsgErrLevel::Info, pButtonType, "msgBox.Info: '", formatText, args))
        OnShown();
}

void TLX_MsgState::Warning(TLX_MsgButtonType pButtonType, const std::string& formatText,
                           const FormatArgs& args) {
    if (Show(TLX_MsgErrLevel::Warning, pButtonType, "msgBox.Warning: '", formatText, args))
        OnShown();
}

void TLX_MsgState::Error(TLX_MsgButtonType pButtonType, const std::string& formatText,
                         const FormatArgs& args) {
    if (Show(TLX_MsgErrLevel::Error, pButtonType, "msgBox.Error: '", formatText, args))
        OnShown();
}

void TLX_MsgState::Input(const std::string& inputStr, const std::string& formatText,
                         const FormatArgs& args) {
    if (!Show(TLX_MsgErrLevel::Info, TLX_MsgButtonType::OKCancel, "msgBox.Input: '", formatText,
              args))
        return;
    // Set after Show, which resets isInputText, and before OnShown, which reads it.
    inputText = inputStr;
    isInputText = true;
    OnShown();
}

// inputText is left alone, so an answer can still be read after the box is cleared.
void TLX_MsgState::clear() {
    Status = TLX_MsgStatus::Hiden;
    msgText.clear();
}

void TLX_MsgState::onBtnOk() {
    Status = TLX_MsgStatus::ReplyOK;
}

void TLX_MsgState::onBtnCancel() {
    Status = TLX_MsgStatus::ReplyCancel;
}

}  // namespace tlx::MsgBox
