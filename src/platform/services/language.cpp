/*
 * Turns a language name, a POSIX locale string or the process environment into one integer code,
 * and a code back into a name. All routes meet in the name table, whose positions are the codes.
 * SystemLanguage returns the override when there is one; otherwise it picks strings out of the
 * environment and passes them to LanguageCodeFromLocale, which looks their language part up in the
 * ISO table. Nothing from the environment is cached, so each call reads it again. The override is
 * a plain global without a lock, so it must not be set while another thread may be reading it.
 */
#include "platform/services/language.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// A name's index is its code, so the order is fixed: the header's constants (10, 30, 43), the
// numbers in kIsoCodes and the 40 and 41 returned for Chinese all depend on it. A name inserted in
// the middle would shift every code after it.
constexpr std::array<const char*, 44> kNames = {"Afrikaans",
                                                "Arabic",
                                                "Basque",
                                                "Belarusian",
                                                "Bulgarian",
                                                "Catalan",
                                                "Chinese",
                                                "Czech",
                                                "Danish",
                                                "Dutch",
                                                "English",
                                                "Estonian",
                                                "Faroese",
                                                "Finnish",
                                                "French",
                                                "German",
                                                "Greek",
                                                "Hebrew",
                                                "Hungarian",
                                                "Icelandic",
                                                "Indonesian",
                                                "Italian",
                                                "Japanese",
                                                "Korean",
                                                "Latvian",
                                                "Lithuanian",
                                                "Norwegian",
                                                "Polish",
                                                "Portuguese",
                                                "Romanian",
                                                "Russian",
                                                "SerboCroatian",
                                                "Slovak",
                                                "Slovenian",
                                                "Spanish",
                                                "Swedish",
                                                "Thai",
                                                "Turkish",
                                                "Ukrainian",
                                                "Vietnamese",
                                                "ChineseSimplified",
                                                "ChineseTraditional",
                                                "Hindi",
                                                "Unknown"};

// ISO 639 language parts of POSIX locale names and their codes.
constexpr std::pair<const char*, int> kIsoCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"cs", 7},  {"da", 8},
    {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22},
    {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27}, {"pt", 28},
    {"ro", 29}, {"ru", 30}, {"sh", 31}, {"sr", 31}, {"hr", 31}, {"bs", 31}, {"sk", 32}, {"sl", 33},
    {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}, {"hi", 42},
};

// Empty while the environment decides; any value, even one outside the table, is returned by
// SystemLanguage unchecked.
std::optional<int> g_override;

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 are where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string LanguageName(int code) {
    // The range check also guards the cast below: -1 comes back as "-1" and 44 as "44" instead of
    // indexing outside the table.
    if (code < 0 || code >= static_cast<int>(kNames.size()))
        return std::to_string(code);
    return kNames[static_cast<size_t>(code)];
}

std::optional<int> LanguageCodeFromName(std::string_view name) {
    std::string wanted = Lower(name);
    // "Unknown" is an entry like the others, so that name gives 43 and not std::nullopt. The
    // digits LanguageName returns for a code out of range do not convert back.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (Lower(kNames[i]) == wanted)
            return static_cast<int>(i);
    return std::nullopt;
}

int LanguageCodeFromLocale(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return kLanguageEnglish;
    // Cuts at the first separator: "pt_BR.UTF-8" leaves "pt". Without a separator the search gives
    // npos and substr keeps the whole string.
    std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
    std::string iso = Lower(language);
    // Chinese is decided before the table because its code depends on what follows the language:
    // "zh_TW.UTF-8" leaves "_tw.utf-8" and gives 41, "zh_CN" or a bare "zh" gives 40. The table
    // therefore has no "zh" entry.
    if (iso == "zh") {
        // Traditional script for Taiwan, Hong Kong and Macau, simplified elsewhere.
        std::string rest = Lower(locale.substr(language.size()));
        bool traditional =
            rest.find("tw") != std::string::npos || rest.find("hk") != std::string::npos ||
            rest.find("mo") != std::string::npos || rest.find("hant") != std::string::npos;
        return traditional ? 41 : 40;
    }
    for (const auto& [isoCode, code] : kIsoCodes)
        if (iso == isoCode)
            return code;
    return kLanguageUnknown;
}

int SystemLanguage(const LanguageAvailable& have) {
    if (g_override)
        return *g_override;
    std::string_view messages;
    // The first variable with a non-empty value wins; one that is set but empty counts as unset
    // and the next is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            messages = value;
            break;
        }
    }
    // In the C locale programs do not translate, whatever LANGUAGE says.
    const bool classic = messages.empty() || messages == "C" || messages == "POSIX";
    const char* preferences = std::getenv("LANGUAGE");
    if (!classic && preferences && *preferences) {
        std::string_view list = preferences;
        while (!list.empty()) {
            // The last entry has no colon: substr(0, npos) then takes all that is left, and the
            // list becomes empty, which ends the loop.
            const size_t colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
            // An empty entry, as in "ru::en", must be skipped here, since LanguageCodeFromLocale
            // would take it for English and end the search.
            if (entry.empty())
                continue;
            const int code = LanguageCodeFromLocale(entry);
            // With "xx:de:en" and a `have` that refuses German, "xx" is Unknown and passed over,
            // "de" (15) is refused, and "en" returns 10 without `have` being asked.
            if (code == kLanguageEnglish || (code != kLanguageUnknown && (!have || have(code))))
                return code;
        }
        // A list that yields nothing stops here; the messages locale is not tried after it.
        return kLanguageEnglish;
    }
    // `have` is not asked on this path, so the result may be Unknown or a language the caller has
    // no texts for.
    return LanguageCodeFromLocale(messages);
}

void SetSystemLanguage(std::optional<int> code) {
    g_override = code;
}

}  // namespace platform
