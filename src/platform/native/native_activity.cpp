/*
 * Passes a file path from a newly started process to the window that is already running, over a
 * Unix stream socket kept in a private folder. The sender writes a four-byte length and the path,
 * then waits for a one-byte status. In the window, ActivityServer claims the socket in Listen();
 * after that Poll() accepts peers and lets ReadPeer() take each as far as its bytes allow, without
 * blocking. ParseHandOverMessage() judges the collected bytes, and AcceptMediaFile() decides on a
 * complete path. Until Listen() has returned Listening, Poll() does nothing.
 */
#include "platform/native/native_activity.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/native/pending_file.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"

namespace platform::native {
namespace fs = std::filesystem;
namespace {

// How long a peer may take to send its whole message, and how many may wait at once.
constexpr auto kPeerPatience = std::chrono::seconds(1);
constexpr size_t kMaxPeers = 8;
// The length prefix, high byte first, that precedes the path in each message.
constexpr size_t kHeaderBytes = 4;
// How long `umbrascan FILE` waits for the window's answer.
constexpr auto kAnswerPatience = std::chrono::seconds(2);
// At most this many warning lines per window of time; the rest are counted.
constexpr int kWarningsPerWindow = 10;
constexpr auto kWarningWindow = std::chrono::seconds(10);

std::string SystemError(int error) {
    return std::error_code(error, std::system_category()).message();
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership: the destructor then finds -1 and closes nothing.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

bool FillAddress(const fs::path& socketPath, sockaddr_un& address, std::string& error) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = socketPath.string();
    // sun_path must also hold the closing zero, so the longest usable path is one byte shorter
    // than the field; on Linux that is 107 of 108.
    if (text.empty() || text.size() >= sizeof(address.sun_path)) {
        error = "the socket path '" + text + "' is too long (at most " +
                std::to_string(sizeof(address.sun_path) - 1) + " bytes)";
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// A connected stream socket to `socketPath`, or -1 with the connect error in `err`.
int ConnectTo(const fs::path& socketPath, int& err, std::string& error) {
    sockaddr_un address;
    if (!FillAddress(socketPath, address, error)) {
        err = ENAMETOOLONG;
        return -1;
    }
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        // Saved before the text is built, since the calls that build it may change errno.
        err = errno;
        error = "cannot make a socket: " + SystemError(err);
        return -1;
    }
    // A listener whose queue is full must not hold the caller for ever.
    timeval patience{5, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    // The send timeout set above bounds this connect and also the later sends on the same
    // descriptor.
    int result;
    do {
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Returned beside the text because callers branch on it: ENOENT means no socket file,
        // ECONNREFUSED a file that nobody listens at.
        err = errno;
        error = "cannot reach '" + socketPath.string() + "': " + SystemError(err);
        return -1;
    }
    err = 0;
    return fd.release();
}

// The user at the other end of a connected socket, or -1.
long PeerUser(int fd) {
    // The kernel fills in these credentials, so the peer has no say in them.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

bool SameUser(int fd) {
    // A failed lookup gives -1, which matches no real user id and so counts as another user.
    return PeerUser(fd) == static_cast<long>(::geteuid());
}

// True when `dir` is a real folder (not a link) owned by this user with no
// rights for anyone else; else false with `error` set.
bool IsPrivateFolder(const fs::path& dir, std::string& error) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "'" + dir.string() + "' is not a folder";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        error = "the folder '" + dir.string() + "' belongs to another user";
        return false;
    }
    // The mode must be exactly 0700: 0750 is refused, and so is 0500, with which the owner could
    // not create files.
    if ((info.st_mode & 0777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
        error = "the folder '" + dir.string() + "' is open to other users (mode " + mode +
                "), so what it holds cannot be trusted";
        return false;
    }
    return true;
}

// Makes `dir` (and what is missing above it) private to this user. A folder
// that was already there is used only when it is private: one that others
// could write to may hold anything they planted, so it is not mended.
bool MakePrivateFolder(const fs::path& dir, std::string& error) {
    std::error_code ec;
    // The error is not looked at here, because mkdir then fails as well and reports the reason.
    fs::create_directories(dir.parent_path(), ec);
    // mkdir makes the last folder with its final mode in one step, so it never exists with wider
    // rights; the umask can only remove bits. EEXIST goes on to the check below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder '" + dir.string() + "': " + SystemError(errno);
        return false;
    }
    return IsPrivateFolder(dir, error);
}

// Opens `path` in the private folder read-write: made new (never through a
// link) or, when it is there, opened without following a link, and only when
// it is a plain file of this user with no other names. -1 with `error` set.
int OpenOwnFile(const fs::path& path, std::string& error) {
    // O_EXCL fails on any existing name, a link included, so a file made here is certainly new.
    // The second open then handles one that was already there.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open '" + path.string() +
                "': " + (errno == ELOOP ? std::string("it is a link") : SystemError(errno));
        return -1;
    }
    struct stat info {};
    // fstat looks at the opened descriptor, not at the name, so the check holds for this very file
    // even if the name is changed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        error = "'" + path.string() + "' is not a plain file of this user";
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when `path` is a socket file of this user (lstat, links not followed).
bool IsOwnSocket(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::geteuid();
}

// Sends the one-byte answer to a peer, never waiting; a peer that is gone misses it.
void Answer(int fd, HandOverStatus status) {
    // The numeric value of the status travels on the socket, so both processes must agree on the
    // numbers of HandOverStatus.
    const char byte = static_cast<char>(status);
    // Without MSG_NOSIGNAL, a peer that has already left would raise SIGPIPE and could end the
    // app.
    [[maybe_unused]] ssize_t n = ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

fs::path ActivitySocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime && fs::path(runtime).is_absolute() && fs::is_directory(runtime, ec)) {
        const fs::path dir = fs::path(runtime) / "umbrascan";
        std::string error;
        struct stat info {};
        // A folder that does not exist yet is acceptable, since Listen() makes it. One that exists
        // but is not private sends the caller to the config folder instead. Sender and window must
        // reach the same result, or they would not meet.
        if ((::lstat(dir.c_str(), &info) != 0 && errno == ENOENT) || IsPrivateFolder(dir, error))
            return dir / "activity.sock";
    }
    return ConfigDir() / "run" / "activity.sock";
}

std::string HandOverStatusText(HandOverStatus status) {
    switch (status) {
        case HandOverStatus::Accepted:
            return "accepted";
        case HandOverStatus::NotAbsolute:
            return "the path is not absolute";
        case HandOverStatus::TooLong:
            return "the message is longer than " + std::to_string(kMaxHandOverBytes) + " bytes";
        case HandOverStatus::FileRefused:
            return "the window cannot open that file";
        case HandOverStatus::Busy:
            return "the window is busy with other hand-overs";
        case HandOverStatus::TooSlow:
            return "the message came too slowly";
    }
    // The status may have been cast from a byte read off the socket, so it can match none of the
    // cases.
    return "an unknown answer";
}

// Keeps nothing between calls: ReadPeer() passes all the bytes so far each time and reads at most
// `wanted` more. With no bytes it wants 4; after a header that says 5 it wants 5; with two bytes
// of the path present it wants 3. The early returns leave the state at its default, which
// ReadPeer() treats as unfinished.
HandOverMessage ParseHandOverMessage(const char* data, size_t size) {
    HandOverMessage message;
    if (size < kHeaderBytes) {
        message.wanted = kHeaderBytes - size;
        return message;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // The bytes 00 00 01 02 give 256 + 2 = 258. They are read as unsigned because a signed char of
    // 0x80 or more would turn into a huge value.
    const uint32_t length = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                            (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
    // Checked before the body is awaited, so an oversized message is refused on its four header
    // bytes and its body is never stored.
    if (length == 0 || length > kMaxHandOverBytes) {
        message.state = HandOverMessage::State::Refused;
        message.status = HandOverStatus::TooLong;
        message.reason = "refused a message of " + std::to_string(length) + " bytes (at most " +
                         std::to_string(kMaxHandOverBytes) + ")";
        return message;
    }
    if (size < kHeaderBytes + length) {
        message.wanted = kHeaderBytes + length - size;
        return message;
    }
    std::string text(data + kHeaderBytes, length);
    // A zero byte would cut the path short in calls that take C strings, and surplus bytes mean
    // that the length was wrong. Both share the status of a path that is not absolute.
    if (size > kHeaderBytes + length || text.find('\0') != std::string::npos ||
        !fs::path(text).is_absolute()) {
        message.state = HandOverMessage::State::Refused;
        message.status = HandOverStatus::NotAbsolute;
        message.reason = "refused a path that is not absolute";
        return message;
    }
    message.state = HandOverMessage::State::Complete;
    message.status = HandOverStatus::Accepted;
    message.path = std::move(text);
    return message;
}

// Lets ten warnings through per window and counts the rest. With 25 in one window, ten are shown
// with a closing notice and 15 are withheld; the first warning after the window ends reports those
// 15, so nothing is reported while it stays quiet.
void WarningLimiter::Warn(const std::string& text) {
    const auto now = std::chrono::steady_clock::now();
    if (now - windowStart_ >= kWarningWindow) {
        if (withheld_ > 0)
            LogWarning("activity socket: " + std::to_string(withheld_) +
                       " more warnings were not shown");
        windowStart_ = now;
        shown_ = 0;
        withheld_ = 0;
    }
    if (shown_ < kWarningsPerWindow) {
        ++shown_;
        LogWarning("activity socket: " + text);
        if (shown_ == kWarningsPerWindow)
            LogWarning("activity socket: too many warnings; the next ones are counted, not shown");
    } else {
        ++withheld_;
    }
}

ActivityServer::~ActivityServer() {
    Close();
}

void ActivityServer::Close() {
    // Peers still sending get no status; at their end the connection just closes, which
    // HandOverToRunningInstance() reports as a failure.
    for (Peer& peer : peers_) ::close(peer.fd);
    peers_.clear();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    // Only the socket file this server made: a later instance may own the path now.
    struct stat info {};
    // Zero means that this object made no socket file, so a Close() before a successful Listen()
    // removes nothing.
    if (socketInode_ != 0 && ::lstat(socketPath_.c_str(), &info) == 0 &&
        static_cast<unsigned long>(info.st_ino) == socketInode_)
        ::unlink(socketPath_.c_str());
    socketInode_ = 0;
}

// The order matters: private folder, lock, probe, removal of a dead socket, then bind. The members
// are set only after the last step has succeeded, so a failed start leaves the server closed.
ActivityServer::Start ActivityServer::Listen(const fs::path& socketPath, std::string& error) {
    Close();
    sockaddr_un address;
    // Checked before the folder is made, so a path that can't be used leaves nothing on disk.
    if (!FillAddress(socketPath, address, error))
        return Start::Failed;
    const fs::path dir = socketPath.parent_path();
    if (!MakePrivateFolder(dir, error))
        return Start::Failed;

    // Two instances starting together take turns at the probe and the bind.
    const fs::path lockPath = dir / "activity.lock";
    // The lock is held until this function returns, when closing the descriptor drops it. Without
    // it, two starting instances could both find a dead socket, and the slower could delete the
    // one the faster had just made.
    FileDescriptor lock(OpenOwnFile(lockPath, error));
    if (lock.get() < 0)
        return Start::Failed;
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = "cannot lock '" + lockPath.string() + "': " + SystemError(errno);
            return Start::Failed;
        }
    }

    int err = 0;
    std::string connectError;
    // A socket file outlives its process, so finding it proves nothing; only connecting shows
    // whether someone listens.
    FileDescriptor probe(ConnectTo(socketPath, err, connectError));
    if (probe.get() >= 0) {
        if (!SameUser(probe.get())) {
            error = "'" + socketPath.string() + "' is answered by another user";
            return Start::Failed;
        }
        return Start::AnotherInstance;
    }
    // The file is there but nobody listens. It has to be removed, because bind fails on an
    // existing name; what is not this user's socket is left alone.
    if (err == ECONNREFUSED) {
        if (!IsOwnSocket(socketPath)) {
            error = "'" + socketPath.string() + "' is not a socket of this user";
            return Start::Failed;
        }
        ::unlink(socketPath.c_str());
        LogInfo("replaced the socket of an instance that has ended: " + socketPath.string());
    } else if (err != ENOENT) {
        error = connectError;
        return Start::Failed;
    }

    // A non-blocking listener makes accept4 in Poll() return EAGAIN when nobody waits, instead of
    // stopping the frame.
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0 ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot make the socket '" + socketPath.string() + "': " + SystemError(errno);
        return Start::Failed;
    }
    struct stat info {};
    // chmod comes before listen, because connections are refused until then: no peer gets in while
    // the file still has the mode that the umask gave it.
    if (::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd.get(), 16) != 0 ||
        ::lstat(socketPath.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        error = "cannot listen at '" + socketPath.string() + "': " + SystemError(errno);
        ::unlink(socketPath.c_str());
        return Start::Failed;
    }
    listenFd_ = fd.release();
    socketPath_ = socketPath;
    // The inode lets Close() tell this file from one that a later instance has put at the same
    // path.
    socketInode_ = static_cast<unsigned long>(info.st_ino);
    return Start::Listening;
}

// Meant to be called once per frame: takes in the waiting peers, then moves each one on. When
// several finish in the same call, the path of the last in the list is returned.
std::optional<std::string> ActivityServer::Poll() {
    if (listenFd_ < 0)
        return std::nullopt;
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;  // nobody waiting (EAGAIN), or a passing failure: next frame
        }
        // The user is checked before any byte is read from the peer.
        const long user = PeerUser(fd);
        if (user != static_cast<long>(::geteuid())) {
            warnings_.Warn("refused a peer of user " + std::to_string(user));
            ::close(fd);
            continue;
        }
        // The peer is accepted and told Busy, so its user learns the reason at once instead of
        // waiting for the time limit.
        if (peers_.size() >= kMaxPeers) {
            warnings_.Warn("too many peers at once, one refused");
            Answer(fd, HandOverStatus::Busy);
            ::close(fd);
            continue;
        }
        // The deadline counts from the accept and is not extended by arriving bytes, so sending
        // slowly does not hold a slot for longer.
        peers_.push_back({fd, {}, std::chrono::steady_clock::now() + kPeerPatience});
    }
    std::optional<std::string> received;
    // The index moves on only when the peer stays, because erasing brings the next peer into slot
    // i.
    for (size_t i = 0; i < peers_.size();) {
        std::optional<std::string> path;
        if (ReadPeer(peers_[i], path)) {
            ::close(peers_[i].fd);
            peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
            if (path)
                received = std::move(path);
        } else {
            ++i;
        }
    }
    return received;
}

// Returns true when the peer is finished, for whatever reason, and Poll() then closes and removes
// it; false keeps it for the next call. `path` is set only for an accepted file.
bool ActivityServer::ReadPeer(Peer& peer, std::optional<std::string>& path) {
    char buffer[512];
    for (;;) {
        HandOverMessage message = ParseHandOverMessage(peer.data.data(), peer.data.size());
        if (message.state == HandOverMessage::State::Refused) {
            warnings_.Warn(message.reason);
            Answer(peer.fd, message.status);
            return true;
        }
        if (message.state == HandOverMessage::State::Complete) {
            std::string error;
            // The path that goes on is the one AcceptMediaFile() returns, not the text the peer
            // sent.
            if (auto accepted = AcceptMediaFile(message.path, error)) {
                path = std::move(accepted);
                Answer(peer.fd, HandOverStatus::Accepted);
            } else {
                warnings_.Warn("refused " + error);
                Answer(peer.fd, HandOverStatus::FileRefused);
            }
            return true;
        }
        // Never asks for more than the message still lacks: a path of 700 bytes is read as 4, then
        // up to 512, then the remaining 188. An unfinished message lacks at least one byte, so a
        // result of 0 does mean that the peer has closed.
        const ssize_t n = ::recv(peer.fd, buffer, std::min(message.wanted, sizeof buffer), 0);
        if (n > 0) {
            peer.data.insert(peer.data.end(), buffer, buffer + n);
            continue;
        }
        if (n == 0) {
            // A probe of a starting instance connects and leaves without a word.
            if (!peer.data.empty())
                warnings_.Warn("a message ended early");
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Tested only when nothing is ready to read, so bytes that had already arrived are
            // still used after the deadline.
            if (std::chrono::steady_clock::now() < peer.deadline)
                return false;
            // An idle peer must not hold a slot: it is dropped after a second.
            if (!peer.data.empty())
                warnings_.Warn("a peer took too long to send its message");
            Answer(peer.fd, HandOverStatus::TooSlow);
            return true;
        }
        warnings_.Warn("reading a message failed: " + SystemError(errno));
        return true;
    }
}

HandOver HandOverToRunningInstance(const fs::path& socketPath, const std::string& path,
                                   std::string& error) {
    // Applies the receiver's limit beforehand, so a path that would be refused fails without a
    // connection.
    if (path.empty() || path.size() > kMaxHandOverBytes) {
        error = "a path of " + std::to_string(path.size()) + " bytes cannot be handed over";
        return HandOver::Failed;
    }
    int err = 0;
    FileDescriptor fd(ConnectTo(socketPath, err, error));
    // A missing file or a refused connection means that no window is running; other errors are
    // failures and keep the text from ConnectTo().
    if (fd.get() < 0)
        return err == ENOENT || err == ECONNREFUSED ? HandOver::NoInstance : HandOver::Failed;
    // Checked before sending, so that the path is not given to another user's process.
    if (!SameUser(fd.get())) {
        error = "'" + socketPath.string() + "' is answered by another user";
        return HandOver::Failed;
    }
    const auto length = static_cast<uint32_t>(path.size());
    // High byte first, as ParseHandOverMessage() reads it: 300 is sent as 00 00 01 2C.
    std::string message = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                           static_cast<char>(length >> 8), static_cast<char>(length)};
    message += path;
    size_t sent = 0;
    // One send may take only part of the message, so the loop goes on from the bytes already sent.
    while (sent < message.size()) {
        const ssize_t n =
            ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot send to '" + socketPath.string() + "': " + SystemError(errno);
            return HandOver::Failed;
        }
        sent += static_cast<size_t>(n);
    }
    // The window answers with one byte once it has read the message.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerPatience;
    for (;;) {
        // Worked out anew on each pass, so interrupted waits do not add up to more than the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "the running window did not answer within " +
                    std::to_string(std::chrono::seconds(kAnswerPatience).count()) + " s";
            return HandOver::Failed;
        }
        pollfd wait{fd.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout goes back to the top, where the check of the remaining time reports it.
        if (ready <= 0)
            continue;
        char answer = 0;
        const ssize_t n = ::recv(fd.get(), &answer, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Either the window closed the connection or the read failed; in both cases the file
        // counts as not handed over.
        if (n != 1) {
            error = "the running window closed the connection without an answer";
            return HandOver::Failed;
        }
        const auto status = static_cast<HandOverStatus>(answer);
        if (status == HandOverStatus::Accepted)
            return HandOver::Done;
        error = "the running window refused it: " + HandOverStatusText(status);
        return HandOver::Failed;
    }
}

}  // namespace platform::native
