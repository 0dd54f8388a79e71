/*
 * Resolves which browser variant to run, trying the command-line name first, then the stored
 * preference, then the scroll list. A name counts only if IsBrowserVariant() accepts it.
 */
#include "platform/browser_choice.h"

#include "platform/log.h"
#include "platform/prefs.h"

namespace platform {
namespace {

std::string& CommandLineChoice() {
    static std::string choice;
    return choice;
}

}  // namespace

bool IsBrowserVariant(const std::string& name) {
    return name == kBrowserList || name == kBrowserImgui;
}

void SetBrowserOption(const std::string& name) {
    // Kept unchecked: BrowserVariant() tests the name on each call.
    CommandLineChoice() = name;
}

std::string BrowserVariant() {
    if (IsBrowserVariant(CommandLineChoice()))
        return CommandLineChoice();
    const std::string stored = Prefs::Instance().GetString(kBrowserSettingKey, "");
    if (IsBrowserVariant(stored))
        return stored;
    if (!stored.empty())
        LogWarning("unknown browser setting '" + stored + "': the scroll-list browser is used");
    return kBrowserList;
}

}  // namespace platform
