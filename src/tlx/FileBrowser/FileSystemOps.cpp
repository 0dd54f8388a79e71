/*
 * Copies, moves and deletes on the POSIX file calls, built so that an existing target is not
 * replaced. Failures of those calls are raised as IOError with the errno value as its code, and
 * bad path or name arguments as std::invalid_argument. A move first tries a plain rename through
 * MoveWithin; only a file that must cross file systems falls back to CopyFileNoOverwrite. The copy
 * is written under a temporary name and gets its real name last, so a half-written file does not
 * appear as the target.
 */
#include "tlx/FileBrowser/FileSystemOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tlx/FileBrowser/IOError.h"
#include "tlx/FileBrowser/PathText.h"

namespace tlx::FileBrowser {
namespace {

// Takes the error as a value, so building the message cannot disturb it.
[[noreturn]] void ThrowIO(const std::string& what, int error) {
    throw IOError(what + ": " + std::strerror(error), {error, std::generic_category()});
}

[[noreturn]] void ThrowExists(const std::string& target) {
    throw IOError("'" + target + "' exists already", {EEXIST, std::generic_category()});
}

// Uses lstat, which does not follow links, so a link whose destination is gone still counts as
// existing.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// An early check that spares work and gives a clear message; the target can still appear
// afterwards, and RenameNoReplace is what catches that.
void RequireAbsent(const std::string& target) {
    if (Exists(target))
        ThrowExists(target);
}

// Closes a descriptor once.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int Close() {
        int result = fd_ >= 0 ? ::close(fd_) : 0;
        // Makes a second Close do nothing, so the destructor cannot close a number the system has
        // since given to another file.
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// Renames without replacing: renameat2 where the file system has it, else
// a hard link (which never replaces either) and the removal of the old name.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these errors mean that the call or its flag is unsupported. Others, such as EEXIST and
    // EXDEV, go back in errno, which the callers read to choose their next step. Linux refuses
    // hard links to folders, so the fallback serves files only.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    return 0;
}

void WriteAll(int fd, const char* data, size_t size, const std::string& what) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ThrowIO(what, errno);
        }
        // One write may take less than asked: of 65536 bytes with 40000 written, the loop goes on
        // with the remaining 25536.
        data += written;
        size -= static_cast<size_t>(written);
    }
}

}  // namespace

void CheckPathArgument(const std::string& path) {
    if (path.empty())
        throw std::invalid_argument("the path is empty");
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
    // A backslash is legal in a Linux file name, so it is refused only for typed names;
    // CheckFileNameArgument accepts it.
    if (name.find('\\') != std::string::npos)
        throw std::invalid_argument("the name '" + name + "' holds a path separator");
    CheckFileNameArgument(name);
}

void CheckTypedSubFolderArgument(const std::string& relative) {
    CheckPathArgument(relative);
    if (relative.front() == '/')
        throw std::invalid_argument("the folder name '" + relative + "' is absolute");
    // Compares whole parts between slashes: "a/../b" is refused at its second part, while "a..b"
    // passes. A trailing slash gives one last empty part, which is why start may equal the size.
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
    if (::fstat(in.get(), &st) != 0)
        ThrowIO(what, errno);
    if (!S_ISREG(st.st_mode))
        throw IOError(what + ": the source is not a file");
    RequireAbsent(target);

    std::string folder = FolderPart(target);
    // The temporary file lies in the target's own folder because a rename works only within one
    // file system.
    const std::string pattern = PathJoin(folder.empty() ? "." : folder, ".umbrascan-copy-XXXXXX");
    // mkostemp writes the name it chose over the X characters, so it needs a writable buffer with
    // a closing zero.
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    Descriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        ThrowIO(what, errno);
    const std::string tempName(temp.data());
    try {
        std::vector<char> buffer(size_t{1} << 16);
        for (;;) {
            ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                ThrowIO(what, errno);
            }
            if (got == 0)
                break;
            WriteAll(out.get(), buffer.data(), static_cast<size_t>(got), what);
        }
        ::fchmod(out.get(), st.st_mode & 07777);
        // Flushed before the rename, so the target's name is not given to data that has yet to
        // reach the disk.
        if (::fsync(out.get()) != 0)
            ThrowIO(what, errno);
        // Closed by hand because close can still report a write error, which the destructor would
        // drop.
        if (out.Close() != 0)
            ThrowIO(what, errno);
        if (RenameNoReplace(tempName, target) != 0) {
            if (errno == EEXIST)
                ThrowExists(target);
            ThrowIO(what, errno);
        }
    } catch (...) {
        out.Close();
        ::unlink(tempName.c_str());
        throw;
    }
}

// Renames `source` (a folder when `folder`, else anything but a folder) to
// the absent `target`. True when done; false with errno EXDEV when the two
// are on different file systems; raises for every other failure.
static bool MoveWithin(const std::string& source, const std::string& target, bool folder,
                       const std::string& what) {
    CheckPathArgument(source);
    CheckPathArgument(target);
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0)
        ThrowIO(what, errno);
    // Checked by lstat, so a link to a folder counts as a file here and is itself renamed.
    if (S_ISDIR(st.st_mode) != folder)
        throw IOError(what +
                      (folder ? ": the source is not a folder" : ": the source is a folder"));
    RequireAbsent(target);
    if (RenameNoReplace(source, target) == 0)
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
    CopyFileNoOverwrite(source, target);
    if (::unlink(source.c_str()) != 0) {
        // Kept because the next unlink may overwrite errno.
        int error = errno;
        ::unlink(target.c_str());
        ThrowIO(what, error);
    }
}

void MoveDirNoOverwrite(const std::string& source, const std::string& target) {
    const std::string what = "cannot move the folder '" + source + "' to '" + target + "'";
    // A folder is not copied across file systems; the caller gets EXDEV and the source stays as it
    // was.
    if (!MoveWithin(source, target, true, what))
        ThrowIO(what, EXDEV);
}

void DeleteFileOnly(const std::string& path) {
    CheckPathArgument(path);
    if (::unlink(path.c_str()) != 0)
        ThrowIO("cannot delete '" + path + "'", errno);
}

// rmdir refuses a folder that still has entries, so contents are not lost through this call.
void DeleteEmptyDir(const std::string& path) {
    CheckPathArgument(path);
    if (::rmdir(path.c_str()) != 0)
        ThrowIO("cannot delete the folder '" + path + "'", errno);
}

}  // namespace tlx::FileBrowser
