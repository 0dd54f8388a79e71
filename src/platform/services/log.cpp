/*
 * Formats each message and routes it under a single mutex: to the sink alone when one is set,
 * otherwise to standard error if its level is high enough, and to the open file or, without one,
 * to a bounded list of early lines. OpenLogFile closes the previous file, rotates the old ones,
 * opens the new one and writes the early lines into it before it lets go of the mutex, so they
 * come before anything logged later. All state sits in one LogState, and its mutex must be held
 * for every access.
 */
#include "platform/services/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace platform {
namespace fs = std::filesystem;
namespace {

// Lines kept while no log file is open, for the next one; a run that never
// opens one (the scanner) stops keeping them here.
constexpr size_t kMaxEarlyLines = 1000;

// `mutex` guards all the other fields. `fd` is -1 while no file is open, and `path` is empty then
// too. `early` holds finished lines, so each keeps the time at which it was logged, not the time
// it reaches a file.
struct LogState {
    std::mutex mutex;
    LogSink sink;
    LogLevel terminal = LogLevel::Error;
    int fd = -1;
    fs::path path;
    std::vector<std::string> early;
};

// Never destroyed, so that a line logged while the process ends still has a home.
LogState& State() {
    static LogState* state = new LogState;
    return *state;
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
    // Reached only by a value outside the enum, such as one made by a cast.
    return "log";
}

// Writes all of `text` to `fd`, going on after interruptions and short writes.
void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Any other error drops the rest of the text silently: the log has nowhere to report its
        // own failure.
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// "2026-01-31 18:05:09.042 warning: message\n", in local time.
std::string FileLine(LogLevel level, std::string_view message) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same `now` as the seconds, so both parts describe one instant. A count ending
    // in 042 leaves 42 after the modulo, and %03ld pads it back to "042".
    const long millis = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char withMillis[48];
    std::snprintf(withMillis, sizeof withMillis, "%s.%03ld ", stamp, millis);
    std::string line = withMillis;
    line += Prefix(level);
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

// Moves umbrascan.log.N to .N+1 from the oldest kept down, and umbrascan.log
// to .1; the file beyond the kept ones is replaced. Missing files are skipped.
void Rotate(const fs::path& folder) {
    const fs::path current = folder / kLogFileName;
    auto numbered = [&](int n) { return fs::path(current.string() + "." + std::to_string(n)); };
    // Goes from the highest number down so that each target has already been moved away: with five
    // kept, .3 goes to .4, .2 to .3, .1 to .2, and the current file to .1. Counting upwards would
    // overwrite files not yet moved. The error_code overloads keep a failed step from throwing,
    // and the loop goes on.
    for (int n = kLogSessionsKept - 1; n >= 1; --n) {
        const fs::path from = n == 1 ? current : numbered(n - 1);
        std::error_code ec;
        if (fs::exists(from, ec))
            fs::rename(from, numbered(n), ec);
    }
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sink) {
        // The mutex is held during this call and is not recursive, so a sink must not log or call
        // the other functions here.
        state.sink(level, message);
        return;
    }
    if (level >= state.terminal) {
        std::string line = "umbrascan: ";
        line += Prefix(level);
        line += ": ";
        line += message;
        line += '\n';
        // The line is written straight to the descriptor, past stdio, so text still buffered in
        // stderr is flushed first to keep the order.
        std::fflush(stderr);
        WriteAll(STDERR_FILENO, line);
    }
    if (state.fd >= 0) {
        WriteAll(state.fd, FileLine(level, message));
    } else if (state.early.size() < kMaxEarlyLines) {
        // Once the list is full, newer lines are dropped and the oldest stay.
        state.early.push_back(FileLine(level, message));
    }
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

void SetTerminalLevel(LogLevel level) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.terminal = level;
}

LogLevel TerminalLevel() {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.terminal;
}

bool OpenLogFile(const fs::path& folder, std::string& error) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Cleared before anything can fail, so after a false return no file is open and Log collects
    // early lines again.
    if (state.fd >= 0) {
        ::close(state.fd);
        state.fd = -1;
        state.path.clear();
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the log folder " + folder.string() + ": " + ec.message();
        return false;
    }
    Rotate(folder);
    const fs::path path = folder / kLogFileName;
    // O_APPEND puts each write at the end of the file, O_CLOEXEC keeps the descriptor out of
    // programs started with exec, and 0600 lets only the owner read a newly created file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write the log file " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    state.fd = fd;
    state.path = path;
    for (const std::string& line : state.early) WriteAll(fd, line);
    state.early.clear();
    state.early.shrink_to_fit();
    return true;
}

void CloseLogFile() {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.fd >= 0)
        ::close(state.fd);
    // With -1 here, Log keeps further lines in `early`, for a file that may be opened later.
    state.fd = -1;
    state.path.clear();
}

fs::path LogFilePath() {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.path;
}

void SetLogSink(LogSink sink) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sink = std::move(sink);
}

}  // namespace platform
