#pragma once
// The engine's log: information, warning and error lines. Every line goes to
// the session's log file once one is open (OpenLogFile); the terminal
// (standard error) gets the lines at its level and above, errors only unless
// the command line asks for more (--verbose). Lines logged while no file is
// open (the first thousand) are kept and written to the next file that opens,
// so the file holds the whole session. Tests and tools can route the lines elsewhere with
// SetLogSink. Any thread may log; each line is written whole.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void Log(LogLevel level, std::string_view message);

// Lines at `level` and above reach standard error (LogLevel::Error unless
// changed); the log file gets every line whatever this level.
void SetTerminalLevel(LogLevel level);
LogLevel TerminalLevel();

// The log files a folder keeps: this session's and the four before it.
inline constexpr int kLogSessionsKept = 5;
inline constexpr const char* kLogFileName = "umbrascan.log";

// Starts this session's log file `folder`/umbrascan.log (the folder is made
// when missing): the older files move up one place (umbrascan.log becomes
// umbrascan.log.1 ... umbrascan.log.3 becomes umbrascan.log.4, and the
// oldest beyond kLogSessionsKept goes), then the lines logged so far and every
// later one are appended to the new file. False with `error` set when the
// folder or the file cannot be made; the terminal still gets its lines.
bool OpenLogFile(const std::filesystem::path& folder, std::string& error);
// Closes the log file; later lines reach the terminal only.
void CloseLogFile();
// The open log file, or an empty path.
std::filesystem::path LogFilePath();

// Replaces the terminal and the log file: every line goes to `sink` instead.
// An empty function restores them.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);

}  // namespace platform
