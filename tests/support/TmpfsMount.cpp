/*
 * Mounts a small tmpfs for the lifetime of an object, so that tests meet real out-of-space and
 * read-only errors. A refused step is kept in refusal_ instead of thrown, and the destructor
 * undoes only what succeeded. Fill and SetReadOnly need mounted() to be true first: without the
 * mount, Fill would write to the disk that holds the folder. TakeFinalNameThenWrite needs no mount
 * and works from the descriptor alone.
 */
#include "support/TmpfsMount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace testing_support {
namespace fs = std::filesystem;

TmpfsMount::TmpfsMount(long size, fs::path at) : options_("size=" + std::to_string(size)) {
    if (at.empty()) {
        std::string pattern = (fs::temp_directory_path() / "umbrascan-tmpfs-XXXXXX").string();
        // mkdtemp replaces the Xs in place, so it needs a writable buffer with a closing null.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) {
            refusal_ = std::strerror(errno);
            return;
        }
        path_ = name.data();
        ownFolder_ = true;
    } else {
        // An error here is not reported: if the folder is missing, the mount below fails and sets
        // refusal_.
        std::error_code ec;
        fs::create_directories(at, ec);
        path_ = at;
    }
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) != 0) {
        refusal_ = std::strerror(errno);
        return;
    }
    mounted_ = true;
}

TmpfsMount::~TmpfsMount() {
    // MNT_DETACH works even while a file there is still open. The unmount comes first because a
    // mount point cannot be removed.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
    // A folder the caller named is left in place.
    if (ownFolder_) {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
}

void TmpfsMount::Fill(long spare) {
    int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    // Compared before subtracting, as the unsigned difference would wrap. With 4096-byte pages, a
    // filler of 1048576 bytes and a spare of 5000 shrink to 1043576, which still takes 255 of 256
    // pages, so 4096 bytes come free.
    if (spare > 0) {
        std::error_code ec;
        auto size = fs::file_size(path_ / "filler", ec);
        if (!ec)
            fs::resize_file(path_ / "filler",
                            size > static_cast<uintmax_t>(spare) ? size - spare : 0, ec);
    }
}

bool TmpfsMount::SetReadOnly(bool readOnly) {
    // A remount sets the flags anew, so nosuid and nodev are repeated.
    unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
}

ssize_t TakeFinalNameThenWrite(int fd, const void* data, size_t size) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::error_code ec;
    fs::path temporary = fs::read_symlink(link, ec);
    std::string name = temporary.filename().string();
    size_t marker = name.rfind(".partial-");
    // For ".photo.jpg.partial-12" the marker is at 10, and the 9 characters after the leading dot
    // give "photo.jpg". A marker at 0 or 1 leaves no name to take.
    if (!ec && marker != std::string::npos && marker > 1) {
        // O_EXCL: made once, before the first write; later writes find it there.
        int other = ::open((temporary.parent_path() / name.substr(1, marker - 1)).c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (other >= 0) {
            [[maybe_unused]] ssize_t written = ::write(other, "theirs", 6);
            ::close(other);
        }
    }
    return ::write(fd, data, size);
}

}  // namespace testing_support
