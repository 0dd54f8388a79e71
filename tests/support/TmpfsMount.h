#pragma once
// A small tmpfs mounted for one test, so a full disk and a read-only folder
// are produced for real. Mounting needs the right to mount (root, or a user
// namespace); where it is refused, mounted() is false and the test skips.
#include <filesystem>
#include <string>

namespace testing_support {

class TmpfsMount {
  public:
    // Mounts a tmpfs of `size` bytes at `at` (an empty folder, made when
    // missing), or at a new temporary folder.
    explicit TmpfsMount(long size, std::filesystem::path at = {});
    // Unmounts it and removes the folder.
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    // Why the mount was refused.
    const std::string& refusal() const { return refusal_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Fills the file system until no byte more fits, leaving `spare` bytes
    // free (rounded down to whole pages).
    void Fill(long spare = 0);
    // Makes the file system read-only (true) or writable again.
    bool SetReadOnly(bool readOnly);

  private:
    std::filesystem::path path_;
    std::string options_;
    bool mounted_ = false;
    std::string refusal_;
    bool ownFolder_ = false;
};

// A write call for platform::whole_file_testing::SetWriteCall: unless there
// is one, it makes a file with the final name of the file being written,
// holding "theirs", as another program could between a check and the commit;
// then it writes.
ssize_t TakeFinalNameThenWrite(int fd, const void* data, size_t size);

}  // namespace testing_support

// Skips the test when `mount` could not be mounted.
#define SKIP_UNLESS_MOUNTED(mount)                                              \
    do {                                                                        \
        if (!(mount).mounted())                                                 \
            GTEST_SKIP() << "cannot mount a tmpfs here: " << (mount).refusal(); \
    } while (0)
