// File entries: names and paths, the save-name rules and the file
// operations on real files in a temporary folder.
#include "tlx/FileBrowser/model/TLX_File.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/services/paths.h"
#include "platform/services/whole_file.h"
#include "support/TestSupport.h"
#include "support/TmpfsMount.h"
#include "tlx/FileBrowser/model/IOError.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/model/TlxFile.h"

using namespace tlx::FileBrowser;
using testing_support::AppStateTest;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// A file entry for `folder`/`name` as a listing builds it.
std::shared_ptr<TLX_File> Entry(const fs::path& folder, const std::string& name) {
    // The path holds the folder alone and the name is kept apart from it. Nothing is checked here,
    // so an entry may also name a file that does not exist.
    auto entry = std::make_shared<TLX_File>();
    entry->path = folder.string();
    entry->FileName = name;
    return entry;
}

// Runs `operation` with writes limited to 64 KiB per file, which makes a
// larger write fail part-way as a full disk would; whether it raised tlx::IOError.
bool FailsWithIOErrorUnderAFileSizeLimit(const std::function<void()>& operation) {
    struct rlimit old;
    // Without a readable limit nothing is run, and the false result fails the caller's
    // EXPECT_TRUE.
    if (::getrlimit(RLIMIT_FSIZE, &old) != 0)
        return false;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit as it is, so the soft one can be raised again
    // without special rights.
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    bool ioError = false;
    if (::setrlimit(RLIMIT_FSIZE, &small) == 0) {
        try {
            operation();
        } catch (const tlx::IOError&) {
            ioError = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
    }
    // The handler comes back only after the old limit, so no write can meet the small limit with
    // the default action in force.
    std::signal(SIGXFSZ, oldHandler);
    return ioError;
}

// A folder is listed in no fixed order, hence the sort. Hidden names are listed too, so a
// temporary file left behind makes a comparison fail.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The extension keeps its letter case, while the image check ignores it. A name that is nothing
// but ".png" still has the extension png, and a BMP is no image here.
TEST(TLX_FileNames, ExtensionAndImageRules) {
    struct Case {
        std::string name, ext;
        bool image;
    } cases[] = {
        {"photo.png", "png", true},  {"a.b.JPG", "JPG", true}, {"x.Jpeg", "Jpeg", true},
        {"ends.with.", "", false},   {"nodot", "", false},     {"pic.bmp", "bmp", false},
        {"movie.avi", "avi", false}, {".png", "png", true},
    };
    for (const auto& c : cases) {
        TLX_File entry;
        entry.FileName = c.name;
        EXPECT_EQ(entry.getFileExt(), c.ext) << c.name;
        // The static form must agree with the member for every name.
        EXPECT_EQ(TLX_File::getFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(entry.isImage(), c.image) << c.name;
    }
    // Only the file name counts, not a dot in a folder.
    EXPECT_EQ(TLX_File::getFileExt("/a.dir/name"), "");
}

TEST(TLX_FileNames, FullNameFromAPathAndFromAListing) {
    // The path is split at its last slash, and the file need not exist.
    TLX_File fromPath("/data/photo/a.png");
    EXPECT_EQ(fromPath.path, "/data/photo");
    EXPECT_EQ(fromPath.FileName, "a.png");
    EXPECT_EQ(fromPath.getFullOsName(), "/data/photo/a.png");
    EXPECT_EQ(fromPath.getListName(), "a.png");
    EXPECT_FALSE(fromPath.isDir);
    EXPECT_EQ(fromPath.type, nullptr);
    EXPECT_NE(fromPath.curLocale, nullptr);
    EXPECT_FALSE(fromPath.isExifLoad());
    EXPECT_EQ(fromPath.sizeFile, 0);

    // In the root folder the slash itself is the path, and joining must not double it into
    // "//a.png".
    TLX_File inRoot("/a.png");
    EXPECT_EQ(inRoot.path, "/");
    EXPECT_EQ(inRoot.getFullOsName(), "/a.png");
}

TEST(TLX_FileNames, WebAddresses) {
    // Backslashes become slashes, and a drive path gets three slashes after the scheme. A path
    // that already starts with a slash, as on the next line, ends up with three as well, not four.
    EXPECT_EQ(TLX_File::GetWWWFileName("C:\\Users\\me\\a.png"), "file:///C:/Users/me/a.png");
    EXPECT_EQ(TLX_File::GetWWWFileName("/home/me/a.png"), "file:///home/me/a.png");
    EXPECT_EQ(TLX_File::GetWWWFileName("https://example.org/a.png"), "https://example.org/a.png");
    EXPECT_EQ(TLX_File::GetWWWFileName("file:///x/a.png"), "file:///x/a.png");
    // Leading slashes are reduced so that three follow the scheme, but the double slash further
    // inside stays.
    EXPECT_EQ(TLX_File::GetWWWFileName("//server//a.png"), "file:///server//a.png");
    // The scheme counts in any letter case, but only http and https at the very start are accepted
    // among these inputs.
    EXPECT_TRUE(TLX_File::IsUrl("HTTP://example.org"));
    EXPECT_TRUE(TLX_File::IsUrl("https://x"));
    EXPECT_FALSE(TLX_File::IsUrl(""));
    EXPECT_FALSE(TLX_File::IsUrl("ftp://x"));
    EXPECT_FALSE(TLX_File::IsUrl("/https://x"));
}

using TLX_FileInAppFolders = AppStateTest;

TEST_F(TLX_FileInAppFolders, SaveNamesPutTheSuffixBeforeTheLastDot) {
    TLX_File entry;
    entry.FileName = "a.b.png";
    // Only the last dot splits the name: "a.b" + "_face" + ".png".
    EXPECT_EQ(entry.getSaveOsName("/out", "_face"), "/out/a.b_face.png");
    entry.FileName = "plain";
    // Without an extension the name is kept and the suffix is not used. The same holds for the
    // name ending in a dot below. A slash at the end of the folder is not doubled.
    EXPECT_EQ(entry.getSaveOsName("/out/", "_face"), "/out/plain");
    entry.FileName = "dot.";
    EXPECT_EQ(entry.getSaveOsName("/out", "_face"), "/out/dot.");

    entry.FileName = "x.png";
    // With the suffix as the only argument, the app's data folder is the target.
    EXPECT_EQ(entry.getSaveOsName("_1"), platform::DataDir().string() + "/x_1.png");
}

TEST_F(TLX_FileInAppFolders, SaveMovesTheNameIntoTheAppMediaFolderOfItsType) {
    const fs::path app = platform::DataDir();
    // The type is built by hand: its kind picks the subfolder and its main extension ends the file
    // name.
    auto video = std::make_shared<TLX_FilesType>();
    video->fType = TLX_FileUserType::Video;
    video->mainFileExtention = "avi";
    auto photo = std::make_shared<TLX_FilesType>();
    photo->fType = TLX_FileUserType::Photo;
    photo->mainFileExtention = "png";

    TLX_File entry;
    entry.type = video;
    // The name is given without an extension. From "clip" and the video type come the folder
    // "video" and the file "clip.avi".
    entry.Save("clip");
    EXPECT_EQ(entry.name, "clip");
    EXPECT_EQ(entry.getFullOsName(), (app / "video" / "clip.avi").string());
    EXPECT_FALSE(fs::exists(app)) << "Save writes nothing";

    // A save type goes before the current type, and Save() also makes it the entry's type, so the
    // second name lands in the photo folder.
    entry.typeSave = photo;
    entry.Save("shot");
    EXPECT_EQ(entry.type, photo);
    EXPECT_EQ(entry.getFullOsName(), (app / "photo" / "shot.png").string());
}

class TLX_FileOperations : public ::testing::Test {
  protected:
    // Each test starts with one known file, a/p.png, and an empty folder b.
    void SetUp() override {
        fs::create_directories(dir / "a");
        fs::create_directories(dir / "b");
        WriteFile(dir / "a" / "p.png", "picture");
    }
    TempDir temp;
    // Members are initialised in the order of declaration, so this line has to stay below temp,
    // whose path it uses.
    fs::path dir = temp.path();
};

TEST_F(TLX_FileOperations, RenameKeepsOrAddsTheExtension) {
    struct Case {
        std::string from, to, expected;
    } cases[] = {
        {"p.png", "q", "q.png"},      // no dot: the old extension is added
        {"p.png", "q.jpg", "q.jpg"},  // a dot: used unchanged
        {"p.png", "q.tar.gz", "q.tar.gz"},
        {"noext", "other", "other."},  // no extension: a trailing dot
    };
    for (const auto& c : cases) {
        // Folder b is empty at the start of each round, so exactly one name afterwards shows that
        // the new name exists and the old one is gone.
        WriteFile(dir / "b" / c.from, "x");
        Entry(dir / "b", c.from)->Rename(c.to);
        EXPECT_EQ(Names(dir / "b"), std::vector<std::string>{c.expected})
            << c.from << " -> " << c.to;
        // Clears the result, or the next round would find two names.
        fs::remove(dir / "b" / c.expected);
    }
}

TEST_F(TLX_FileOperations, TypedNamesThatAreNoNameInTheFolderAreRefused) {
    // Files and folders alike: nothing may leave the folder, vanish into a
    // hidden ".png" or name the folder itself.
    fs::create_directories(dir / "a" / "sub");
    auto file = Entry(dir / "a", "p.png");
    TLX_File folder;
    folder.isDir = true;
    folder.FileName = "sub";
    // For a folder entry the path is the folder itself and parentPath is the one around it. For a
    // file entry the path is already the surrounding folder.
    folder.path = (dir / "a" / "sub").string();
    folder.parentPath = (dir / "a").string();
    // The last name is given with its length 3. Without it the string would end at the zero byte
    // and become "a", which is a valid name.
    const std::string refused[] = {"",       ".",    "..",      "../p", "b/p",
                                   "/tmp/p", "x\\y", "..\\out", "sub/", std::string("a\0b", 3)};
    for (const auto& name : refused) {
        EXPECT_THROW(file->Rename(name), std::invalid_argument) << "file to '" << name << "'";
        EXPECT_THROW(folder.renameDir(name), std::invalid_argument) << "folder to '" << name << "'";
    }
    // Checked once after all the refusals: a name that got through would have removed p.png or sub
    // from this list.
    EXPECT_EQ(Names(dir / "a"), (std::vector<std::string>{"p.png", "sub"}));
    EXPECT_TRUE(fs::is_empty(dir / "b"));
    // Dots inside a name are fine.
    file->Rename("..q");
    // The new name contains a dot, so it is used unchanged and does not become "..q.png".
    EXPECT_EQ(Names(dir / "a"), (std::vector<std::string>{"..q", "sub"}));
}

TEST_F(TLX_FileOperations, FailuresAreIOErrorsOrArgumentErrorsAndChangeNothing) {
    // This file is in the way of the first rename: "q" gets the old extension and becomes q.png.
    WriteFile(dir / "a" / "q.png", "other");
    auto entry = Entry(dir / "a", "p.png");
    // Existing targets.
    EXPECT_THROW(entry->Rename("q"), tlx::IOError);
    EXPECT_THROW(entry->Copy((dir / "a").string()), tlx::IOError)
        << "own folder: the target exists";
    WriteFile(dir / "b" / "p.png", "older");
    EXPECT_THROW(entry->Copy((dir / "b").string()), tlx::IOError);
    EXPECT_THROW(entry->Move((dir / "b").string()), tlx::IOError);
    // The refused calls must have left the source and both occupied targets with their own
    // contents.
    EXPECT_EQ(ReadFile(dir / "b" / "p.png"), "older");
    EXPECT_EQ(ReadFile(dir / "a" / "p.png"), "picture");
    EXPECT_EQ(ReadFile(dir / "a" / "q.png"), "other");
    // Missing sources and folders.
    auto missing = Entry(dir / "a", "none.png");
    EXPECT_THROW(missing->Delete(), tlx::IOError);
    EXPECT_THROW(missing->Copy((dir / "b").string()), tlx::IOError);
    EXPECT_THROW(missing->Move((dir / "b").string()), tlx::IOError);
    // A missing target folder is an error; it is not created.
    EXPECT_THROW(entry->Copy((dir / "nowhere").string()), tlx::IOError);
    // Names the platform rejects.
    EXPECT_THROW(entry->Rename("../escape"), std::invalid_argument);
    EXPECT_THROW(entry->Rename(std::string("a\0b", 3)), std::invalid_argument);
    // An empty folder is an argument error, not an IOError, because it names no place at all.
    EXPECT_THROW(entry->Copy(""), std::invalid_argument);
    EXPECT_EQ(Names(dir / "a"), (std::vector<std::string>{"p.png", "q.png"}));
    EXPECT_EQ(entry->FileName, "p.png") << "the entry itself never changes";
}

TEST_F(TLX_FileOperations, CopyMoveAndDeleteDoTheirWork) {
    auto entry = Entry(dir / "a", "p.png");
    entry->Copy((dir / "b").string());
    EXPECT_EQ(ReadFile(dir / "b" / "p.png"), "picture");
    // The copy takes over the access rights as well as the content.
    EXPECT_EQ(fs::status(dir / "b" / "p.png").permissions(),
              fs::status(dir / "a" / "p.png").permissions());
    fs::create_directories(dir / "c");
    // The copy left the entry pointing at a/p.png, so this moves the original, not the copy in b.
    entry->Move((dir / "c").string());
    EXPECT_FALSE(fs::exists(dir / "a" / "p.png"));
    EXPECT_EQ(ReadFile(dir / "c" / "p.png"), "picture");
    // A new entry is needed, because the old one still names folder a after the move.
    Entry(dir / "c", "p.png")->Delete();
    EXPECT_TRUE(fs::is_empty(dir / "c"));
    // Only files: a folder given as a file is refused.
    EXPECT_THROW(Entry(dir, "b")->Delete(), tlx::IOError);
    // The refusal covers copying too, so a folder is not copied by way of a file entry.
    EXPECT_THROW(Entry(dir, "b")->Copy((dir / "c").string()), tlx::IOError);
}

TEST_F(TLX_FileOperations, ARecordingsProvenanceSidecarFollowsIt) {
    WriteFile(dir / "a" / "r.avi", "video");
    WriteFile(dir / "a" / "r.avi.xmp", "xmp");
    // The sidecar is found by adding ".xmp" to the recording's full name. Renaming r.avi to "s"
    // gives s.avi, and r.avi.xmp must become s.avi.xmp.
    Entry(dir / "a", "r.avi")->Rename("s");
    EXPECT_EQ(Names(dir / "a"), (std::vector<std::string>{"p.png", "s.avi", "s.avi.xmp"}));
    Entry(dir / "a", "s.avi")->Copy((dir / "b").string());
    EXPECT_EQ(ReadFile(dir / "b" / "s.avi.xmp"), "xmp");
    fs::create_directories(dir / "c");
    // An empty source folder afterwards shows that the sidecar was moved and not just copied.
    Entry(dir / "b", "s.avi")->Move((dir / "c").string());
    EXPECT_TRUE(fs::is_empty(dir / "b"));
    EXPECT_EQ(Names(dir / "c"), (std::vector<std::string>{"s.avi", "s.avi.xmp"}));
    // Deleting the recording takes its sidecar along, so no orphan stays in the folder.
    Entry(dir / "c", "s.avi")->Delete();
    EXPECT_TRUE(fs::is_empty(dir / "c"));

    // A sidecar that cannot follow (its name is taken) stays; the recording
    // itself still moves, and the other file's sidecar is not replaced.
    WriteFile(dir / "b" / "s.avi.xmp", "someone else's");
    Entry(dir / "a", "s.avi")->Move((dir / "b").string());
    EXPECT_EQ(ReadFile(dir / "b" / "s.avi"), "video");
    EXPECT_EQ(ReadFile(dir / "b" / "s.avi.xmp"), "someone else's");
    // The sidecar that could not follow is still beside the recording's old place, so its content
    // is not lost.
    EXPECT_EQ(ReadFile(dir / "a" / "s.avi.xmp"), "xmp");
}

TEST_F(TLX_FileOperations, ACopyThatFailsHalfWayLeavesNoFile) {
    // A file-size limit makes the write fail part-way, as a full disk would.
    const std::string big(256 * 1024, 'x');
    // Written before the limit is set, since the limit would stop this write as well. At 256 KiB
    // the file is four times the allowed size.
    WriteFile(dir / "a" / "big.bin", big);
    EXPECT_TRUE(FailsWithIOErrorUnderAFileSizeLimit(
        [&] { Entry(dir / "a", "big.bin")->Copy((dir / "b").string()); }));
    EXPECT_TRUE(fs::is_empty(dir / "b")) << "neither the real name nor the temporary one stays";
    // The source is only read, so it must still be whole after the failed copy.
    EXPECT_EQ(ReadFile(dir / "a" / "big.bin"), big);
}

namespace {

// A folder on another file system than the temporary folder, or empty.
fs::path OtherFileSystemFolder(const fs::path& near) {
    // Two paths are on different file systems when their device numbers differ. Between such paths
    // a plain rename fails, which forces a move to copy the data.
    struct stat here, there;
    if (::stat(near.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0)
        return {};
    // The process id keeps test runs at the same time out of each other's folder.
    return fs::path("/dev/shm") / ("umbrascan-test-" + std::to_string(::getpid()));
}

}  // namespace

TEST_F(TLX_FileOperations, AMoveToAnotherFileSystemCopiesWholeBeforeTheSourceGoes) {
    const fs::path other = OtherFileSystemFolder(dir);
    if (other.empty())
        GTEST_SKIP() << "no second writable file system (/dev/shm) next to " << dir;
    fs::create_directories(other);
    // The destructor removes the folder however the test ends, also when an exception leaves it
    // early. The fixture's temporary folder does not cover this place.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{other};
    std::string big(512 * 1024, '\0');
    // The bytes run 0, 7, 14 and so on and repeat after 251 steps. As 251 is prime, the pattern
    // does not line up with buffers whose size is a power of two, so a lost or swapped block
    // changes the content.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);

    // Complete: the data arrives whole, the source is gone, no temporary name stays.
    WriteFile(dir / "a" / "big.bin", big);
    Entry(dir / "a", "big.bin")->Move(other.string());
    EXPECT_FALSE(fs::exists(dir / "a" / "big.bin"));
    // A single name shows that the temporary file used during the copy is gone.
    EXPECT_EQ(Names(other), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(ReadFile(other / "big.bin"), big);

    // A clash across file systems: nothing changes on either side.
    WriteFile(dir / "b" / "big.bin", "older");
    EXPECT_THROW(Entry(other, "big.bin")->Move((dir / "b").string()), tlx::IOError);
    EXPECT_EQ(ReadFile(dir / "b" / "big.bin"), "older");
    EXPECT_EQ(ReadFile(other / "big.bin"), big);
    // With the clash removed, the next failure can come only from the size limit.
    fs::remove(dir / "b" / "big.bin");

    // A copy that fails half-way (a file-size limit, as a full disk would):
    // the source stays whole and the target folder holds nothing.
    EXPECT_TRUE(FailsWithIOErrorUnderAFileSizeLimit(
        [&] { Entry(other, "big.bin")->Move((dir / "b").string()); }));
    EXPECT_TRUE(fs::is_empty(dir / "b"));
    // The source may go only after a whole copy is in place, so here it must be complete.
    EXPECT_EQ(ReadFile(other / "big.bin"), big);
}

// Copies and moves to a real small disk that fails: the source stays, the
// target folder holds nothing new and the reason is the system's.
TEST_F(TLX_FileOperations, FailedCopyOrMoveKeepsTheSourceAndLeavesNothingInTheTarget) {
    struct Case {
        const char* fault;
        bool move;
    } cases[] = {{"No space left on device", false},   {"No space left on device", true},
                 {"Read-only file system", false},     {"Read-only file system", true},
                 {"No such file or directory", false}, {"No such file or directory", true}};
    // 20000 bytes fit easily on the empty 65536-byte disk, so a failure comes from the fault set
    // up for the case and not from the size of the data.
    const std::string data(20000, 'd');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.move ? ", move" : ", copy"));
        // Each round gets its own disk, so a full or read-only one does not influence the next
        // case.
        testing_support::TmpfsMount disk(64 << 10);
        SKIP_UNLESS_MOUNTED(disk);
        const std::string fault = c.fault;
        // Written anew in every round, because the case with the missing source deletes it.
        WriteFile(dir / "a" / "d.bin", data);
        if (fault == "No space left on device")
            disk.Fill();
        else if (fault == "Read-only file system")
            ASSERT_TRUE(disk.SetReadOnly(true));
        else
            fs::remove(dir / "a" / "d.bin");
        // Listed after the fault is set up, so whatever filled the disk is part of the expected
        // list and only names added by the operation count.
        const std::vector<std::string> before = Names(disk.path());
        auto entry = Entry(dir / "a", "d.bin");
        try {
            c.move ? entry->Move(disk.path().string()) : entry->Copy(disk.path().string());
            // Reached only when nothing was thrown. It marks the test as failed but does not leave
            // it, so the checks below still run.
            ADD_FAILURE() << "no failure reported";
        } catch (const tlx::IOError& e) {
            // The exception must carry the system's own reason, so that a full disk can be told
            // from a read-only one.
            EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
        }
        EXPECT_EQ(Names(disk.path()), before);
        // In the case with the missing source there is no content left to compare.
        if (fault != "No such file or directory") {
            EXPECT_EQ(ReadFile(dir / "a" / "d.bin"), data);
        }
    }
}

// A file that takes the copy's name while it is written is never replaced,
// and a source that vanishes while it is moved to another disk stays at the
// target.
TEST_F(TLX_FileOperations, ACopyNeverReplacesAFileThatTookItsName) {
    testing_support::TmpfsMount disk(1 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    // The replacement applies to every later whole-file write, not just to one entry, so it has to
    // be taken back below. The checks between are EXPECTs, which do not leave the test on a
    // mismatch.
    platform::whole_file_testing::SetWriteCall(testing_support::TakeFinalNameThenWrite);
    EXPECT_THROW(Entry(dir / "a", "p.png")->Copy(disk.path().string()), tlx::IOError);
    // The target is another file system, so the move also has to write the data and meets the same
    // replaced write call as the copy.
    EXPECT_THROW(Entry(dir / "a", "p.png")->Move(disk.path().string()), tlx::IOError);
    platform::whole_file_testing::SetWriteCall(nullptr);
    EXPECT_EQ(ReadFile(disk / "p.png"), "theirs");
    EXPECT_EQ(ReadFile(dir / "a" / "p.png"), "picture");
    // One name means that the failed attempts left no temporary file next to the other file.
    EXPECT_EQ(Names(disk.path()), std::vector<std::string>{"p.png"});
}

// The write call receives no path, so the file to remove is handed over through this global. It
// must be set before the call is installed.
std::string g_vanishing;
ssize_t RemoveSourceThenWrite(int fd, const void* data, size_t size) {
    // Removing a file that is already gone is no error here, so the function still works if the
    // data is written in several calls.
    fs::remove(g_vanishing);
    return ::write(fd, data, size);
}

TEST_F(TLX_FileOperations, ASourceThatVanishesDuringAMoveStaysAtTheTarget) {
    testing_support::TmpfsMount disk(1 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    g_vanishing = (dir / "a" / "p.png").string();
    platform::whole_file_testing::SetWriteCall(RemoveSourceThenWrite);
    // At the end of the move the source cannot be removed, as it is already gone. That must not
    // count as a failure, because the copy at the target is now the only one.
    EXPECT_NO_THROW(Entry(dir / "a", "p.png")->Move(disk.path().string()));
    platform::whole_file_testing::SetWriteCall(nullptr);
    EXPECT_EQ(ReadFile(disk / "p.png"), "picture");
}

TEST_F(TLX_FileOperations, FoldersMoveAndRenameWithTheirContents) {
    fs::create_directories(dir / "a" / "sub");
    WriteFile(dir / "a" / "sub" / "f.txt", "inner");
    TLX_File folder;
    folder.isDir = true;
    folder.FileName = "sub";
    folder.path = (dir / "a" / "sub").string();
    folder.parentPath = (dir / "a").string();
    // A dot in a folder's name has no meaning as an extension, so the name is taken as typed.
    folder.renameDir("renamed.v2");
    EXPECT_EQ(ReadFile(dir / "a" / "renamed.v2" / "f.txt"), "inner");
    // Both arguments are full paths, and the second includes the folder's new name, not just the
    // place to put it.
    folder.moveDir((dir / "a" / "renamed.v2").string(), (dir / "b" / "moved").string());
    EXPECT_EQ(ReadFile(dir / "b" / "moved" / "f.txt"), "inner");
    // An existing target folder is never merged into.
    fs::create_directories(dir / "b" / "other");
    // The target is empty, which matters: a plain POSIX rename would replace an empty folder
    // without an error, so the refusal has to come from a check of its own.
    EXPECT_THROW(folder.moveDir((dir / "b" / "moved").string(), (dir / "b" / "other").string()),
                 tlx::IOError);
    EXPECT_TRUE(fs::exists(dir / "b" / "moved" / "f.txt"));
    // A slash would make the new name a path into another folder, so it is an argument error.
    EXPECT_THROW(folder.renameDir("x/y"), std::invalid_argument);
}

TEST_F(TLX_FileOperations, LoadReadsFilesAndFileAddresses) {
    EXPECT_EQ(Entry(dir / "a", "p.png")->Load(), "picture");
    EXPECT_THROW(Entry(dir / "a", "none")->Load(), tlx::IOError);
    TLX_File address;
    // The whole address sits in the file name and the path stays unset. The absolute path brings
    // its own slash, so three follow "file:".
    address.FileName = "file://" + (dir / "a" / "p.png").string();
    EXPECT_EQ(address.Load(), "picture");
    address.FileName = "file://" + (dir / "a" / "none").string();
    // A failed address raises the same exception as a missing plain file, so callers need one
    // handler for both.
    EXPECT_THROW(address.Load(), tlx::IOError);
}

// Unlike the entry's Load() above, this one does not throw: a failure gives an empty string, and
// for addresses the log tells the reason.
TEST(TlxFileLoad, ReadsOrLogsAndGivesEmpty) {
    TempDir temp;
    WriteFile(temp / "t.txt", "text \xE2\x9C\x93");
    // The capture has to exist before the first load, or its lines would be missed.
    LogCapture log;
    EXPECT_EQ(tlx::mFile::TlxFile::Load((temp / "t.txt").string()), "text \xE2\x9C\x93");
    EXPECT_EQ(tlx::mFile::TlxFile::Load((temp / "missing.txt").string()), "");
    // This check has to come before the address loads, which do write to the log.
    EXPECT_TRUE(log.lines().empty()) << "plain files log nothing";

    const std::string address = "file://" + (temp / "t.txt").string();
    // An address reads the same bytes as the plain path, including those outside ASCII, but is
    // logged even when it succeeds.
    EXPECT_EQ(tlx::mFile::TlxFile::Load(address), "text \xE2\x9C\x93");
    EXPECT_TRUE(log.Contains("Load file: " + address));

    const std::string missing = "file://" + (temp / "missing.txt").string();
    // The result equals that of an empty file, so only the log line shows that the access failed.
    EXPECT_EQ(tlx::mFile::TlxFile::Load(missing), "");
    EXPECT_TRUE(log.Contains("Error access to file: " + missing));

    // Refused protocols make no request at all.
    EXPECT_EQ(tlx::mFile::TlxFile::Load("gopher://example.org/x"), "");
    EXPECT_TRUE(log.Contains("Error open file: gopher://example.org/x"));
}
