/*
 * Settles on the first known name among the command-line choice, the stored setting and the list
 * default, so an unknown value at one level falls through to the next.
 */
#include "app/browser_choice.h"

#include "platform/services/log.h"
#include "platform/services/prefs.h"

namespace app {
namespace {

std::string& CommandLineChoice() {
    // Built on first use, so it is ready whatever the order of static initialization.
    static std::string choice;
    return choice;
}

}  // namespace

bool IsBrowserVariant(const std::string& name) {
    return name == kBrowserList || name == kBrowserImgui;
}

void SetBrowserOption(const std::string& name) {
    CommandLineChoice() = name;
}

std::string BrowserVariant() {
    if (IsBrowserVariant(CommandLineChoice()))
        return CommandLineChoice();
    const std::string stored = platform::Prefs::Instance().GetString(kBrowserSettingKey, "");
    if (IsBrowserVariant(stored))
        return stored;
    if (!stored.empty())
        platform::LogWarning("unknown browser setting '" + stored +
                             "': the scroll-list browser is used");
    return kBrowserList;
}

}  // namespace app
