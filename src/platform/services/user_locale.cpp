/*
 * Holds one std::locale per category in a single shared object, which Current() builds from the
 * environment on first use. The sorting, number and date functions fetch their facet from it on
 * each call, so a successful SetUserLocale() takes effect at once. Sort keys made before such a
 * change must not be compared with keys made after it.
 */
#include "platform/services/user_locale.h"

#include <cstdlib>
#include <iomanip>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

struct UserLocales {
    std::locale collate = std::locale::classic();
    std::locale time = std::locale::classic();
    std::locale numeric = std::locale::classic();
};

// Turns the exception for a locale that is not installed into an empty result. The empty name is
// refused first because std::locale("") means the environment's locale.
std::optional<std::locale> Named(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    try {
        return std::locale(name);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// The environment's locale for one category: LC_ALL, the category's own
// variable, then LANG; the C locale when none names an installed one.
std::locale FromEnvironment(const char* category) {
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides alone. If LC_ALL names a locale
        // that is not installed, the result is the C locale even when LANG names an installed one.
        if (value && *value) {
            return Named(value).value_or(std::locale::classic());
        }
    }
    return std::locale::classic();
}

UserLocales& Current() {
    static UserLocales locales = [] {
        UserLocales fresh;
        fresh.collate = FromEnvironment("LC_COLLATE");
        fresh.time = FromEnvironment("LC_TIME");
        fresh.numeric = FromEnvironment("LC_NUMERIC");
        return fresh;
    }();
    return locales;
}

// The C locale's own "%x" is month first with a two-digit year (03/05/24), so
// FormatGeneralDateTime() uses a fixed form for these names.
bool IsClassic(const std::locale& locale) {
    const std::string name = locale.name();
    return name == "C" || name == "POSIX" || name == "C.UTF-8" || name == "C.utf8";
}

}  // namespace

int CollateCompare(std::string_view a, std::string_view b) {
    const auto& collate = std::use_facet<std::collate<char>>(Current().collate);
    return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

std::string CollateKey(std::string_view text) {
    const auto& collate = std::use_facet<std::collate<char>>(Current().collate);
    return collate.transform(text.data(), text.data() + text.size());
}

std::string DecimalSeparator() {
    return std::string(1, std::use_facet<std::numpunct<char>>(Current().numeric).decimal_point());
}

std::string FormatGeneralDateTime(const std::tm& time) {
    std::ostringstream text;
    if (IsClassic(Current().time)) {
        // A new stream starts with the global C++ locale, so the wanted one is set in both
        // branches.
        text.imbue(std::locale::classic());
        text << std::put_time(&time, "%Y-%m-%d %H:%M:%S");
    } else {
        text.imbue(Current().time);
        text << std::put_time(&time, "%x %X");
    }
    return text.str();
}

bool SetUserLocale(const std::string& name) {
    if (name.empty()) {
        UserLocales& current = Current();
        current.collate = FromEnvironment("LC_COLLATE");
        current.time = FromEnvironment("LC_TIME");
        current.numeric = FromEnvironment("LC_NUMERIC");
        return true;
    }
    // Looked up before anything is assigned, so a failure leaves all three categories as they
    // were.
    std::optional<std::locale> locale = Named(name);
    if (!locale)
        return false;
    Current() = UserLocales{*locale, *locale, *locale};
    return true;
}

}  // namespace platform
