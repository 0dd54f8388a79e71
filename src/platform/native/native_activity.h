#pragma once
// The single-instance socket of the desktop's stand-in for the app's native
// main activity: a second `umbrascan FILE` hands FILE to the window already
// running, which makes it the pending file (pending_file.h).
//
// Implemented:
//  [X] `umbrascan PATH`: PATH is the pending file when the window opens.
//  [X] A second `umbrascan PATH` while a window runs hands PATH to that window
//      over a local socket (AF_UNIX stream) and exits 0; the window comes to
//      the front and its screens hear that the app gained the focus. The
//      socket lives in $XDG_RUNTIME_DIR/umbrascan, or in the config folder's
//      "run" folder without a runtime folder or when the runtime one is not
//      already private; that folder is the user's alone (mode 0700, owned by
//      the user, never a link) and one that is not is never mended and used.
//      Every file in it is opened without following links and checked to be
//      the user's own.
//  [X] The window answers each message with one status byte (accepted, or
//      refused and why); `umbrascan FILE` waits up to 2 s for it and counts
//      the hand-over done only when it was accepted. Peers idle for 1 s are
//      dropped, and the warnings a flood of peers causes are rate-limited.
//  [X] A socket file left by an instance that died is found (nobody answers
//      it) and replaced; a lock file keeps two starting instances apart.
//  [X] Only an existing, readable regular file is taken, made absolute with
//      its links resolved; folders, devices and missing or unreadable paths
//      are refused with a message.
//  [X] Only peers of the same user are heard (SO_PEERCRED); a message is a
//      4-byte big-endian length and at most 4096 bytes of path.
//  [X] The socket is polled from the main thread once per frame: accepting
//      and reading never block (a message may arrive over several frames).
// Missing:
//  [ ] Content addresses (content://) and shares into the app (ACTION_SEND):
//      the desktop hands over plain paths only.
//  [ ] More than one pending file: a newer hand-over replaces the older one.
//  [ ] Headless runs take no part: they neither listen nor hand over.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::native {

// The longest path a hand-over message may carry, in bytes.
inline constexpr size_t kMaxHandOverBytes = 4096;

// $XDG_RUNTIME_DIR/umbrascan/activity.sock when XDG_RUNTIME_DIR names an
// absolute folder and its "umbrascan" folder is missing or private to this
// user, else <config folder>/run/activity.sock. The window and a second
// `umbrascan FILE` decide alike, so they meet at the same name.
std::filesystem::path ActivitySocketPath();

// The window's one-byte answer to a hand-over message.
enum class HandOverStatus : unsigned char {
    Accepted = 'A',
    NotAbsolute = 'P',
    TooLong = 'L',
    FileRefused = 'F',
    Busy = 'B',
    TooSlow = 'T',
};
// Why, in words, for the command line.
std::string HandOverStatusText(HandOverStatus status);

// What the bytes a peer has sent so far make: a 4-byte big-endian length and
// that many bytes of an absolute path without NUL bytes.
struct HandOverMessage {
    enum class State { Incomplete, Complete, Refused };
    State state = State::Incomplete;
    size_t wanted = 0;  // Incomplete: bytes still to read before the next look
    std::string path;   // Complete: the path as sent (not yet checked as a file)
    HandOverStatus status = HandOverStatus::Accepted;  // Refused: the answer
    std::string reason;                                // Refused: the warning to log
};
HandOverMessage ParseHandOverMessage(const char* data, size_t size);

// Logs at most a few warning lines per stretch of time and counts the rest,
// so that a flood of bad peers cannot fill the log.
class WarningLimiter {
  public:
    void Warn(const std::string& text);

  private:
    std::chrono::steady_clock::time_point windowStart_{};
    int shown_ = 0;
    int withheld_ = 0;
};

// The receiving end: the running window's socket.
class ActivityServer {
  public:
    enum class Start { Listening, AnotherInstance, Failed };

    ActivityServer() = default;
    // Closes the socket and removes its file while it is still this one's.
    ~ActivityServer();
    ActivityServer(const ActivityServer&) = delete;
    ActivityServer& operator=(const ActivityServer&) = delete;

    // Makes the socket's folder private, then listens at `socketPath`.
    // AnotherInstance when a live instance of this user answers there (this
    // one then does not listen); a socket file nobody answers is replaced.
    // Failed with `error` set when the folder is not private to this user,
    // the path is too long for a socket, or a system call fails.
    Start Listen(const std::filesystem::path& socketPath, std::string& error);
    bool listening() const { return listenFd_ >= 0; }

    // One look at the socket, without waiting: accepts the peers that
    // connected, reads what they sent, and gives the path of the last message
    // completed by this call that names an acceptable file (AcceptMediaFile).
    // Each message is answered with its HandOverStatus. Peers of another
    // user, over-long or unterminated messages and refused paths are dropped
    // with a (rate-limited) warning; a peer when all slots are taken is
    // answered Busy, and one silent for 1 s TooSlow.
    std::optional<std::string> Poll();
    // Peers whose message is not complete yet (tests).
    size_t pendingPeers() const { return peers_.size(); }

  private:
    struct Peer {
        int fd = -1;
        std::vector<char> data;
        std::chrono::steady_clock::time_point deadline;
    };
    void Close();
    // Reads what `peer` has sent; true when it is finished with (message
    // taken or peer dropped), with a path in `path` for an accepted message.
    bool ReadPeer(Peer& peer, std::optional<std::string>& path);

    int listenFd_ = -1;
    std::filesystem::path socketPath_;
    unsigned long socketInode_ = 0;
    std::vector<Peer> peers_;
    WarningLimiter warnings_;
};

enum class HandOver { Done, NoInstance, Failed };

// Sends `path` (already accepted by AcceptMediaFile) to the instance that
// listens at `socketPath` and waits up to 2 s for its answer. Done only when
// the window accepted it; NoInstance when nobody listens there; Failed with
// `error` set when the listener belongs to another user, sending fails, or
// the window refused the file or did not answer.
HandOver HandOverToRunningInstance(const std::filesystem::path& socketPath, const std::string& path,
                                   std::string& error);

}  // namespace platform::native
