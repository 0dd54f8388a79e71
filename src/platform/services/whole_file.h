#pragma once
// WholeFile writes one file so that it is either complete under its final
// name or not there at all. The bytes go to a hidden temporary file in the
// target's folder, ".NAME.partial-HOST-PID.XXXXXX", which carries the host
// name and the process id and is locked (flock) for as long as it is being
// written. Every write is checked and short writes are continued; Commit()
// flushes the file to the disk (fsync), closes it, checks the close, and
// only then gives it its final name, either replacing a file there or never
// replacing one. Every failure leaves the target as it was, removes the
// temporary file and keeps a reason (the errno text where there is one).
//
// A writer that can only write by path (cv::VideoWriter) writes to
// TemporaryPath() itself; Commit() then checks what it wrote (not empty, and
// the caller's own check) before the commit.
//
// The temporary files of a process are also listed in a fixed table that a
// signal handler can empty (RemoveTemporariesNow), so a killed scan leaves
// none behind; RemoveStaleTemporaries() clears the ones of processes that
// ended anyway (their lock is free), and never one still being written, on
// this or another machine.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// What Commit() does when a file already has the final name.
enum class Existing {
    Keep,     // the commit fails with EEXIST and the existing file stays
    Replace,  // the existing file is replaced in one step
};

class WholeFile {
  public:
    WholeFile() = default;
    // Removes the temporary file unless it was committed.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates and locks the temporary file for `target` (whose folder must
    // exist), to be committed as `existing` says, with permissions `mode` as
    // limited by the umask. `suffix` ends
    // the temporary name, for writers that pick a format by the extension.
    // With Existing::Replace a symbolic link at `target` is followed: the file
    // it points to is the one replaced, and the link stays. False, with
    // error() set, when the temporary file cannot be made.
    bool Begin(const std::filesystem::path& target, Existing existing,
               const std::string& suffix = "", mode_t mode = 0666);

    // Appends `size` bytes; false with error() set when any of them could not
    // be written (the file is then unusable and Commit() fails).
    bool Write(const void* data, size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }

    // Sets the permission bits of the file-to-be exactly (no umask).
    bool SetMode(mode_t mode);

    // The temporary file, for a writer that opens it by its path. That
    // writer must have closed it before Commit().
    const std::filesystem::path& TemporaryPath() const { return temp_; }
    // The final name (a link's target when Begin() followed one).
    const std::filesystem::path& Target() const { return target_; }
    // The temporary file's current size; -1 with error() set on failure.
    long long Size();
    // Whether the file can still grow by a block past its end: reserves that
    // space (without changing the size). False, with error() set (say "No
    // space left on device"), when it cannot; true where the file system does
    // not support reserving. A writer by path that reports nothing itself is
    // checked with this after each step.
    bool CanGrow();

    // Checks what was written to the temporary file, after it is on the disk
    // and before the commit: empty when good, else the reason.
    using Check = std::function<std::string(const std::filesystem::path& temporary)>;

    // Flushes the temporary file to the disk, closes it, runs `check` and
    // moves the file to its final name as Begin() was told. An empty file is
    // refused when `allowEmpty` is false. On failure error() says why and
    // errorNumber() is the errno (0 for a failed check). When the final name
    // was taken meanwhile (EEXIST, with Existing::Keep), the file stays ready
    // for Retarget() and another Commit(); on every other failure the
    // temporary file is removed.
    bool Commit(const Check& check = {}, bool allowEmpty = true);
    // After a commit refused with EEXIST: the name to commit to instead.
    void Retarget(const std::filesystem::path& target);

    // Removes the temporary file now (no commit).
    void Abandon();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    int errorNumber() const { return errorNumber_; }

  private:
    bool Fail(int code, std::string reason);
    bool FailErrno(int code);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    Existing existing_ = Existing::Keep;
    bool synced_ = false;    // flushed, closed and checked: only the rename is left
    bool reserved_ = false;  // CanGrow() reserved space past the end
    int fd_ = -1;
    int slot_ = -1;
    std::string error_;
    int errorNumber_ = 0;
};

// The reason a write failed: the errno text, or the check's reason.
struct WriteFailure {
    int errorNumber = 0;
    std::string reason;
};

// Writes `bytes` whole to `target`; false with `failure` set.
bool WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, Existing existing,
                    WriteFailure& failure, mode_t mode = 0666);

// Renames `from` to `to` unless `to` exists (then EEXIST): renameat2 with
// RENAME_NOREPLACE, or a hard link and the removal of `from` where the file
// system lacks it. 0, or -1 with errno set.
int RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether `name` is a temporary file name made by WholeFile.
bool IsTemporaryName(const std::string& name);

// Removes, in `folder`, the temporary files nobody holds the lock of any
// longer (left by a process that was killed). Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// Unlinks every temporary file this process has open. Async-signal-safe.
void RemoveTemporariesNow();

// For each of `signals`: on delivery, removes this process's temporary
// files, then ends the process by the same signal (default handler).
void RemoveTemporariesOnSignals(std::initializer_list<int> signals);

namespace whole_file_testing {
// Replaces the write(2) call behind WholeFile::Write (null: the real one), so
// tests can inject failures and short writes.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);
void SetWriteCall(WriteCall call);
}  // namespace whole_file_testing

}  // namespace platform
