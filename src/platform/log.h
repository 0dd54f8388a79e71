#pragma once
// The engine's log: information, warning and error lines on standard error.
// Tests and tools can route the lines elsewhere with SetLogSink.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void Log(LogLevel level, std::string_view message);

// Lines below `level` are dropped (the command line's quiet modes use this).
void SetLogThreshold(LogLevel level);

// Replaces the standard-error writer; an empty function restores it.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);

}  // namespace platform
