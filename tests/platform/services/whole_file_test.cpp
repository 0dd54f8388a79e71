/*
 * Writes files through WholeFile and WriteWholeFile in temporary folders and small tmpfs mounts,
 * then checks what the folder holds and which reason is given. Begin opens a hidden temporary
 * beside the target, Write or an outside writer fills it, and Commit gives it the final name, with
 * Existing deciding whether a file already there may go. WriteWholeFile makes the same journey in
 * one call and reports through a WriteFailure. Failures come from real conditions such as a full
 * disk, or from a write function swapped in through SetWriteCall, which has to be cleared again
 * afterwards.
 */
#include "platform/services/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "support/TmpfsMount.h"

namespace {
namespace fs = std::filesystem;
using platform::Existing;
using platform::WholeFile;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TmpfsMount;
using testing_support::WriteFile;

// The names in `folder`, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    // Hidden names are listed too, so a leftover temporary makes an exact comparison of the folder
    // fail.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // The iterator gives no fixed order; without the sort, comparing with an expected list would
    // depend on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WholeFile, WritesUnderALockedHiddenNameWithHostAndProcessThenCommits) {
    TempDir dir;
    WholeFile file;
    ASSERT_TRUE(file.Begin(dir / "a.txt", Existing::Keep)) << file.error();
    const std::string name = file.TemporaryPath().filename();
    // Zero-filled, with the last byte withheld from gethostname, so the name ends in a null even
    // if it is cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows the last dot is left open.
    EXPECT_EQ(
        name.rfind(".a.txt.partial-" + std::string(host) + "-" + std::to_string(::getpid()) + ".",
                   0),
        0u)
        << name;
    // The lock is held while the file is open for writing.
    int other = ::open(file.TemporaryPath().c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // flock belongs to the open file description, so a second open conflicts even within one
    // process. LOCK_NB makes the attempt fail at once; without it the test would wait for ever on
    // its own lock.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    EXPECT_FALSE(fs::exists(dir / "a.txt"));

    ASSERT_TRUE(file.Write("hello")) << file.error();
    ASSERT_TRUE(file.Commit()) << file.error();
    EXPECT_EQ(ReadFile(dir / "a.txt"), "hello");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.txt"});
}

// A file that takes the final name while the new one is written is never
// replaced without Existing::Replace (the new one can go to another name);
// with it, it is.
TEST(WholeFile, CommitsWithOrWithoutReplacingAFileThatAppearedMeanwhile) {
    for (Existing existing : {Existing::Keep, Existing::Replace}) {
        TempDir dir;
        WholeFile file;
        ASSERT_TRUE(file.Begin(dir / "a.png", existing));
        ASSERT_TRUE(file.Write("new"));
        // Created after Begin on purpose: a look at the target in Begin alone could not notice
        // this file, so the decision has to fall in Commit.
        WriteFile(dir / "a.png", "theirs");
        if (existing == Existing::Keep) {
            // A refused commit keeps the temporary and its bytes. That is why Retarget and the
            // second Commit below succeed without another Write.
            EXPECT_FALSE(file.Commit());
            EXPECT_EQ(file.errorNumber(), EEXIST);
            EXPECT_EQ(file.error(), std::strerror(EEXIST));
            file.Retarget(dir / "a-2.png");
        }
        ASSERT_TRUE(file.Commit()) << file.error();
        EXPECT_EQ(ReadFile(dir / "a.png"), existing == Existing::Keep ? "theirs" : "new");
        if (existing == Existing::Keep) {
            EXPECT_EQ(ReadFile(dir / "a-2.png"), "new");
        }
        for (const std::string& name : Names(dir.path()))
            EXPECT_FALSE(platform::IsTemporaryName(name)) << name;
    }
}

TEST(WholeFile, ReplacingALinkReplacesItsTargetAndKeepsTheLink) {
    TempDir dir;
    WriteFile(dir / "real.json", "old");
    // The target is relative, so it resolves from the link's own folder and not from the working
    // directory.
    fs::create_symlink("real.json", dir / "link.json");
    platform::WriteFailure failure;
    ASSERT_TRUE(platform::WriteWholeFile(dir / "link.json", "new", Existing::Replace, failure))
        << failure.reason;
    // A plain rename onto the link would turn it into a regular file and leave real.json old, so
    // both the link and its target are checked.
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(ReadFile(dir / "real.json"), "new");
}

// Failures of the real file system: the old file stays, no temporary remains
// and the reason is the system's.
TEST(WholeFile, FullOrReadOnlyDiskKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* fault;
        int errorNumber;
    } cases[] = {{"full", ENOSPC}, {"read-only", EROFS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TmpfsMount disk(64 << 10);
        SKIP_UNLESS_MOUNTED(disk);
        // The old file must be in place before the disk is filled or made read-only, since
        // afterwards it could not be written.
        WriteFile(disk / "a.bin", "good old file");
        if (c.errorNumber == ENOSPC)
            disk.Fill();
        else
            ASSERT_TRUE(disk.SetReadOnly(true));
        platform::WriteFailure failure;
        // 20000 bytes would fit on the empty 64 KiB disk beside the old file, so in the first case
        // it is the fill that makes the write fail.
        EXPECT_FALSE(platform::WriteWholeFile(disk / "a.bin", std::string(20000, 'x'),
                                              Existing::Replace, failure));
        EXPECT_EQ(failure.errorNumber, c.errorNumber);
        EXPECT_EQ(failure.reason, std::strerror(c.errorNumber));
        EXPECT_EQ(ReadFile(disk / "a.bin"), "good old file");
        for (const std::string& name : Names(disk.path()))
            EXPECT_FALSE(platform::IsTemporaryName(name)) << name;
    }
}

// Sets errno as the real call would, since the reported reason is derived from it.
ssize_t FailWithIoError(int, const void*, size_t) {
    errno = EIO;
    return -1;
}
// Accepts one byte a call, so the twelve-byte text needs twelve calls, each starting one byte
// further on. A size of 0 stays 0, so nothing is read from an empty buffer.
ssize_t WriteOneByte(int fd, const void* data, size_t size) {
    return ::write(fd, data, size > 0 ? 1 : 0);
}
// Every other call fails with EINTR and writes nothing, and the one after it passes through. The
// flag is static and outlives a call: the first call fails, the second writes all twelve bytes.
ssize_t InterruptThenWrite(int fd, const void* data, size_t size) {
    static bool interrupted = false;
    interrupted = !interrupted;
    if (interrupted) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, size);
}

// Through the write seam: a failing write is reported, short and interrupted
// writes are continued until every byte is there.
TEST(WholeFile, ChecksEveryWriteAndContinuesShortOnes) {
    struct Case {
        platform::whole_file_testing::WriteCall call;
        bool written;
        const char* reason;
    } cases[] = {{FailWithIoError, false, "Input/output error"},
                 {WriteOneByte, true, ""},
                 {InterruptThenWrite, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        platform::whole_file_testing::SetWriteCall(c.call);
        platform::WriteFailure failure;
        bool written =
            platform::WriteWholeFile(dir / "a.txt", "twelve bytes", Existing::Keep, failure);
        // Cleared before the checks, so that neither the next case nor a later test writes through
        // this function.
        platform::whole_file_testing::SetWriteCall(nullptr);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(failure.reason, c.reason);
        // After a failure the folder must be empty: neither a part-written target nor a temporary
        // may stay.
        EXPECT_EQ(Names(dir.path()),
                  c.written ? std::vector<std::string>{"a.txt"} : std::vector<std::string>{});
        if (c.written) {
            EXPECT_EQ(ReadFile(dir / "a.txt"), "twelve bytes");
        }
    }
}

// A writer that writes by path: what it wrote is checked before the commit.
TEST(WholeFile, WriterByPathIsCheckedBeforeTheCommit) {
    // checkSays is what the commit's check returns: empty accepts the file, any other text refuses
    // it and becomes the error. The second case is refused although its check has no objection,
    // because a file of no bytes does not count as written.
    struct Case {
        const char* written;
        std::string checkSays;
        bool committed;
        const char* reason;
    } cases[] = {{"frames", "", true, ""},
                 {"", "", false, "nothing was written"},
                 {"frames", "2 of 3 frames", false, "2 of 3 frames"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        WriteFile(dir / "v.avi", "old");
        WholeFile file;
        // The third argument becomes the temporary's extension, for writers that choose their
        // format by the file name.
        ASSERT_TRUE(file.Begin(dir / "v.avi", Existing::Replace, ".avi"));
        EXPECT_EQ(file.TemporaryPath().extension(), ".avi");
        WriteFile(file.TemporaryPath(), c.written);
        // The bytes arrived by path and not through Write, so Size must look at the file itself:
        // "frames" gives 6.
        EXPECT_EQ(file.Size(), static_cast<long long>(std::strlen(c.written)));
        EXPECT_TRUE(file.CanGrow());
        bool committed = file.Commit([&](const fs::path&) { return c.checkSays; }, false);
        EXPECT_EQ(committed, c.committed);
        EXPECT_EQ(file.error(), c.reason);
        EXPECT_EQ(ReadFile(dir / "v.avi"), c.committed ? c.written : "old");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"v.avi"});
    }
}

TEST(WholeFile, CanGrowSaysWhenTheDiskIsFull) {
    TmpfsMount disk(64 << 10);
    SKIP_UNLESS_MOUNTED(disk);
    WholeFile file;
    ASSERT_TRUE(file.Begin(disk / "v.avi", Existing::Replace));
    // Filled only after Begin, so the temporary already exists when the space runs out.
    disk.Fill();
    EXPECT_FALSE(file.CanGrow());
    EXPECT_EQ(file.error(), std::strerror(ENOSPC));
    // A refusal from CanGrow has already cleared the temporary away; no Commit is needed for that.
    EXPECT_FALSE(fs::exists(file.TemporaryPath()));
}

// Only temporary files whose writer is gone (lock free) are cleared.
TEST(WholeFile, StaleTemporariesGoAndLockedOnesStay) {
    TempDir dir;
    WholeFile busy;
    ASSERT_TRUE(busy.Begin(dir / "busy.avi", Existing::Keep));
    // Named like a temporary from another host, with nobody holding its lock, so it is the one
    // file that may be removed.
    WriteFile(dir / ".old.avi.partial-elsewhere-12.AbCdEf", "left by a killed scan");
    WriteFile(dir / ".hidden", "not ours");
    WriteFile(dir / "old.avi", "a result");
    EXPECT_EQ(platform::RemoveStaleTemporaries(dir.path()), 1);
    EXPECT_TRUE(fs::exists(busy.TemporaryPath()));
    // What stays is the locked temporary, .hidden and old.avi; a hidden name alone does not make a
    // file a temporary.
    EXPECT_EQ(Names(dir.path()).size(), 3u);
    ASSERT_TRUE(busy.Write("x"));
    EXPECT_TRUE(busy.Commit()) << busy.error();
}

TEST(WholeFile, TemporariesGoWhenTheProcessIsToldToEnd) {
    TempDir dir;
    WholeFile file;
    ASSERT_TRUE(file.Begin(dir / "a.txt", Existing::Keep));
    // The WholeFile is still alive here and does not know its temporary is gone, so the Commit
    // below must fail and must not leave an empty target.
    platform::RemoveTemporariesNow();
    EXPECT_TRUE(Names(dir.path()).empty());
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(Names(dir.path()).empty());
}

}  // namespace
