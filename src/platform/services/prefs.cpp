/*
 * Keeps settings in memory as a JSON object that is read from disk once, in the constructor, and
 * goes back to disk in Save(). Load() sorts what it finds into missing, unreadable, damaged or
 * usable, and only a usable file fills values_. An unreadable file leaves its reason in
 * readError_, which later makes Save() refuse, while a damaged one is renamed so that Save() can
 * write a new file under the old name. Getters and setters work on values_ alone, which must stay
 * a JSON object throughout.
 */
#include "platform/services/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/whole_file.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Returned by reference so that Instance() can fill the pointer and ResetInstance() can empty it.
// References handed out by Instance() dangle after a reset.
std::unique_ptr<Prefs>& AppStore() {
    static std::unique_ptr<Prefs> store;
    return store;
}

// Reads up to `limit` bytes of `path`; false with `error` set when it cannot be read.
bool ReadAtMost(const fs::path& path, size_t limit, std::string& text, std::string& error) {
    // A folder opens without error here; it is the read below that then fails, with EISDIR.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    while (text.size() < limit) {
        // Capping each read at what is left keeps `text` from ever growing past `limit`.
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

// The separator is written before each member and changes after the first, so no comma trails:
// {"a":1,"b":2} becomes "{", "  \"a\": 1,", "  \"b\": 2" and "}" on four lines. An empty store
// gives "{}" and a newline.
std::string SerializePrefs(const nlohmann::json& values) {
    using nlohmann::json;
    std::string out = "{";
    const char* separator = "\n  ";
    for (const auto& [key, value] : values.items()) {
        out += separator;
        // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw and
        // the save would be lost.
        out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
        out += ": ";
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
        separator = ",\n  ";
    }
    out += values.empty() ? "}\n" : "\n}\n";
    return out;
}

// Scans the raw text, so depth is judged before the parser builds anything. It does not check that
// brackets match, which is left to the parser. With limit 1, "[[1]]" fails at the second bracket.
bool JsonDepthWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Without the depth test on closing brackets, a stray "]" would take the count below
            // zero and allow an extra level.
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

Prefs::Prefs(fs::path file) : file_(std::move(file)) {
    Load();
}

Prefs& Prefs::Instance() {
    if (!AppStore()) {
        AppStore() = std::make_unique<Prefs>(ConfigDir() / "settings.json");
    }
    return *AppStore();
}

void Prefs::ResetInstance() {
    AppStore().reset();
}

// The checks run from cheap to costly: size, then depth, then parsing. Every early return leaves
// values_ an empty object.
void Prefs::Load() {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) {
        // These two codes mean that nothing is there, which is the normal first run and not worth
        // a warning.
        if (errno != ENOENT && errno != ENOTDIR)
            ReadFailed(std::strerror(errno));
        return;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
        SetAside("is larger than 1 MB");
        return;
    }
    std::string text;
    std::string error;
    // One byte more than allowed is asked for, so a file that grew after stat() still shows up as
    // too large instead of being cut off and parsed.
    if (!ReadAtMost(file_, kMaxFileBytes + 1, text, error)) {
        ReadFailed(error);
        return;
    }
    if (text.size() > kMaxFileBytes) {
        SetAside("is larger than 1 MB");
        return;
    }
    if (!JsonDepthWithin(text, kMaxDepth)) {
        SetAside("nests deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    // With exceptions turned off, bad input comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        SetAside("is not valid JSON");
        return;
    }
    if (!parsed.is_object()) {
        SetAside("does not hold a JSON object");
        return;
    }
    values_ = std::move(parsed);
}

void Prefs::ReadFailed(const std::string& reason) {
    readError_ = reason;
    LogWarning("settings file " + file_.string() + " cannot be read (" + reason +
               "); using the defaults, the file is kept as it is");
}

// Tries settings.json.damaged, then settings.json.damaged.2 and so on up to .damaged.999, so
// earlier damaged files are not overwritten. readError_ stays empty, so Save() is not blocked.
void Prefs::SetAside(const std::string& reason) {
    values_ = nlohmann::json::object();
    std::error_code ec;
    fs::path target;
    for (int n = 1; n < 1000; ++n) {
        fs::path candidate = file_;
        candidate += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
        if (!fs::exists(candidate, ec)) {
            target = candidate;
            break;
        }
    }
    if (!target.empty()) {
        fs::rename(file_, target, ec);
    }
    if (target.empty() || ec) {
        LogWarning("settings file " + file_.string() + " " + reason +
                   "; using the defaults (it could not be moved aside: " +
                   (ec ? ec.message() : std::string("no free name")) + ")");
        return;
    }
    setAside_ = target;
    LogWarning("settings file " + file_.string() + " " + reason +
               "; using the defaults, the file was kept as " + target.string());
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer())
        return defaultValue;
    long long value = it->get<long long>();
    // A value above the signed range would wrap in `value`: 18446744073709551615 reads as -1 and
    // would pass the range check below, so unsigned numbers are compared unsigned first.
    if (it->is_number_unsigned() &&
        it->get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
        return defaultValue;
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

float Prefs::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    // Integers are accepted too: a hand-edited file may well say 200 for 200.0.
    if (it == values_.end() || !it->is_number())
        return defaultValue;
    return static_cast<float>(it->get<double>());
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string())
        return defaultValue;
    return it->get<std::string>();
}

bool Prefs::HasKey(const std::string& key) const {
    // True for a value of whatever type, so GetInt() may still return its default for a key found
    // here.
    return values_.contains(key);
}

void Prefs::SetInt(const std::string& key, int value) {
    values_[key] = value;
}
// The float is widened exactly, so the file holds the 32-bit value's digits.
void Prefs::SetFloat(const std::string& key, float value) {
    // For example 0.1f is kept as 0.10000000149011612, which GetFloat() narrows back to the same
    // float.
    values_[key] = static_cast<double>(value);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
}
void Prefs::DeleteKey(const std::string& key) {
    values_.erase(key);
}

bool Prefs::Save() {
    lastError_.clear();
    std::error_code ec;
    fs::path dir = file_.parent_path();
    // A link's own folder must already exist, so there is nothing to create for it.
    if (!dir.empty() && !fs::is_symlink(file_, ec)) {
        fs::create_directories(dir, ec);
        if (ec)
            lastError_ = "cannot create folder " + dir.string() + ": " + ec.message();
    }
    // The earliest failure is the one reported: each later step runs only while lastError_ is
    // empty.
    if (lastError_.empty() && !readError_.empty())
        lastError_ =
            file_.string() + " could not be read (" + readError_ + "), so it is not replaced";
    if (lastError_.empty()) {
        // Replacing follows a link at the file's name: its target is written.
        WriteFailure failure;
        if (!WriteWholeFile(file_, SerializePrefs(values_), Existing::Replace, failure, 0644))
            lastError_ = "cannot write " + file_.string() + ": " + failure.reason;
    }
    if (!lastError_.empty()) {
        LogError("settings not saved, the old file is kept: " + lastError_);
        return false;
    }
    return true;
}

}  // namespace platform
