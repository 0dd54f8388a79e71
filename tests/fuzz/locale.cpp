// Both string tables (the app's and the browser's) filled from any text: a
// table loads or the load throws a std::exception, and every text of a loaded
// table can be used as a format pattern.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <variant>

#include "fuzz_support.h"
#include "settings/UB_Locale.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_Locale.h"

namespace {

template <typename T>
void LoadAndUse(const std::string& text) {
    std::shared_ptr<T> table;
    try {
        table = tlx::TLX_Locale<T>::FromText(text);
    } catch (const std::exception&) {
        return;
    }
    const tlx::FormatArgs args = {1, 2.5, "three", 4.25f, -5, 6, 7, 8, 9, 10};
    for (const auto& field : T::Fields()) {
        if (auto* member = std::get_if<std::string T::*>(&field.member)) {
            tlx::Format((*table).*(*member), args);
        } else {
            for (const auto& item : (*table).*std::get<std::vector<std::string> T::*>(field.member))
                tlx::Format(item, args);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LoadAndUse<UB_Locale>(text);
    LoadAndUse<tlx::FileBrowser::TLX_FileBrowseLocale>(text);
    return 0;
}
