#pragma once
// LnShare is the app-link share button's component: each press captures the
// screen into "Umbrascan_screen_<n>.png" in the app data folder (n counts the
// presses since the component was made, from 1) and shares that picture with
// the text that recommends the app and gives its web and store addresses.
// On the desktop the share goes to the mail program (platform/native/share.h).
// Without that program nothing is captured; a failed share leaves no picture
// behind. Either is logged and shown in the scene's message box with its
// reason (what is missing and how to get it).
#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "tlx/locale/CompositeFormat.h"

class LnShare : public platform::Component {
  public:
    // App-link shares made since the component was created.
    int32_t iNum = 0;

    // The share button's handler.
    void onButtonShare();
    // Shares the file `cName` of the app data folder with the app-link text;
    // "" when started, else the failure's message text.
    std::string Share(const std::string& cName);
    // The share request for one PNG file (ACTION_SEND, type "image/png",
    // `subject` also as the chooser's title); never throws.
    std::string ShareAndroid(const std::string& shareText, const std::string& filePath,
                             const std::string& subject);

  private:
    void ShowError(const std::string& text, const tlx::FormatArgs& args);
};
