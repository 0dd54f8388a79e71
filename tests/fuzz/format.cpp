// Composite formatting with any pattern over a fixed set of arguments: never
// throws, and a pattern TryFormat refuses comes back unchanged from Format.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fuzz_support.h"
#include "tlx/locale/CompositeFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    double number = 0;
    int64_t integer = 0;
    if (size >= 16) {
        std::memcpy(&number, data, 8);
        std::memcpy(&integer, data + 8, 8);
        data += 16;
        size -= 16;
    }
    const std::string_view pattern(reinterpret_cast<const char*>(data), size);
    const tlx::FormatArgs args = {
        integer, number, static_cast<float>(number), "text", std::numeric_limits<int64_t>::min(),
        true};
    std::string out;
    const bool parsed = tlx::TryFormat(pattern, args, out);
    const std::string formatted = tlx::Format(pattern, args);
    if (!parsed)
        fuzz::Check(formatted == pattern, "a refused pattern comes back unchanged");
    else
        fuzz::Check(formatted == out, "Format and TryFormat agree");
    return 0;
}
