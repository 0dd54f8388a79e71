/*
 * Keeps one pending path in static storage and, separately, vets a path before it is used. Setting
 * replaces the earlier path, and an empty string stands for nothing pending. The setter checks
 * nothing and AcceptMediaFile stores nothing, so the caller has to join the two.
 */
#include "platform/native/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace platform::native {
namespace fs = std::filesystem;
namespace {

std::string& Pending() {
    static std::string path;
    return path;
}

}  // namespace

void SetPendingMediaPath(const std::string& path) {
    Pending() = path;
}

// The reference is to the live string: a later set or clear changes what its holder sees, so copy
// it to keep the value.
const std::string& PendingMediaPath() {
    return Pending();
}

void ClearPendingMediaPath() {
    Pending().clear();
}

std::optional<std::string> AcceptMediaFile(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file named";
        return std::nullopt;
    }
    const std::string quoted = "'" + path + "'";
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // The status call is skipped when making the path absolute failed, since it would overwrite
    // ec. It follows links, so a link to a folder is refused as a folder.
    const fs::file_status status = ec ? fs::file_status() : fs::status(absolute, ec);
    if (ec || !fs::exists(status)) {
        error = quoted + ": no such file";
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        error = quoted + " is a folder, not a file";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = quoted + " is not a regular file (a device, a pipe or a socket)";
        return std::nullopt;
    }
    const fs::path real = fs::canonical(absolute, ec);
    if (ec) {
        error = quoted + ": " + ec.message();
        return std::nullopt;
    }
    // Opening tells what the permission bits alone do not (ACLs, root); the
    // file is checked again through the open descriptor.
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // O_NONBLOCK keeps the open from hanging if a pipe has taken the file's place since the status
    // check.
    if (fd < 0) {
        error =
            quoted + " cannot be read: " + std::error_code(errno, std::system_category()).message();
        return std::nullopt;
    }
    struct stat info {};
    // Stored before the close so that the descriptor is released on both outcomes.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) {
        error = quoted + " is not a regular file (a device, a pipe or a socket)";
        return std::nullopt;
    }
    return real.string();
}

}  // namespace platform::native
