#pragma once
// The public text fields of a locale table, by name, so that the generic
// loader can fill any table from a JSON object without knowing its fields.
// A table class T lists its fields in `static const LocaleFieldList<T>& Fields()`.
#include <string>
#include <variant>
#include <vector>

namespace tlx {

template <typename T>
struct LocaleField {
    const char* name;
    std::variant<std::string T::*, std::vector<std::string> T::*> member;
};

template <typename T>
using LocaleFieldList = std::vector<LocaleField<T>>;

}  // namespace tlx
