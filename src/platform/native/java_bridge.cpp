/*
 * Answers a small set of Java-style static calls by name, using the desktop's own sources. Folder
 * methods go through a table to an XDG key, which XdgUserDir() resolves from user-dirs.dirs or
 * from a default name under the home folder; the media methods read and clear the pending file.
 * The reachable switch and the API level are function-local statics shared by the calls, and the
 * switch is tested before anything else. An unknown name gives nullopt, false or an exception,
 * depending on the call's result type.
 */
#include "platform/native/java_bridge.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include "platform/native/native_activity.h"
#include "platform/native/pending_file.h"

namespace platform::native {
namespace fs = std::filesystem;
namespace {

int& ApiLevel() {
    static int level = 0;
    return level;
}

bool& Reachable() {
    static bool reachable = true;
    return reachable;
}

// An unset or empty HOME gives "/", so paths built on it stay absolute.
fs::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::path("/");
}

// A relative XDG_CONFIG_HOME is ignored, as if it were unset.
fs::path UserDirsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base =
        config && *config && fs::path(config).is_absolute() ? fs::path(config) : Home() / ".config";
    return base / "user-dirs.dirs";
}

// The value of XDG_<key>_DIR in user-dirs.dirs: a double-quoted text that is
// "$HOME" followed by a path, or an absolute path; backslashes escape the
// next character. Empty when the file does not name the key that way.
fs::path ReadUserDirsEntry(const std::string& key) {
    std::ifstream in(UserDirsFile());
    // The opening quote is part of the prefix, so a line with an unquoted value does not match.
    const std::string prefix = "XDG_" + key + "_DIR=\"";
    std::string line;
    fs::path found;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string value;
        bool closed = false;
        for (size_t i = start + prefix.size(); i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                // Taking the character after the backslash here keeps an escaped quote from ending
                // the value: a\"b becomes a"b.
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        // A line without its closing quote is skipped, and a value found earlier stands.
        if (!closed)
            continue;
        if (value.rfind("$HOME", 0) == 0) {
            // The 5 is the length of "$HOME". The rest must be empty or start with "/", so
            // "$HOMES/a" is not taken for the home folder.
            std::string rest = value.substr(5);
            if (!rest.empty() && rest.front() != '/')
                continue;
            // The leading "/" is dropped because joining an absolute path would replace Home():
            // "$HOME/Music" becomes Home() / "Music". A rest of slashes alone means the home
            // folder itself.
            found =
                rest.find_first_not_of('/') == std::string::npos ? Home() : Home() / rest.substr(1);
        } else if (!value.empty() && value.front() == '/') {
            found = value;
        }
        // A later line overrides an earlier one, as when the file is sourced.
    }
    return found;
}

const std::map<std::string, std::string>& FolderMethods() {
    static const std::map<std::string, std::string> methods = {
        {"getDirDCIM", "PICTURES"},      {"getDirDocuments", "DOCUMENTS"},
        {"getDirDownloads", "DOWNLOAD"}, {"getDirMusic", "MUSIC"},
        {"getDirMovies", "VIDEOS"},      {"getDirPictures", "PICTURES"},
    };
    return methods;
}

}  // namespace

fs::path XdgUserDir(const std::string& key) {
    fs::path entry = ReadUserDirsEntry(key);
    if (!entry.empty())
        return entry;
    static const std::map<std::string, std::string> fallbacks = {
        {"PICTURES", "Pictures"},  {"VIDEOS", "Videos"}, {"DOCUMENTS", "Documents"},
        {"DOWNLOAD", "Downloads"}, {"MUSIC", "Music"},   {"DESKTOP", "Desktop"},
    };
    auto it = fallbacks.find(key);
    // A key without a default becomes the folder name itself, so "FOO" gives Home() / "FOO".
    return Home() / (it != fallbacks.end() ? it->second : key);
}

std::optional<std::string> CallStaticString(const std::string& className,
                                            const std::string& method) {
    // Nullopt says that there is no such class or method; an empty string is a real answer, so
    // callers must keep the two apart.
    if (!Reachable() || className != kActivityClassName)
        return std::nullopt;
    if (method == "getMediaUri")
        return PendingMediaPath();
    auto it = FolderMethods().find(method);
    if (it == FolderMethods().end())
        return std::nullopt;
    fs::path folder = XdgUserDir(it->second);
    // With the error code, a folder that can't be examined counts as missing instead of throwing.
    std::error_code ec;
    // A folder the user does not have is an answer, not a broken bridge.
    if (!fs::is_directory(folder, ec))
        return std::string();
    return folder.string();
}

bool CallStaticVoid(const std::string& className, const std::string& method) {
    // The one method without a result is matched by name here; it drops what getMediaUri would
    // answer.
    if (!Reachable() || className != kActivityClassName || method != "clearMediaUri")
        return false;
    ClearPendingMediaPath();
    return true;
}

int GetStaticInt(const std::string& className, const std::string& field) {
    // An int result leaves no value to mean "no answer", so failures are thrown.
    if (!Reachable())
        throw std::runtime_error("Java class '" + className + "' cannot be reached");
    if (className == "android.os.Build$VERSION" && field == "SDK_INT")
        return ApiLevel();
    throw std::runtime_error("no static field '" + field + "' in Java class '" + className + "'");
}

void SetApiLevelForTests(int level) {
    ApiLevel() = level;
}

void SetBridgeReachable(bool reachable) {
    Reachable() = reachable;
}

}  // namespace platform::native
