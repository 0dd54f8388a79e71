/*
 * Writes a file under a hidden temporary name beside its target and renames it into place, so
 * readers of the target see the old content or the complete new one. The order is Begin(), then
 * writes, then Commit(); most failures on the way go through Fail(), which records the reason and
 * deletes the temporary. While a temporary is open it is protected by a file lock, which
 * RemoveStaleTemporaries() tests to tell live files from leftovers. It is also listed in g_slots,
 * from which the signal handler deletes it if the process is killed by a handled signal.
 */
#include "platform/services/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>

namespace platform {
namespace fs = std::filesystem;
namespace {

// TemporaryName() writes this and IsTemporaryName() looks for it; leftovers named with another
// marker would no longer be found.
constexpr const char* kMarker = ".partial-";
// What CanGrow() reserves past the end: more than a buffered writer adds at once.
constexpr off_t kGrowthProbe = off_t{64} << 10;

// Null means the real ::write; tests put a replacement here through SetWriteCall().
std::atomic<whole_file_testing::WriteCall> g_writeCall{nullptr};

ssize_t CallWrite(int fd, const void* data, size_t size) {
    whole_file_testing::WriteCall call = g_writeCall.load();
    return call ? call(fd, data, size) : ::write(fd, data, size);
}

// The temporary files of this process, for the signal handler: fixed slots
// that are claimed with an atomic flag, so the handler reads no half-written
// path and allocates nothing.
struct TempSlot {
    // Set only after `path` is complete, and the handler reads `path` only when this is true.
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};
constexpr int kSlots = 32;
TempSlot g_slots[kSlots];

// Returns the slot's index, or -1 when the path is too long or all slots are taken. The caller
// carries on with -1: the file is written as usual but the signal handler does not know of it.
int ClaimSlot(const fs::path& path) {
    const std::string& text = path.native();
    if (text.size() >= PATH_MAX)
        return -1;
    static std::atomic<bool> claiming[kSlots];
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (g_slots[i].used.load() || !claiming[i].compare_exchange_strong(expected, true))
            continue;
        // Another thread may have filled the slot and let go of `claiming` between the two tests
        // above, so `used` is read again now that this thread holds the claim.
        if (g_slots[i].used.load()) {
            claiming[i] = false;
            continue;
        }
        std::memcpy(g_slots[i].path, text.c_str(), text.size() + 1);
        g_slots[i].used.store(true);
        claiming[i] = false;
        return i;
    }
    return -1;
}

// Setting the index to -1 makes a second release harmless.
void ReleaseSlot(int& slot) {
    if (slot >= 0)
        g_slots[slot].used.store(false);
    slot = -1;
}

std::string HostName() {
    // The last byte is never offered to gethostname(), so a cut-off name still ends in a zero.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
        return "host";
    std::string name(buffer);
    for (char& c : name) {
        // A slash would split the temporary name into folders.
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return name.substr(0, 64);
}

std::string RandomTag() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 engine{std::random_device{}() ^
                                               static_cast<unsigned long long>(::getpid())};
    std::string tag(6, 'x');
    // The subtraction leaves out the array's closing zero byte.
    for (char& c : tag) c = letters[engine() % (sizeof letters - 1)];
    return tag;
}

// The temporary name for `target`: hidden, in the same folder, at most 255 bytes.
fs::path TemporaryName(const fs::path& target, const std::string& suffix) {
    // For settings.json on host "pc" in process 42 the name looks like
    // .settings.json.partial-pc-42.Ab3dE9, followed by `suffix`. Only the target's part is
    // shortened, so marker and tag survive: a 30-byte tail leaves 224 bytes for it. Staying in the
    // target's folder keeps the final rename within one file system.
    std::string tail = std::string(kMarker) + HostName() + "-" + std::to_string(::getpid()) + "." +
                       RandomTag() + suffix;
    std::string name = target.filename().string();
    const size_t room = tail.size() + 1 < 255 ? 255 - tail.size() - 1 : 0;
    if (name.size() > room)
        name.resize(room);
    return target.parent_path() / ("." + name + tail);
}

// The rename is a change to the folder, so the folder needs its own fsync to survive a power cut.
// Errors are ignored because the file is already in place.
void SyncFolder(const fs::path& file) {
    fs::path folder = file.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Runs in a signal handler, so it may use only async-signal-safe calls: no allocation, locks or
// logging. Raising the signal again lets the parent process see the real cause of death.
extern "C" void RemoveTemporariesAndReraise(int signal) {
    const int saved = errno;
    RemoveTemporariesNow();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);  // delivered with the default action once this handler returns
    errno = saved;
}

}  // namespace

WholeFile::~WholeFile() {
    Abandon();
}

// Always returns false so that callers can return its result directly. Abandon() leaves error_ and
// errorNumber_ alone, so the reason outlives the file.
bool WholeFile::Fail(int code, std::string reason) {
    errorNumber_ = code;
    error_ = std::move(reason);
    Abandon();
    return false;
}

bool WholeFile::FailErrno(int code) {
    return Fail(code, std::strerror(code));
}

// Drops any unfinished file first, so one object can be used for several files in turn.
bool WholeFile::Begin(const fs::path& target, Existing existing, const std::string& suffix,
                      mode_t mode) {
    Abandon();
    error_.clear();
    errorNumber_ = 0;
    existing_ = existing;
    synced_ = false;
    reserved_ = false;
    std::error_code ec;
    target_ = fs::absolute(target, ec);
    if (ec)
        return FailErrno(ec.value());
    // With Keep, a link is not followed: the link itself counts as an existing file and Commit()
    // refuses to replace it.
    if (existing == Existing::Replace && fs::is_symlink(target_, ec)) {
        fs::path resolved = fs::weakly_canonical(target_, ec);
        if (!ec)
            target_ = resolved;
    }
    // A new random tag is drawn each time the name is taken or a cleaner got to the file first.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = TemporaryName(target_, suffix);
        // Listed before it exists, so a signal at any moment removes it.
        slot_ = ClaimSlot(candidate);
        int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            const int error = errno;
            ReleaseSlot(slot_);
            if (error == EEXIST)
                continue;
            return FailErrno(error);
        }
        // The lock tells a cleaner this file is being written (where the file
        // system has no locks, no cleaner can take it either). A cleaner that
        // took the file between open and lock has removed it: start again.
        ::flock(fd, LOCK_EX);
        struct stat opened, named;
        if (::fstat(fd, &opened) != 0 || ::lstat(candidate.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(fd);
            ReleaseSlot(slot_);
            continue;
        }
        fd_ = fd;
        temp_ = candidate;
        return true;
    }
    return Fail(EEXIST, "no free temporary name");
}

// Loops because a write may take only part of the data: of 10 bytes, 4 may go first and 6 next.
// After a failure fd_ is -1, so further calls return false and the first reason is kept.
bool WholeFile::Write(const void* data, size_t size) {
    if (fd_ < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = CallWrite(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return FailErrno(errno);
        }
        if (written == 0) {
            // Zero bytes for a non-empty write is treated as a full disk; retrying could loop
            // forever.
            return FailErrno(ENOSPC);
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// fchmod ignores the umask, unlike the mode given to Begin().
bool WholeFile::SetMode(mode_t mode) {
    if (fd_ < 0)
        return false;
    if (::fchmod(fd_, mode) != 0)
        return FailErrno(errno);
    return true;
}

// A result of -1 means either that no file is open or that fstat failed, and the latter also
// abandons the file.
long long WholeFile::Size() {
    struct stat st;
    if (fd_ < 0)
        return -1;
    if (::fstat(fd_, &st) != 0) {
        FailErrno(errno);
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

bool WholeFile::CanGrow() {
    struct stat st;
    if (fd_ < 0)
        return false;
    if (::fstat(fd_, &st) != 0)
        return FailErrno(errno);
    // Reserves disk blocks beyond the end without changing the file's size: at 100000 bytes it
    // covers offsets 100000 to 165535. A full disk or quota thus shows up before a buffered writer
    // runs into it.
    int result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, st.st_size, kGrowthProbe);
    reserved_ = reserved_ || result == 0;
    // A file system that cannot reserve, or an interrupted call, says nothing about space, so the
    // answer is yes.
    if (result == 0 || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINTR)
        return true;
    return FailErrno(errno);
}

bool WholeFile::Commit(const Check& check, bool allowEmpty) {
    if (fd_ < 0)
        return false;
    // Skipped on a second Commit() after the target name turned out to be taken, since the content
    // is already synced and checked.
    if (!synced_) {
        struct stat opened, named;
        if (::fstat(fd_, &opened) != 0)
            return FailErrno(errno);
        // A writer by path must have written into this very file.
        if (::lstat(temp_.c_str(), &named) != 0)
            return FailErrno(errno);
        if (named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            return Fail(0, "the temporary file was replaced while it was written");
        if (!allowEmpty && opened.st_size == 0)
            return Fail(0, "nothing was written");
        if (reserved_) {
            // Give back what CanGrow() reserved past the end.
            ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, opened.st_size,
                        kGrowthProbe);
        }
        // Must come before the rename, or a crash could leave the new name pointing at incomplete
        // data.
        if (::fsync(fd_) != 0)
            return FailErrno(errno);
        // A duplicate keeps the lock until the rename, while close() of the
        // original reports what a network file system failed to store.
        int keeper = ::dup(fd_);
        if (keeper < 0)
            return FailErrno(errno);
        int closed = ::close(fd_);
        // The duplicate is stored before the result of close() is tested, so that Abandon() closes
        // it on failure.
        fd_ = keeper;
        if (closed != 0)
            return FailErrno(errno);
        if (check) {
            // The check gets the temporary's path and returns an empty string to accept; other
            // text becomes the error and the target stays untouched.
            std::string reason = check(temp_);
            if (!reason.empty())
                return Fail(0, reason);
        }
        synced_ = true;
    }
    int renamed = existing_ == Existing::Replace ? ::rename(temp_.c_str(), target_.c_str())
                                                 : RenameWithoutReplacing(temp_, target_);
    if (renamed != 0) {
        // The one failure that keeps the temporary: the caller can pick another name with
        // Retarget() and call Commit() again.
        if (errno == EEXIST && existing_ == Existing::Keep) {
            errorNumber_ = EEXIST;
            error_ = std::strerror(EEXIST);
            return false;
        }
        return FailErrno(errno);
    }
    // Released only after the rename; a signal before this finds no file under the old name and
    // does no harm.
    ReleaseSlot(slot_);
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
    SyncFolder(target_);
    return true;
}

// Changes only the destination. The temporary stays in its first folder, so the new target must be
// on the same file system.
void WholeFile::Retarget(const fs::path& target) {
    std::error_code ec;
    fs::path absolute = fs::absolute(target, ec);
    target_ = ec ? target : absolute;
    error_.clear();
    errorNumber_ = 0;
}

// Deletes the name while the lock is still held and frees the slot only afterwards, so a signal in
// between still finds the path. Calling it again does nothing.
void WholeFile::Abandon() {
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    ReleaseSlot(slot_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    temp_.clear();
}

bool WriteWholeFile(const fs::path& target, std::string_view bytes, Existing existing,
                    WriteFailure& failure, mode_t mode) {
    WholeFile file;
    if (file.Begin(target, existing, "", mode) && file.Write(bytes) && file.Commit())
        return true;
    // Copied out here because `file` and its error text end with this function.
    failure = {file.errorNumber(), file.error()};
    return false;
}

// Where renameat2 cannot refuse to replace, a hard link (which never replaces
// either) and the removal of the old name do.
int RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
    // Returns 0, or -1 with errno set, which Commit() reads. A taken name gives EEXIST on both
    // routes.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These codes mean that the kernel or file system lacks the no-replace flag; other errors are
    // final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    return 0;
}

bool IsTemporaryName(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name.find(kMarker) != std::string::npos;
}

int RemoveStaleTemporaries(const fs::path& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name))
            continue;
        const fs::path path = folder / name;
        // O_NONBLOCK keeps a FIFO with a matching name from hanging the open, and O_NOFOLLOW
        // refuses links.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        // A free lock means its writer is gone; the name must still be this file.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

// Leaves the slots marked and the descriptors open, since it also runs inside the signal handler
// and does no more than unlink.
void RemoveTemporariesNow() {
    for (TempSlot& slot : g_slots) {
        if (slot.used.load())
            ::unlink(slot.path);
    }
}

// Replaces whatever handlers these signals had before.
void RemoveTemporariesOnSignals(std::initializer_list<int> signals) {
    for (int signal : signals) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndReraise;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

namespace whole_file_testing {
void SetWriteCall(WriteCall call) {
    g_writeCall.store(call);
}
}  // namespace whole_file_testing

}  // namespace platform
