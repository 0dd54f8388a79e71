/*
 * Filters each message by level, then hands it to the installed sink or writes it to standard
 * error; both settings are process-wide.
 */
#include "platform/log.h"

#include <cstdio>
#include <string>

namespace platform {
namespace {

// A function-local static is built on first use, so logging also works during static
// initialisation.
LogSink& Sink() {
    static LogSink sink;
    return sink;
}

LogLevel& Threshold() {
    static LogLevel threshold = LogLevel::Info;
    return threshold;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "log";
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
    // Relies on the enum's order: with a Warning threshold, Info is dropped before it reaches a
    // sink.
    if (level < Threshold()) {
        return;
    }
    if (Sink()) {
        Sink()(level, message);
        return;
    }
    // The line is assembled first so that it goes out in one write.
    std::string line = "umbrascan: ";
    line += Prefix(level);
    line += ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void LogInfo(std::string_view message) {
    Log(LogLevel::Info, message);
}
void LogWarning(std::string_view message) {
    Log(LogLevel::Warning, message);
}
void LogError(std::string_view message) {
    Log(LogLevel::Error, message);
}
void SetLogThreshold(LogLevel level) {
    Threshold() = level;
}
void SetLogSink(LogSink sink) {
    Sink() = std::move(sink);
}

}  // namespace platform
