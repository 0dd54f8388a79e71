#include "screens/camera/WatchLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <nlohmann/json.hpp>

namespace WatchLog {
namespace {

std::tm UtcParts(std::chrono::system_clock::time_point time, long& millis) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    millis = static_cast<long>(ms % 1000);
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return utc;
}

nlohmann::json NameOrNull(const std::string& name) {
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
}

}  // namespace

std::string UtcText(std::chrono::system_clock::time_point time) {
    long millis = 0;
    const std::tm utc = UtcParts(time, millis);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03ldZ", millis);
    return text;
}

std::string Line(const WatchRecord& record) {
    nlohmann::ordered_json faces = nlohmann::ordered_json::array();
    for (const TrackedRect& f : record.faces)
        faces.push_back(
            {{"id", f.id}, {"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}});
    const nlohmann::ordered_json line = {
        {"time", UtcText(record.time)},    {"photo", NameOrNull(record.photo)},
        {"clip", NameOrNull(record.clip)}, {"faces", faces},
        {"detector", record.detector},     {"sensitivity", record.sensitivity},
    };
    // Names that are not UTF-8 are written with replacement characters
    // rather than refused: the sighting is still logged.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::filesystem::path FileFor(const std::filesystem::path& dataDir,
                              std::chrono::system_clock::time_point time) {
    long millis = 0;
    const std::tm utc = UtcParts(time, millis);
    char name[32];
    std::strftime(name, sizeof name, "%Y-%m-%d.jsonl", &utc);
    return dataDir / "watch" / name;
}

bool Append(const std::filesystem::path& file, const std::string& line, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    ssize_t n;
    do {
        n = ::write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    bool ok = n == static_cast<ssize_t>(line.size());
    if (!ok) {
        error = std::strerror(n < 0 ? errno : ENOSPC);
        // Part of the line went in: it is taken back.
        if (n > 0 && sized && ::ftruncate(fd, before.st_size) != 0)
            error += " (a part of the line is left)";
    }
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace WatchLog
