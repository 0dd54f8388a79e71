// A differential check of "{0:Fn}" and "{0:Dn}": the formatter's text against
// exact decimal arithmetic. A double is m * 2^e exactly, so its decimal
// expansion is m * 5^-e shifted by -e places (e < 0) or m * 2^e (e >= 0);
// that expansion rounded half away from zero is the one right answer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tlx/locale/CompositeFormat.h"

namespace {

// A non-negative integer in limbs of nine decimal digits, least significant first.
using Limbs = std::vector<uint64_t>;
constexpr uint64_t kLimb = 1000000000;

void Multiply(Limbs& n, uint64_t factor) {
    uint64_t carry = 0;
    for (uint64_t& limb : n) {
        const uint64_t v = limb * factor + carry;
        limb = v % kLimb;
        carry = v / kLimb;
    }
    for (; carry; carry /= kLimb) n.push_back(carry % kLimb);
}

// Multiplies by base^count, in steps that keep each product within 64 bits.
void MultiplyPower(Limbs& n, uint64_t base, int count, int step) {
    uint64_t chunk = 1;
    for (int i = 0; i < step; ++i) chunk *= base;
    for (; count >= step; count -= step) Multiply(n, chunk);
    for (; count > 0; --count) Multiply(n, base);
}

// The exact expansion of |value|: integer digits and fraction digits.
void Expand(double value, std::string& whole, std::string& fraction) {
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    // |value| = m * 2^e with m a 53-bit integer.
    const uint64_t m = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    const int e = exponent - 53;
    Limbs n = {m % kLimb, m / kLimb % kLimb, m / kLimb / kLimb};
    int point = 0;  // digits after the point
    if (e > 0)
        MultiplyPower(n, 2, e, 30);
    if (e < 0) {
        // m / 2^k = m * 5^k / 10^k
        MultiplyPower(n, 5, -e, 13);
        point = -e;
    }
    std::string digits;
    for (size_t i = n.size(); i-- > 0;) {
        std::string limb = std::to_string(n[i]);
        digits += std::string(9 - limb.size(), '0') + limb;
    }
    if (static_cast<int>(digits.size()) <= point)
        digits.insert(0, static_cast<size_t>(point) + 1 - digits.size(), '0');
    whole = digits.substr(0, digits.size() - static_cast<size_t>(point));
    fraction = digits.substr(digits.size() - static_cast<size_t>(point));
    const size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? "0" : whole.substr(first);
}

std::string ExactFixed(double value, int decimals) {
    std::string whole, fraction;
    Expand(value, whole, fraction);
    fraction.resize(static_cast<size_t>(decimals) + 1, '0');
    const bool up = fraction.back() >= '5';
    fraction.pop_back();
    std::string digits = whole + fraction;
    if (up) {
        size_t i = digits.size();
        for (;;) {
            if (i == 0) {
                digits.insert(0, 1, '1');
                break;
            }
            --i;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
    }
    const size_t wholeDigits = digits.size() - static_cast<size_t>(decimals);
    std::string text = digits.substr(0, wholeDigits);
    if (decimals > 0)
        text += "." + digits.substr(wholeDigits);
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return value < 0 && !zero ? "-" + text : text;
}

std::string ExactPadded(int64_t value, int width) {
    uint64_t magnitude =
        value < 0 ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
    std::string digits;
    do {
        digits.insert(0, 1, static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (size < 10)
        return 0;
    double value = 0;
    int64_t integer = 0;
    std::memcpy(&value, data, 8);
    std::memcpy(&integer, data, 8);
    const int decimals = data[8] % 100;
    const bool single = data[9] & 1;
    const std::string digits = std::to_string(decimals);
    if (single)
        value = static_cast<float>(value);
    if (std::isfinite(value)) {
        const std::string got =
            single ? tlx::Format("{0:F" + digits + "}", {static_cast<float>(value)})
                   : tlx::Format("{0:F" + digits + "}", {value});
        const std::string want = ExactFixed(value, decimals);
        fuzz::Check(got == want, "F rounding", "F" + digits + " got " + got + " want " + want);
    }
    const std::string got = tlx::Format("{0:D" + digits + "}", {static_cast<long long>(integer)});
    fuzz::Check(got == ExactPadded(integer, decimals), "D padding", got);
    return 0;
}
