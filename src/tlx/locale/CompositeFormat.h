#pragma once
// Composite formatting of the system's texts: "{0}" is argument 0 in its
// text form, "{1:F1}" a number with one decimal, "{0:D4}" an integer padded
// with zeros to four digits, "{0,6}" right-aligned in six characters
// ("{0,-6}" left-aligned), and "{{" / "}}" literal braces.
//
// One helper serves every text of the app (locale texts, message boxes, the
// names of saved media, progress lines). It never throws: a pattern that does
// not parse, names a missing argument or asks for a format the argument cannot
// take logs one warning and comes back unchanged.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tlx {

// One argument of a composite format: an integer, a number or a text.
class FormatArg {
  public:
    FormatArg(int value) : value_(static_cast<int64_t>(value)) {}
    FormatArg(long value) : value_(static_cast<int64_t>(value)) {}
    FormatArg(long long value) : value_(static_cast<int64_t>(value)) {}
    FormatArg(unsigned value) : value_(static_cast<int64_t>(value)) {}
    FormatArg(unsigned long value) : value_(static_cast<int64_t>(value)) {}
    FormatArg(unsigned long long value) : value_(static_cast<int64_t>(value)) {}
    // Single-precision numbers print in their own shortest form (29.97f is "29.97").
    FormatArg(float value) : value_(value) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(bool value) : value_(std::string(value ? "True" : "False")) {}
    FormatArg(const char* value) : value_(std::string(value ? value : "")) {}
    FormatArg(std::string_view value) : value_(std::string(value)) {}
    FormatArg(const std::string& value) : value_(value) {}

    using Value = std::variant<int64_t, float, double, std::string>;
    const Value& value() const { return value_; }

  private:
    Value value_;
};

using FormatArgs = std::vector<FormatArg>;

// Fills `pattern` with `args`. With a bad pattern: one warning, `pattern` returned as is.
std::string Format(std::string_view pattern, const FormatArgs& args);

inline std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    return Format(pattern, FormatArgs(args));
}

// Parses and fills `pattern`; false (and `out` untouched) when it does not
// parse or names a missing argument. Nothing is logged.
bool TryFormat(std::string_view pattern, const FormatArgs& args, std::string& out);

// The text form of one argument without a format ("{0}").
std::string ToText(const FormatArg& arg);

}  // namespace tlx
