/*
 * Converts between numbers and text with to_chars and from_chars, which ignore the locale. Both
 * parsers trim, drop one leading plus, then demand that from_chars consumes the rest, and assign
 * `out` only after those checks pass.
 */
#include "platform/ui/value_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace platform::ui {
namespace {

std::string_view Trim(const std::string& text) {
    std::string_view v = text;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

}  // namespace

std::string FormatNumber(float value) {
    if (value == 0)
        value = 0;  // no "-0"
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

bool ParseNumber(const std::string& text, float& out) {
    std::string_view v = Trim(text);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    float value = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    // from_chars accepts "inf" and "nan", hence the isfinite test; "1e999" fails through `error`.
    if (v.empty() || error != std::errc() || end != v.data() + v.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool ParseIndex(const std::string& text, int& out) {
    std::string_view v = Trim(text);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    // "2.5" fails because parsing stops at the point, short of the end.
    if (v.empty() || error != std::errc() || end != v.data() + v.size())
        return false;
    out = value;
    return true;
}

}  // namespace platform::ui
