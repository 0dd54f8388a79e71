#pragma once
// The user's conventions for texts shown to them: how names sort (LC_COLLATE),
// how dates and times read (LC_TIME) and which decimal separator numbers use
// (LC_NUMERIC), each taken from the environment the way POSIX programs do
// (LC_ALL, then the category's variable, then LANG). A name that is not
// installed falls back to the C locale. The process's global C locale is
// never changed.
#include <ctime>
#include <locale>
#include <string>
#include <string_view>

namespace platform {

// Locale-aware comparison of two UTF-8 texts by the user's collation: below 0
// when `a` sorts first, 0 when they sort alike, above 0 when `b` sorts first.
int CollateCompare(std::string_view a, std::string_view b);

// The sort key of a UTF-8 text by the user's collation: two keys compare
// byte-wise (std::string's <) as CollateCompare compares their texts. Made
// once per text, keys make sorting many names cheap.
std::string CollateKey(std::string_view text);

// The user's decimal separator ("." in the C locale).
std::string DecimalSeparator();

// The date and time in the user's general date-and-time form: short date and
// long time ("%x %X"); the C locale gives "2024-03-05 07:08:09".
std::string FormatGeneralDateTime(const std::tm& time);

// Replaces all three categories by the installed locale `name` (tests, a
// language chosen in the app); an empty name goes back to the environment's.
// False, with nothing changed, when `name` is not installed.
bool SetUserLocale(const std::string& name);

}  // namespace platform
