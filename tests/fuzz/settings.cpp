// The settings store loading any file: it loads or sets the file aside, never
// crashes; a file it loads is saved, and the saved file reloads to the same
// values (and saves to the same text again).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "platform/services/prefs.h"

namespace {

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::Scratch() / "settings";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::Prefs prefs(file);
    if (!prefs.SetAsidePath().empty()) {
        fuzz::Check(!fs::exists(file), "a damaged file is moved aside");
        return 0;
    }
    fuzz::Check(prefs.ReadError().empty(), "a written file can be read");
    fuzz::Check(prefs.Save(), "a loaded store saves", prefs.LastError());
    const std::string saved = Read(file);
    const auto original = nlohmann::json::parse(
        std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    const auto reloaded = nlohmann::json::parse(saved, nullptr, false);
    fuzz::Check(!reloaded.is_discarded() && reloaded == original,
                "the saved file holds the loaded values", saved);
    platform::Prefs again(file);
    fuzz::Check(again.SetAsidePath().empty(), "the saved file loads again", saved);
    fuzz::Check(again.Save() && Read(file) == saved, "saving again writes the same text");
    return 0;
}
