#pragma once
// The folders the app reads and writes: the app data folder (saved media,
// user-installed models), the config folder (the settings file) and the
// read-only asset folder (icons, demo media, locale files), and the state
// folder that keeps the session logs. The first three can be overridden, so
// runs and tests stay apart from the user's own folders (the state folder
// follows XDG_STATE_HOME).
#include <filesystem>
#include <string>

namespace platform {

// $XDG_DATA_HOME/umbrascan, default ~/.local/share/umbrascan.
std::filesystem::path DataDir();
// $XDG_CONFIG_HOME/umbrascan, default ~/.config/umbrascan.
std::filesystem::path ConfigDir();
// $XDG_STATE_HOME/umbrascan, default ~/.local/state/umbrascan.
std::filesystem::path StateDir();
// $XDG_CACHE_HOME/umbrascan, default ~/.cache/umbrascan: files the app makes
// from others and can make again (a model converted for fast loading).
std::filesystem::path CacheDir();
// The installed share/umbrascan/assets next to the binary, else the source tree's assets/.
std::filesystem::path AssetDir();
// The folder of the running executable (empty when it cannot be found).
std::filesystem::path ExecutableDir();

// Whether the app data folder was set with SetDataDir (--data-dir, tests):
// then the app's photos and videos stay inside it, rather than in the user's
// pictures and videos folders.
bool DataDirIsSet();

// An empty folder goes back to the environment's.
void SetDataDir(const std::filesystem::path& dir);
void SetConfigDir(const std::filesystem::path& dir);
// An empty folder goes back to the XDG cache folder.
void SetCacheDir(const std::filesystem::path& dir);
// An empty folder goes back to the installed or source-tree assets.
void SetAssetDir(const std::filesystem::path& dir);

}  // namespace platform
