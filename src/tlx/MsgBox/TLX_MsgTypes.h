#pragma once
// The state a message box shares with the screen that shows it: status,
// level, button set and texts. Both message box variants (immediate-mode and
// retained panel) keep the same state by the same rules; they differ only in
// how they draw it. A screen puts a box up with Info, Warning, Error or Input,
// which return at once, then reads Status every frame until it is a reply.
#include <string>

#include "tlx/locale/CompositeFormat.h"

namespace tlx::MsgBox {

enum class TLX_MsgStatus : int {
    Hiden = 0,
    Show = 1,
    ReplyOK = 2,
    ReplyContinue = 3,
    ReplyCancel = 4
};
enum class TLX_MsgErrLevel : int { Debug = 0, Info = 1, Warning = 2, Error = 3 };
enum class TLX_MsgButtonType : int { OK = 0, OKCancel = 1, Cancel = 2 };

class TLX_MsgState {
  public:
    virtual ~TLX_MsgState() = default;

    std::string msgText;
    std::string inputText;
    TLX_MsgStatus Status = TLX_MsgStatus::Hiden;
    TLX_MsgErrLevel ErrLevel = TLX_MsgErrLevel::Info;
    TLX_MsgButtonType ButtonType = TLX_MsgButtonType::OK;
    bool isInputText = false;

    // Shows `formatText` filled with `args` (with no arguments, the text as it
    // stands, braces and all). An empty text changes nothing.
    void Info(TLX_MsgButtonType pButtonType, const std::string& formatText,
              const FormatArgs& args = {});
    void Warning(TLX_MsgButtonType pButtonType, const std::string& formatText,
                 const FormatArgs& args = {});
    void Error(TLX_MsgButtonType pButtonType, const std::string& formatText,
               const FormatArgs& args = {});
    // A question with an input line holding `inputStr`, with OK and Cancel.
    void Input(const std::string& inputStr, const std::string& formatText,
               const FormatArgs& args = {});
    // Takes the box away and forgets its text.
    virtual void clear();
    // Answer the box as its OK and Cancel buttons do.
    virtual void onBtnOk();
    virtual void onBtnCancel();

  protected:
    // The variant's own step after the state of a new message is set.
    virtual void OnShown() {}

  private:
    bool Show(TLX_MsgErrLevel level, TLX_MsgButtonType buttons, const char* logPrefix,
              const std::string& formatText, const FormatArgs& args);
};

}  // namespace tlx::MsgBox
