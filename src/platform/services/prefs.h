#pragma once
// The key-value settings store: integers, 32-bit floats and strings by key,
// with defaults for missing keys, kept as one JSON object in a file and
// written to disk only by Save(). Save writes the file whole (whole_file.h),
// so the file on disk is always either the old or the new one, whole.
//
// A file that cannot be parsed, is larger than kMaxFileBytes or nests deeper
// than kMaxDepth is set aside under a new name (never deleted), one warning is
// logged and the store starts empty, so the callers' defaults apply. A file
// that is there but cannot be read (permissions, a folder in its place) is
// not damaged: it stays where it is, the store starts empty, the reason is
// logged and kept in ReadError(), and Save() refuses to replace it.
//
// A settings file that is a symbolic link is written through the link: the
// temporary file is made next to the link's target, which it then replaces.
// The file holds one member per line; values are written compactly, so its
// indentation never grows with nesting.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Prefs {
  public:
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 32;

    // Loads `file` when it exists; a missing file is an empty store.
    explicit Prefs(std::filesystem::path file);

    // The app's store in ConfigDir()/"settings.json", loaded on first use.
    static Prefs& Instance();
    // Drops the app's store so the next Instance() reads the file again
    // (after the config folder changed, and in tests).
    static void ResetInstance();

    // A value of another type than the one asked for counts as missing.
    int GetInt(const std::string& key, int defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    bool HasKey(const std::string& key) const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);

    // Writes the store to its file (through a symbolic link to its target).
    // On failure the old file is left as it
    // was, one error line is logged, false is returned and the reason is
    // kept in LastError().
    bool Save();
    const std::string& LastError() const { return lastError_; }

    const std::filesystem::path& File() const { return file_; }
    // Where a damaged file was moved at load time (empty when none was).
    const std::filesystem::path& SetAsidePath() const { return setAside_; }
    // Why the file in place could not be read at load time (empty when it was
    // read or missing).
    const std::string& ReadError() const { return readError_; }

  private:
    void Load();
    void SetAside(const std::string& reason);
    void ReadFailed(const std::string& reason);

    std::filesystem::path file_;
    std::filesystem::path setAside_;
    nlohmann::json values_ = nlohmann::json::object();
    std::string lastError_;
    std::string readError_;
};

// The store's file text: one member per line, each value written compactly.
std::string SerializePrefs(const nlohmann::json& values);
// True when no array or object in `text` nests deeper than `limit` levels
// (brackets inside strings do not count).
bool JsonDepthWithin(const std::string& text, int limit);

}  // namespace platform
