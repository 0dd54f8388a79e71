// The socket a second `umbrascan FILE` hands its file over by (private
// folder, stale sockets, message bounds, peer checks, the non-blocking poll,
// and the real binary handing over and exiting 0).
#include "platform/native/native_activity.h"
#include "platform/native/pending_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/native/java_bridge.h"
#include "platform/services/paths.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

using namespace platform::native;
using testing_support::LogCapture;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Fills at most one byte less than sun_path holds into a zeroed struct, so the name always ends in
// a NUL byte.
sockaddr_un Address(const fs::path& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// A raw client of the activity's socket: sends what a test tells it to.
class RawClient {
  public:
    // A Unix stream connect succeeds as soon as the listener's queue has room, before the server
    // accepts it. That is why one thread can connect, send and then call Poll, and why connected()
    // says nothing about the server having looked.
    explicit RawClient(const fs::path& socketPath) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address(socketPath);
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { Close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a peer that has gone into an error return; without it SIGPIPE would end
    // the whole test process. The assertion leaves just this helper, not the calling test.
    void Send(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        // Marks the descriptor as gone, so that the destructor after an explicit Close does not
        // close a number that may since belong to another socket.
        fd_ = -1;
    }
    // Says that nothing more comes, keeping the way back open.
    void FinishSending() { ::shutdown(fd_, SHUT_WR); }
    // The window's answer byte when one is there now, else 0.
    char Answer() {
        char byte = 0;
        // Nothing there yet (-1) and a closed connection without an answer (0) both come out as 0,
        // so a 0 from here cannot tell the two apart.
        return ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 1 ? byte : 0;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

// The length prefix of a message: four bytes, highest first. 5000 is 0x1388 and gives 00 00 13 88.
// The braces build the string from four characters, so zero bytes are kept and the size is always
// 4.
std::string Header(uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
            static_cast<char>(length >> 8), static_cast<char>(length)};
}

// Polls `server` on a thread of its own while a client waits for its answer,
// keeping what arrived; the thread ends with the object.
class Poller {
  public:
    // The server is held by reference: it must outlive this object, and the test leaves polling to
    // this thread until Stop has returned.
    explicit Poller(ActivityServer& server)
        : thread_([this, &server] {
              while (!stop_) {
                  if (auto path = server.Poll()) {
                      std::lock_guard<std::mutex> lock(mutex_);
                      received_.push_back(*path);
                  }
                  // Poll returns at once when there is nothing to do, so this loop spins; yielding
                  // gives the thread that hands over its turn.
                  std::this_thread::yield();
              }
          }) {}
    // Joining here matters when a test ends early, because destroying a std::thread that is still
    // joinable terminates the process.
    ~Poller() { Stop(); }
    // Ends the thread; returns what arrived.
    std::vector<std::string> Stop() {
        // The flag is looked at between polls, so a path returned by the last Poll is still stored
        // before the join ends. A second call, such as the destructor's after a test's own, finds
        // nothing to join and returns the same list.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> received_;
    // Declared last because members are constructed in this order: the thread uses the flag, the
    // mutex and the list from its first moment.
    std::thread thread_;
};

// Hands `path` over while `server` is polled; what the server received.
std::vector<std::string> HandOverPolled(ActivityServer& server, const fs::path& socketPath,
                                        const std::string& path, HandOver expected) {
    // HandOverToRunningInstance waits for an answer that the server gives from within Poll, so
    // polling has to happen on another thread; on this one the call would run into its time limit.
    Poller poller(server);
    std::string error;
    EXPECT_EQ(HandOverToRunningInstance(socketPath, path, error), expected) << error;
    return poller.Stop();
}

// Gives each test a private runtime folder below the temporary one, a picture to hand over and the
// socket path that follows from them. Tests start their own servers, since many of them prepare
// the folder first.
class ActivitySocket : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        fs::create_directories(runtime_);
        // Has to be set before ActivitySocketPath is asked below, because the path is worked out
        // from this variable.
        env_.Set("XDG_RUNTIME_DIR", runtime_.string());
        picture_ = temp_ / "shots" / "astronaut.png";
        fs::create_directories(picture_.parent_path());
        fs::copy_file(testing_support::TestData("astronaut.png"), picture_);
        socket_ = ActivitySocketPath();
    }
    void TearDown() override {
        // These two calls reset state kept outside the fixture, which would otherwise reach the
        // next test in the same process.
        ClearPendingMediaPath();
        SetBridgeReachable(true);
        AppStateTest::TearDown();
    }
    fs::path runtime_ = temp_ / "runtime";
    ScopedEnv env_;
    fs::path picture_;
    fs::path socket_;
};

// Uses lstat, so a link is reported as a link and not as what it points to. If the call fails the
// zeroed struct gives mode 0, which passes a check for missing bits; a test that relies on such a
// check also needs one for the file type.
mode_t Mode(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode;
}

}  // namespace

// The runtime folder is used when XDG_RUNTIME_DIR holds an absolute path. Unset and relative
// values both lead to the "run" folder below the settings folder.
TEST_F(ActivitySocket, LivesInTheRuntimeFolderOrTheConfigFolderInAPrivateFolder) {
    EXPECT_EQ(socket_, runtime_ / "umbrascan" / "activity.sock");
    {
        ScopedEnv none;
        none.Set("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(ActivitySocketPath(), platform::ConfigDir() / "run" / "activity.sock");
        none.Set("XDG_RUNTIME_DIR", "relative/run");
        EXPECT_EQ(ActivitySocketPath(), platform::ConfigDir() / "run" / "activity.sock");
    }
    ActivityServer server;
    std::string error;
    ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    // The folder must be exactly 0700, while for the socket the mask 0077 asks just that group and
    // others have no bits, leaving the owner's open.
    EXPECT_EQ(Mode(socket_.parent_path()) & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(Mode(socket_)));
    EXPECT_EQ(Mode(socket_) & 0077, 0u);
}

// Tries mode 0777 and then 0720, the second to show that a single write bit for the group is
// enough to rule a folder out.
TEST_F(ActivitySocket, AFolderOpenToOthersIsNeitherMendedNorUsed) {
    for (const fs::perms open : {fs::perms::all, fs::perms::owner_all | fs::perms::group_write}) {
        fs::create_directories(socket_.parent_path());
        fs::permissions(socket_.parent_path(), open);
        WriteFile(socket_.parent_path() / "planted", "");
        // Both ends choose the settings folder's "run" folder instead.
        const fs::path chosen = ActivitySocketPath();
        EXPECT_EQ(chosen, platform::ConfigDir() / "run" / "activity.sock");
        ActivityServer server;
        std::string error;
        // Listen is given the open folder directly, past the choice made by ActivitySocketPath, so
        // the check has to hold in Listen too.
        EXPECT_EQ(server.Listen(socket_, error), ActivityServer::Start::Failed);
        EXPECT_NE(error.find("is open to other users"), std::string::npos) << error;
        ASSERT_EQ(server.Listen(chosen, error), ActivityServer::Start::Listening) << error;
        // The refusal leaves the folder's mode as it was. The fs::perms values equal the POSIX
        // bits, so the cast compares like with like.
        EXPECT_EQ(Mode(socket_.parent_path()) & 0777, static_cast<mode_t>(open));
        EXPECT_FALSE(fs::exists(socket_));
        // The client's side works the path out anew here and has to arrive at the same folder as
        // the server, or the two would miss each other.
        EXPECT_EQ(HandOverPolled(server, ActivitySocketPath(), picture_.string(), HandOver::Done),
                  std::vector<std::string>{picture_.string()});
        // Clears the folder, with its planted file and its mode, so that the next round makes a
        // fresh one.
        fs::remove_all(socket_.parent_path());
    }
}

// Each case plants one thing in an otherwise acceptable folder and names the part of the error
// that must come back. A failed assertion inside a plant function leaves just that function, and
// the loop goes on.
TEST_F(ActivitySocket, LinksAndOtherUsersFilesInTheFolderAreRefused) {
    const fs::path dir = socket_.parent_path();
    const fs::path lock = dir / "activity.lock";
    const fs::path target = temp_ / "target";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* error;
        bool needsRoot;
    } cases[] = {
        {"a link as the lock", [&] { fs::create_symlink(target, lock); }, "it is a link", false},
        {"a second name of another file as the lock",
         [&] {
             // The target has to exist before a hard link can be made. The lock is then a regular
             // file of this very user, and its second name is all that sets it apart.
             WriteFile(target, "");
             fs::create_hard_link(target, lock);
         },
         "is not a plain file of this user", false},
        {"another user's lock",
         [&] {
             WriteFile(lock, "");
             ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
         },
         "is not a plain file of this user", true},
        {"another user's socket",
         [&] {
             // Binding creates the socket file and closing the descriptor does not remove it, so
             // what remains is a real socket whose owner can be changed.
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const sockaddr_un address = Address(socket_);
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
             ASSERT_EQ(::lchown(socket_.c_str(), 65534, 65534), 0);
         },
         "is not a socket of this user", true},
    };
    for (const auto& c : cases) {
        // Giving a file to another user takes root, so for other users these cases are passed over
        // and the rest still run.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // remove_all deletes a planted link itself and not its target, so the target is removed
        // separately before the next case.
        fs::remove_all(dir);
        fs::remove(target);
        // Made with 0700 so that the folder passes its own check and the failure comes from the
        // planted file.
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        c.plant();
        ActivityServer server;
        std::string error;
        EXPECT_EQ(server.Listen(socket_, error), ActivityServer::Start::Failed) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // Nothing is made where a planted link points.
        if (fs::is_symlink(lock)) {
            // In the link case nothing but a Listen that followed the link could have created the
            // target, since the plant function makes the link alone.
            EXPECT_FALSE(fs::exists(target)) << c.what;
        }
    }
}

// Covers the folder itself rather than its contents: first a link to a real folder, then, as root,
// a real folder with a foreign owner.
TEST_F(ActivitySocket, AFolderThatIsALinkOrAnotherUsersIsNotUsed) {
    fs::create_directories(temp_ / "elsewhere");
    fs::create_directories(socket_.parent_path().parent_path());
    fs::create_directory_symlink(temp_ / "elsewhere", socket_.parent_path());
    ActivityServer server;
    std::string error;
    EXPECT_EQ(server.Listen(socket_, error), ActivityServer::Start::Failed);
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(temp_ / "elsewhere" / "activity.sock"));

    if (::geteuid() != 0)
        return;  // only root can give a folder away
    // Removes the link and not the folder behind it, so that create_directories can put a real
    // folder in its place.
    fs::remove(socket_.parent_path());
    fs::create_directories(socket_.parent_path());
    // Any id other than the test's own serves here. Listen runs as root in this part, so the
    // refusal must come from comparing owners, not from a lack of access.
    ASSERT_EQ(::chown(socket_.parent_path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(server.Listen(socket_, error), ActivityServer::Start::Failed);
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
}

// Walks through what a server may find at its path: a living instance, a socket file nobody
// answers, and a file that is no socket. Just the second is replaced.
TEST_F(ActivitySocket, ASecondListenerFindsTheFirstAndAStaleSocketIsReplaced) {
    std::string error;
    {
        ActivityServer first, second;
        ASSERT_EQ(first.Listen(socket_, error), ActivityServer::Start::Listening) << error;
        EXPECT_EQ(second.Listen(socket_, error), ActivityServer::Start::AnotherInstance);
        EXPECT_FALSE(second.listening());
        // The probe leaves without a word: nothing arrives, nothing is logged.
        LogCapture log;
        // This Poll meets the connection the second server made to find out whether anyone
        // listens. It closed without sending a byte, which counts as neither a message nor a
        // fault.
        EXPECT_EQ(first.Poll(), std::nullopt);
        EXPECT_EQ(first.pendingPeers(), 0u);
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
    }
    // Checked after the block, when both destructors have run.
    EXPECT_FALSE(fs::exists(socket_)) << "a server takes its socket file with it";

    // An instance that died leaves its socket file behind; nobody answers it.
    {
        // Bound but never listening, then closed: the file stays and a connect to it is refused,
        // just as after an instance that died.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address(socket_);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::exists(socket_));
    // A refused connection is reported as NoInstance, distinct from the Failed that a hand-over
    // gives when it goes wrong.
    EXPECT_EQ(HandOverToRunningInstance(socket_, picture_.string(), error), HandOver::NoInstance);
    {
        LogCapture log;
        ActivityServer server;
        ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
        EXPECT_TRUE(log.Contains("replaced the socket of an instance that has ended"));
        EXPECT_EQ(HandOverPolled(server, socket_, picture_.string(), HandOver::Done),
                  std::vector<std::string>{picture_.string()});
    }

    // Something else at the socket's path is left alone.
    WriteFile(socket_, "not a socket");
    ActivityServer server;
    // The server of the block above removed its socket file when it ended, so the path was free
    // for a plain file. Listen must refuse it and leave its content untouched.
    EXPECT_EQ(server.Listen(socket_, error), ActivityServer::Start::Failed);
    EXPECT_NE(error.find("is not a socket"), std::string::npos) << error;
    EXPECT_EQ(testing_support::ReadFile(socket_), "not a socket");
}

// Two servers on one path, one after the other: the older one's clean-up must not take away the
// file that the newer one has made since.
TEST_F(ActivitySocket, AServerLeavesASocketFileThatIsNoLongerItsOwn) {
    std::string error;
    // Held by pointer so that the test decides when the destructor runs, namely after the newer
    // server has bound the same path.
    auto old = std::make_unique<ActivityServer>();
    ASSERT_EQ(old->Listen(socket_, error), ActivityServer::Start::Listening) << error;
    // Takes the name away while the old server still holds its socket open, which frees the path
    // for a new one.
    fs::remove(socket_);
    ActivityServer current;
    ASSERT_EQ(current.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    old.reset();
    EXPECT_TRUE(fs::exists(socket_));
    // The file being there is not enough; a full hand-over shows that it still leads to the newer
    // server.
    EXPECT_EQ(HandOverPolled(current, socket_, picture_.string(), HandOver::Done),
              std::vector<std::string>{picture_.string()});
}

// One message arrives in three pieces, cut inside the length and again inside the path, with a
// Poll after each. The server must keep what it has per peer and return the path once it is whole.
TEST_F(ActivitySocket, PollNeverWaitsAndPutsAMessageTogetherOverSeveralCalls) {
    ActivityServer server;
    std::string error;
    ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    EXPECT_EQ(server.Poll(), std::nullopt) << "nobody there";

    const std::string path = picture_.string();
    RawClient client(socket_);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(server.Poll(), std::nullopt);
    // The peer counts as pending from the moment it is accepted, before it has sent anything.
    EXPECT_EQ(server.pendingPeers(), 1u);
    // Half of the length prefix: there is no length to judge yet, so the peer has to be kept.
    client.Send(Header(static_cast<uint32_t>(path.size())).substr(0, 2));
    EXPECT_EQ(server.Poll(), std::nullopt);
    // The second half of the prefix together with five bytes of the path, so one read can hold the
    // end of one part and the start of the next.
    client.Send(Header(static_cast<uint32_t>(path.size())).substr(2) + path.substr(0, 5));
    EXPECT_EQ(server.Poll(), std::nullopt);
    EXPECT_EQ(server.pendingPeers(), 1u);
    client.Send(path.substr(5));
    // The Poll that reads the last bytes returns the path itself and lets the peer go; no further
    // call is needed.
    EXPECT_EQ(server.Poll(), path);
    EXPECT_EQ(server.pendingPeers(), 0u);
    EXPECT_EQ(server.Poll(), std::nullopt) << "handed over once";
}

TEST_F(ActivitySocket, BadMessagesAndRefusedPathsAreDroppedWithAWarning) {
    ActivityServer server;
    std::string error;
    ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    fs::create_directories(temp_ / "folder");
    // One byte above the limit: with 4096 allowed this is 4097, the number the warning must name.
    const std::string longest(kMaxHandOverBytes + 1, 'a');
    // The answers follow the stage that refuses: 'L' for the length, 'P' for the form of the path,
    // 'F' for what lies there, and 'A' when it is accepted. The path with a NUL inside starts with
    // a slash and is still refused as not absolute; its explicit size of 5 keeps the bytes after
    // the NUL.
    const struct {
        std::string bytes;
        // A null pointer marks the accepted case, in which Poll must return a path.
        const char* warning;
        char answer;  // 0: none, the peer said too little
    } cases[] = {
        {Header(5000) + std::string(5000, '/'), "refused a message of 5000 bytes (at most 4096)",
         'L'},
        {Header(static_cast<uint32_t>(longest.size())) + longest, "refused a message of 4097", 'L'},
        {Header(0), "refused a message of 0 bytes", 'L'},
        {Header(9) + "shots/a.p", "refused a path that is not absolute", 'P'},
        {Header(5) + std::string("/a\0bc", 5), "refused a path that is not absolute", 'P'},
        {Header(9) + "/dev/null", "is not a regular file", 'F'},
        {Header(static_cast<uint32_t>((temp_ / "folder").string().size())) +
             (temp_ / "folder").string(),
         "is a folder, not a file", 'F'},
        {Header(40) + "/too/short", "a message ended early", 0},
        {Header(static_cast<uint32_t>(picture_.string().size())) + picture_.string(), nullptr, 'A'},
    };
    for (const auto& c : cases) {
        LogCapture log;
        RawClient client(socket_);
        ASSERT_TRUE(client.connected());
        client.Send(c.bytes);
        // Ending the sending side lets the server see the end of a message that is too short: 40
        // bytes are announced and 10 come. A full close would also cut off the answer read below.
        client.FinishSending();
        // All bytes are already waiting in the socket, so this single call has to accept, read,
        // judge, answer and drop the peer.
        const auto path = server.Poll();
        // Leaves out the four prefix bytes when printing. For the empty message that is exactly
        // the end of the string, which substr allows.
        EXPECT_EQ(path.has_value(), c.warning == nullptr) << c.bytes.substr(4);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << c.warning;
        }
        EXPECT_EQ(server.pendingPeers(), 0u) << c.bytes.substr(4);
        EXPECT_EQ(client.Answer(), c.answer) << c.bytes.substr(4);
    }
    std::string tooLong(kMaxHandOverBytes + 1, 'a');
    // Nobody polls the server here, so this Failed cannot be the server's own verdict.
    EXPECT_EQ(HandOverToRunningInstance(socket_, tooLong, error), HandOver::Failed);
}

TEST_F(ActivitySocket, OnlyPeersOfTheSameUserAreHeard) {
    ActivityServer server;
    std::string error;
    ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    // The same user: heard (through the binary further down, and here).
    EXPECT_EQ(HandOverPolled(server, socket_, picture_.string(), HandOver::Done),
              std::vector<std::string>{picture_.string()});

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's peer needs root to make";
    // Open the way for another user, as a careless folder mode would.
    fs::permissions(runtime_, fs::perms::all);
    // Opened after Listen, whose folder check has already passed. Others need search permission on
    // the folder and write permission on the socket to connect, so the refusal below must come
    // from the check of the peer.
    fs::permissions(socket_.parent_path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(socket_, fs::perms::all);
    // Put together before the fork, so that the child does little more than make system calls.
    const std::string message =
        Header(static_cast<uint32_t>(picture_.string().size())) + picture_.string();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Exit codes 3, 4 and 5 tell which step failed, and _exit skips the destructors, which
        // would remove files the parent still uses.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address(socket_);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(4);
        const ssize_t sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        ::_exit(sent == static_cast<ssize_t>(message.size()) ? 0 : 5);
    }
    int status = 0;
    // The child is waited for before the server polls. Its connection and bytes stay queued, and
    // Linux keeps the user id a peer had when it connected, so the server can still tell whose it
    // was.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's peer could not send";
    LogCapture log;
    EXPECT_EQ(server.Poll(), std::nullopt);
    EXPECT_TRUE(log.Contains("refused a peer of user 65534"));
}

TEST_F(ActivitySocket, ASecondUmbrascanHandsItsFileToTheRunningWindowAndExitsZero) {
    ActivityServer server;
    std::string error;
    ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    // Were the hand-over to fail, the binary must not open a window of its own.
    env_.Set("DISPLAY", std::nullopt);
    env_.Set("WAYLAND_DISPLAY", std::nullopt);
    // With the driver fixed to x11 and no DISPLAY, SDL has no other driver to fall back on.
    env_.Set("SDL_VIDEODRIVER", "x11");
    // The file is named through a link, and the expected path below is the resolved one, so the
    // binary has to resolve it before sending.
    const fs::path link = temp_ / "link.png";
    fs::create_symlink(picture_, link);
    const std::vector<std::string> args = {"--data-dir", (temp_ / "data").string(), "--config-dir",
                                           (temp_ / "config").string(), link.string()};
    // RunUmbrascan returns when the binary has ended, and the binary waits for an answer, so
    // polling must already be going on.
    Poller poller(server);
    const auto result = testing_support::RunUmbrascan(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(poller.Stop(), std::vector<std::string>{fs::canonical(picture_).string()});

    // A window that does not answer (here: never looks at its socket) has not
    // taken the file: exit code 2 and the reason.
    const auto unanswered = testing_support::RunUmbrascan(args);
    // The server still listens, so the connect succeeds even with nobody polling. What is missing
    // is the answer, and without it the binary must not report success.
    EXPECT_EQ(unanswered.exitCode, 2) << unanswered.err;
    EXPECT_NE(unanswered.err.find("did not answer within 2 s"), std::string::npos)
        << unanswered.err;
}

// Fills the server with eight silent peers, checks that a ninth is turned away at once, waits for
// the eight to be dropped and then hands a file over through the freed places.
TEST_F(ActivitySocket, IdlePeersAreDroppedAfterASecondAndAFloodIsAnsweredBusyQuietly) {
    ActivityServer server;
    std::string error;
    ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    // Kept by pointer because a RawClient can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 8; ++i) idle.push_back(std::make_unique<RawClient>(socket_));
    // All eight connections are already queued, and one call has to take them all in.
    EXPECT_EQ(server.Poll(), std::nullopt);
    EXPECT_EQ(server.pendingPeers(), 8u);
    {
        RawClient late(socket_);
        EXPECT_EQ(server.Poll(), std::nullopt);
        EXPECT_EQ(late.Answer(), 'B');
    }
    // The idle ones are let go within a second or so (waited for by the clock).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Peers are let go from within Poll, so it has to be called while waiting. The ten seconds are
    // slack for a slow machine; the loop ends as soon as the count is zero.
    while (server.pendingPeers() != 0 && std::chrono::steady_clock::now() < limit) {
        server.Poll();
        std::this_thread::yield();
    }
    EXPECT_EQ(server.pendingPeers(), 0u);
    // The answer sent before the server closed its end can still be read, so a dropped client
    // learns why.
    EXPECT_EQ(idle.front()->Answer(), 'T');
    idle.clear();
    EXPECT_EQ(HandOverPolled(server, socket_, picture_.string(), HandOver::Done),
              std::vector<std::string>{picture_.string()});

    // A flood of bad messages writes a few warning lines, not one each.
    LogCapture log;
    // Each round ends with a Poll, which keeps the queue of waiting connections from filling up
    // and blocking the next connect. The client has closed before the server looks, so the refusal
    // has no reader.
    for (int i = 0; i < 200; ++i) {
        RawClient client(socket_);
        client.Send(Header(0));
        client.Close();
        server.Poll();
    }
    // An upper bound rather than an exact number: 200 refusals may leave at most 12 warnings.
    EXPECT_LE(log.Count(platform::LogLevel::Warning), 12);
    EXPECT_TRUE(log.Contains("the next ones are counted, not shown"));
}

// A server listens but nobody polls it, so a binary that tried to hand these paths over would fail
// with a missing answer instead of the messages expected here. The refusal has to come first.
TEST_F(ActivitySocket, TheCommandLineRefusesWhatIsNotAFileWithExitCodeTwo) {
    ActivityServer server;
    std::string error;
    ASSERT_EQ(server.Listen(socket_, error), ActivityServer::Start::Listening) << error;
    const std::pair<std::string, const char*> cases[] = {
        {(temp_ / "shots").string(), "is a folder, not a file"},
        {(temp_ / "missing.png").string(), "no such file"},
        {"/dev/null", "is not a regular file"},
    };
    for (const auto& [path, message] : cases) {
        const auto result = testing_support::RunUmbrascan({path});
        EXPECT_EQ(result.exitCode, 2) << path;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    }
    EXPECT_EQ(server.Poll(), std::nullopt) << "nothing was handed over";
}
