#pragma once
// The device's user-interface language as an integer code, the way a phone
// engine reports it (0 Afrikaans ... 10 English ... 30 Russian ... 43 Unknown).
// On the desktop the code comes from the user's locale settings the GNU way:
// LANGUAGE, a colon-separated list of preferences ("ru:en"), comes first
// unless the messages locale (LC_ALL, LC_MESSAGES, LANG, first one set) is
// "C" or "POSIX"; otherwise that locale names it: "ru_RU.UTF-8" is Russian,
// "C", "POSIX" or nothing is English. SetSystemLanguage overrides it
// (--language NAME).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr int kLanguageEnglish = 10;
constexpr int kLanguageRussian = 30;
constexpr int kLanguageUnknown = 43;

// Whether the app has texts in the language of a code.
using LanguageAvailable = std::function<bool(int code)>;

// The language code of the user interface. From LANGUAGE's list the first
// language that `have` accepts wins (English always counts, its texts being
// built in); when none does, the texts stay English, as with gettext. An
// empty `have` accepts every language in the list.
int SystemLanguage(const LanguageAvailable& have = {});
// Fixes the code for the rest of the process; std::nullopt goes back to the environment.
void SetSystemLanguage(std::optional<int> code);

// The name of a code ("Russian"); a code outside 0 ... 43 is its decimal digits.
std::string LanguageName(int code);
// The code of a name, ignoring case ("russian" is 30); std::nullopt when it is no language name.
std::optional<int> LanguageCodeFromName(std::string_view name);
// The code of a POSIX locale name: "ru_RU.UTF-8" 30, "pt_BR" 28, "zh_TW" 41, "C" 10;
// a language not in the list is Unknown (43).
int LanguageCodeFromLocale(std::string_view locale);

}  // namespace platform
