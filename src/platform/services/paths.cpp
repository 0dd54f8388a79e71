/*
 * Computes the folders the program uses for data, settings, state, cache and assets. Data, config,
 * cache and asset lookups first check an override kept in a function-local static, then fall back
 * to the XDG variables or, for assets, to places around the executable. The results are computed
 * anew on each call and no folder is created here. The overrides have no lock, so they should be
 * set before other threads ask for paths.
 */
#include "platform/services/paths.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

// An empty optional means no override, which DataDirIsSet reports to callers.
std::optional<fs::path>& DataOverride() {
    static std::optional<fs::path> dir;
    return dir;
}
std::optional<fs::path>& ConfigOverride() {
    static std::optional<fs::path> dir;
    return dir;
}
std::optional<fs::path>& CacheOverride() {
    static std::optional<fs::path> dir;
    return dir;
}
std::optional<fs::path>& AssetOverride() {
    static std::optional<fs::path> dir;
    return dir;
}

fs::path Home() {
    const char* home = std::getenv("HOME");
    // Without a usable HOME the fallbacks land under the temporary folder, which may not outlive a
    // reboot.
    return home && *home ? fs::path(home) : fs::temp_directory_path();
}

// An XDG base folder: the variable when it names an absolute path, else the fallback.
fs::path XdgDir(const char* variable, const fs::path& fallback) {
    const char* value = std::getenv(variable);
    // Relative values are ignored, as the XDG rules ask; otherwise the folder would depend on the
    // working directory.
    if (value && *value && fs::path(value).is_absolute()) {
        return fs::path(value);
    }
    return fallback;
}

}  // namespace

fs::path DataDir() {
    if (DataOverride())
        return *DataOverride();
    return XdgDir("XDG_DATA_HOME", Home() / ".local" / "share") / "umbrascan";
}

fs::path ConfigDir() {
    if (ConfigOverride())
        return *ConfigOverride();
    return XdgDir("XDG_CONFIG_HOME", Home() / ".config") / "umbrascan";
}

fs::path StateDir() {
    return XdgDir("XDG_STATE_HOME", Home() / ".local" / "state") / "umbrascan";
}

fs::path CacheDir() {
    if (CacheOverride())
        return *CacheOverride();
    return XdgDir("XDG_CACHE_HOME", Home() / ".cache") / "umbrascan";
}

fs::path ExecutableDir() {
    std::error_code ec;
    // On Linux this link names the running binary. If it can't be read, the result is an empty
    // path, which callers must test before they build on it.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path AssetDir() {
    if (AssetOverride())
        return *AssetOverride();
    std::error_code ec;
    fs::path exeDir = ExecutableDir();
    if (!exeDir.empty()) {
        fs::path installed = exeDir.parent_path() / "share" / "umbrascan" / "assets";
        // For /opt/app/bin/tool this tests /opt/app/share/umbrascan/assets. The error_code
        // overload makes an unreadable path count as absent instead of throwing.
        if (fs::is_directory(installed, ec))
            return installed;
    }
#ifdef UMBRASCAN_SOURCE_DIR
    // Returned without a check that it exists, as are the fallbacks of an installed build, so the
    // caller finds out when it opens an asset.
    return fs::path(UMBRASCAN_SOURCE_DIR) / "assets";  // a developer build
#else
    // An installed build: the data folder next to the binary, or the system's.
    if (!exeDir.empty())
        return exeDir.parent_path() / "share" / "umbrascan" / "assets";
    return fs::path("/usr/share/umbrascan/assets");
#endif
}

bool DataDirIsSet() {
    return DataOverride().has_value();
}

void SetDataDir(const fs::path& dir) {
    // An empty path removes the override, so DataDir goes back to the environment and DataDirIsSet
    // turns false.
    if (dir.empty())
        DataOverride().reset();
    else
        DataOverride() = dir;
}
void SetConfigDir(const fs::path& dir) {
    ConfigOverride() = dir;
}
void SetCacheDir(const fs::path& dir) {
    if (dir.empty())
        CacheOverride().reset();
    else
        CacheOverride() = dir;
}
void SetAssetDir(const fs::path& dir) {
    if (dir.empty())
        AssetOverride().reset();
    else
        AssetOverride() = dir;
}

}  // namespace platform
