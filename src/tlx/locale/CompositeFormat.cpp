/*
 * Fills numbered placeholders in a pattern with typed arguments. TryFormat walks the pattern from
 * left to right, splits each item into index, width and format part, lets ApplyFormat render the
 * argument, and pads the outcome. Format wraps it and answers a failure with a logged warning and
 * the raw pattern. Nothing is kept between calls.
 */
#include "tlx/locale/CompositeFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/services/log.h"

namespace tlx {
namespace {

// Shortest text that reads back as the same value; whole numbers have no
// decimals, as the app's texts expect ("15", not "15.0").
template <typename T>
std::string ShortestText(T value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // The shortest form of a float or double fits well within 64 characters, so the error code is
    // not checked. The shorter of plain and scientific notation is chosen: 1e300 gives "1e+300".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Fixed decimals, a midpoint rounded away from zero (2.25 with one decimal is
// "2.3"): the value's exact decimal expansion is printed with spare digits and
// rounded here, so the answer does not depend on the C library's tie rule.
std::string Fixed(double value, int decimals) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // ParseNumber lets through up to 999 decimals. With 99, the largest double needs 309 digits, a
    // point and 159 decimals, which fits the buffer.
    decimals = std::min(decimals, 99);
    char buffer[640];
    // The sign is dropped so that rounding up the digits moves away from zero on both sides; it is
    // put back at the end. The 60 spare digits keep the library's own rounding far behind the
    // digit examined here.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 60, std::fabs(value));
    std::string digits = buffer;
    const size_t point = digits.find('.');
    const size_t keep = point + (decimals > 0 ? 1 + static_cast<size_t>(decimals) : 0);
    // Looks at the first digit to be dropped. For 2.25 with one decimal the kept text is "2.2" and
    // this digit is '5', so it becomes "2.3".
    const bool roundUp = digits[point + 1 + static_cast<size_t>(decimals)] >= '5';
    digits.resize(keep);
    if (roundUp) {
        size_t i = digits.size();
        // Carries leftwards through nines, stepping over the point. 9.96 with one decimal is cut
        // to "9.9", turns into "0.0" and gains a leading 1: "10.0".
        while (i-- > 0) {
            if (digits[i] == '.')
                continue;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0)
                digits.insert(0, 1, '1');
        }
    }
    if (!digits.empty() && digits.back() == '.')
        digits.pop_back();
    // A negative value that rounds to zero prints without its sign.
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero) ? "-" + digits : digits;
}

// The digit count leaves out the sign, so -42 with five digits is "-00042"; longer numbers are not
// cut. Negating after the conversion to unsigned keeps the smallest int64_t well defined.
std::string PaddedInteger(int64_t value, int digits) {
    std::string magnitude =
        std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    if (static_cast<int>(magnitude.size()) < digits)
        magnitude.insert(0, static_cast<size_t>(digits) - magnitude.size(), '0');
    return value < 0 ? "-" + magnitude : magnitude;
}

// Three characters at most means the value cannot overflow an int. The end pointer check refuses
// trailing characters such as "4x", and the sign check is needed because from_chars accepts a
// minus.
bool ParseNumber(std::string_view text, int& value) {
    if (text.empty() || text.size() > 3)
        return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0;
}

// Applies a format string such as "F1", "D4" or "" to one argument.
bool ApplyFormat(const FormatArg& arg, std::string_view formatPart, std::string& out) {
    if (formatPart.empty()) {
        out = ToText(arg);
        return true;
    }
    char kind = formatPart[0];
    // Minus one stands for a format without a number: "F" then means two decimals and "D" no
    // padding.
    int precision = -1;
    if (formatPart.size() > 1 && !ParseNumber(formatPart.substr(1), precision))
        return false;
    const auto& value = arg.value();
    switch (kind) {
        case 'F':
        case 'f': {
            double number;
            if (auto* i = std::get_if<int64_t>(&value))
                number = static_cast<double>(*i);
            else if (auto* f = std::get_if<float>(&value))
                number = *f;
            else if (auto* d = std::get_if<double>(&value))
                number = *d;
            else
                return false;
            out = Fixed(number, precision < 0 ? 2 : precision);
            return true;
        }
        case 'D':
        case 'd': {
            // Only integers take this format; a floating-point argument fails even when its value
            // is whole.
            auto* i = std::get_if<int64_t>(&value);
            if (!i)
                return false;
            out = PaddedInteger(*i, precision < 0 ? 0 : precision);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

std::string ToText(const FormatArg& arg) {
    const auto& value = arg.value();
    if (auto* i = std::get_if<int64_t>(&value))
        return std::to_string(*i);
    // Handled apart from double because widening would expose extra digits: 0.1f would print as
    // 0.10000000149011612.
    if (auto* f = std::get_if<float>(&value))
        return ShortestText(*f);
    if (auto* d = std::get_if<double>(&value))
        return ShortestText(*d);
    return std::get<std::string>(value);
}

bool TryFormat(std::string_view pattern, const FormatArgs& args, std::string& out) {
    std::string result;
    result.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                result += '}';
                i += 2;
                continue;
            }
            return false;  // a lone closing brace
        }
        if (c != '{') {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            result += '{';
            i += 2;
            continue;
        }
        // The first closing brace ends the item, so a format part cannot contain one. In "{0}}}"
        // the item is "0" and the remaining pair gives a literal brace.
        size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos)
            return false;
        std::string_view item = pattern.substr(i + 1, close - i - 1);
        std::string_view formatPart;
        // The format is split off before the comma is looked for, so a comma after the colon
        // belongs to the format. "{0,6:F1}" leaves "F1" and "0,6", then width 6 and index 0.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            formatPart = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        bool leftAlign = false;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view widthText = item.substr(comma + 1);
            item = item.substr(0, comma);
            while (!widthText.empty() && widthText.front() == ' ') widthText.remove_prefix(1);
            if (!widthText.empty() && widthText.front() == '-') {
                leftAlign = true;
                widthText.remove_prefix(1);
            }
            if (!ParseNumber(widthText, width))
                return false;
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        int index = -1;
        // An empty item such as "{}" fails here too, since ParseNumber refuses empty text.
        if (!ParseNumber(item, index) || index >= static_cast<int>(args.size()))
            return false;
        std::string text;
        if (!ApplyFormat(args[static_cast<size_t>(index)], formatPart, text))
            return false;
        // The width is a minimum: longer text is kept whole.
        if (static_cast<int>(text.size()) < width) {
            std::string fill(static_cast<size_t>(width) - text.size(), ' ');
            text = leftAlign ? text + fill : fill + text;
        }
        result += text;
        i = close + 1;
    }
    // Assigned only once the whole pattern has succeeded, which leaves the caller's string
    // untouched on every failure.
    out = std::move(result);
    return true;
}

std::string Format(std::string_view pattern, const FormatArgs& args) {
    std::string out;
    if (TryFormat(pattern, args, out))
        return out;
    platform::LogWarning("text format: cannot fill '" + std::string(pattern) + "' with " +
                         std::to_string(args.size()) + " argument(s); shown as it stands");
    return std::string(pattern);
}

}  // namespace tlx
