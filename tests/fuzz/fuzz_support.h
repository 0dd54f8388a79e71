#pragma once
// What the harnesses share: a quiet log, a check that traps (so libFuzzer
// keeps the input as a crash reproducer), and a private scratch folder.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/services/log.h"

namespace fuzz {

// Log lines are dropped: the inputs are meant to be bad.
inline void QuietLog() {
    platform::SetLogSink([](platform::LogLevel, std::string_view) {});
}

// Reports `what` and traps when `ok` is false.
inline void Check(bool ok, const char* what, const std::string& detail = "") {
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
    __builtin_trap();
}

// A folder of this process's own for files the harness writes, named by its
// process id: in memory where /dev/shm exists, so that the writers' fsync
// costs nothing. libFuzzer ends with _Exit, so the folders of processes that
// have ended are removed when a new one is made (and by replay.sh).
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const std::string prefix = "umbrascan-fuzz-";
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove_all(entry.path(), ec);
        }
        const fs::path mine = base / (prefix + std::to_string(::getpid()));
        fs::remove_all(mine, ec);
        fs::create_directories(mine);
        return mine;
    }();
    return dir;
}

}  // namespace fuzz
