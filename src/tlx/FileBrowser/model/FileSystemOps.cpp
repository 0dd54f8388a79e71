/*
 * Carries out copy, move and delete on the file system and checks the names given to them. Each
 * operation checks its paths first, then the source, then that the target is absent, and only then
 * changes anything. The early look at the target is not enough, as another program may create it
 * meanwhile, so an EEXIST from the final step is reported in the same way. Moves try a rename
 * first; only files fall back to a copy when the file systems differ.
 */
#include "tlx/FileBrowser/model/FileSystemOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/services/whole_file.h"
#include "tlx/FileBrowser/model/IOError.h"

namespace tlx::FileBrowser {
namespace {

// Takes the error number as an argument because errno may change while the message is built.
[[noreturn]] void ThrowIO(const std::string& what, int error) {
    throw IOError(what + ": " + std::strerror(error), {error, std::generic_category()});
}

[[noreturn]] void ThrowExists(const std::string& target) {
    throw IOError("'" + target + "' exists already", {EEXIST, std::generic_category()});
}

// Uses lstat, so a symbolic link counts as existing even when what it points to is gone. Any
// failure of the call reads as absent, and the later step then reports the real error.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void RequireAbsent(const std::string& target) {
    if (Exists(target))
        ThrowExists(target);
}

// Closes a descriptor once.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // A failed open leaves -1 here, which is not closed. Copying is deleted because two owners
    // would close the same number twice.
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

[[noreturn]] void ThrowCommitFailure(const std::string& what, const std::string& target,
                                     const platform::WholeFile& file) {
    if (file.errorNumber() == EEXIST)
        ThrowExists(target);
    throw IOError(what + ": " + file.error(), {file.errorNumber(), std::generic_category()});
}

}  // namespace

void CheckPathArgument(const std::string& path) {
    if (path.empty())
        throw std::invalid_argument("the path is empty");
    // The system calls take c_str() and would stop at the zero byte, acting on a different path.
    if (path.find('\0') != std::string::npos)
        throw std::invalid_argument("the path holds a zero byte");
}

void CheckFileNameArgument(const std::string& name) {
    CheckPathArgument(name);
    if (name.find('/') != std::string::npos)
        throw std::invalid_argument("the name '" + name + "' holds a path separator");
    if (name == "." || name == "..")
        throw std::invalid_argument("'" + name + "' is not a file name");
}

void CheckTypedNameArgument(const std::string& name) {
    if (name.empty())
        throw std::invalid_argument("the name is empty");
    if (name.find('\\') != std::string::npos)
        throw std::invalid_argument("the name '" + name + "' holds a path separator");
    CheckFileNameArgument(name);
}

void CheckTypedSubFolderArgument(const std::string& relative) {
    CheckPathArgument(relative);
    if (relative.front() == '/')
        throw std::invalid_argument("the folder name '" + relative + "' is absolute");
    // Compares whole parts between slashes, so "a/../b" is refused at its second part while "a..b"
    // passes. The loop also runs with start equal to the size, for the empty part after a closing
    // slash as in "a/"; compare accepts that position but would throw beyond it.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0)
            throw std::invalid_argument("the folder name '" + relative + "' leaves its folder");
        start = end + 1;
    }
}

void CopyFileNoOverwrite(const std::string& source, const std::string& target) {
    CheckPathArgument(source);
    CheckPathArgument(target);
    const std::string what = "cannot copy '" + source + "' to '" + target + "'";
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        ThrowIO(what, errno);
    struct stat st;
    // Asks the open descriptor, not the path, so the type and mode belong to the very file being
    // read.
    if (::fstat(in.get(), &st) != 0)
        ThrowIO(what, errno);
    if (!S_ISREG(st.st_mode))
        throw IOError(what + ": the source is not a file");
    RequireAbsent(target);

    platform::WholeFile out;
    // The copy is accessible to its owner only until complete; the source's mode is set just
    // before Commit.
    if (!out.Begin(target, platform::Existing::Keep, "", 0600))
        ThrowCommitFailure(what, target, out);
    std::vector<char> buffer(size_t{1} << 16);
    for (;;) {
        ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is simply repeated.
            if (errno == EINTR)
                continue;
            ThrowIO(what, errno);
        }
        if (got == 0)
            break;
        if (!out.Write(buffer.data(), static_cast<size_t>(got)))
            ThrowCommitFailure(what, target, out);
    }
    // The mask drops the file type bits: 0100644 becomes 0644. Commit comes last because it makes
    // the copy visible under its real name.
    if (!out.SetMode(st.st_mode & 07777) || !out.Commit())
        ThrowCommitFailure(what, target, out);
}

// Renames `source` (a folder when `folder`, else anything but a folder) to
// the absent `target`. True when done; false with errno EXDEV when the two
// are on different file systems; raises for every other failure.
static bool MoveWithin(const std::string& source, const std::string& target, bool folder,
                       const std::string& what) {
    CheckPathArgument(source);
    CheckPathArgument(target);
    struct stat st;
    // lstat does not follow links, so a link to a folder counts as a non-folder and the link
    // itself is renamed.
    if (::lstat(source.c_str(), &st) != 0)
        ThrowIO(what, errno);
    if (S_ISDIR(st.st_mode) != folder)
        throw IOError(what +
                      (folder ? ": the source is not a folder" : ": the source is a folder"));
    RequireAbsent(target);
    if (platform::RenameWithoutReplacing(source, target) == 0)
        return true;
    if (errno == EEXIST)
        ThrowExists(target);
    if (errno != EXDEV)
        ThrowIO(what, errno);
    return false;
}

void MoveFileNoOverwrite(const std::string& source, const std::string& target) {
    const std::string what = "cannot move '" + source + "' to '" + target + "'";
    if (MoveWithin(source, target, false, what))
        return;
    // Another file system: copy whole, then remove the source; when the
    // source cannot go, the copy goes instead, so the file is in one place.
    // A source that vanished meanwhile is only at the target now: it stays.
    CopyFileNoOverwrite(source, target);
    if (::unlink(source.c_str()) != 0 && errno != ENOENT) {
        // Saved first, because removing the copy may overwrite errno and the user should see why
        // the source could not go.
        int error = errno;
        ::unlink(target.c_str());
        ThrowIO(what, error);
    }
}

// There is no copy fallback for folders: a target on another file system fails with EXDEV and the
// source stays as it was.
void MoveDirNoOverwrite(const std::string& source, const std::string& target) {
    const std::string what = "cannot move the folder '" + source + "' to '" + target + "'";
    if (!MoveWithin(source, target, true, what))
        ThrowIO(what, EXDEV);
}

void DeleteFileOnly(const std::string& path) {
    CheckPathArgument(path);
    if (::unlink(path.c_str()) != 0)
        ThrowIO("cannot delete '" + path + "'", errno);
}

// rmdir refuses a folder with contents, so a caller has to empty it first.
void DeleteEmptyDir(const std::string& path) {
    CheckPathArgument(path);
    if (::rmdir(path.c_str()) != 0)
        ThrowIO("cannot delete the folder '" + path + "'", errno);
}

}  // namespace tlx::FileBrowser
