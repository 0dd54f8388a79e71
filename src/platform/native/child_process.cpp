/*
 * Runs a program as a child process through posix_spawnp, with its standard output on a pipe if
 * asked, and follows it until it is reaped. Start() fills pid_ and outFd_; Poll() drains the pipe
 * into output_ and asks waitpid without waiting, and WaitFor() and Stop() build on Poll(). A pid_
 * above zero means a child is still to be reaped. Detach() passes that duty to a process-wide
 * list, which ReapDetached() works through and Start() visits before it spawns.
 */
#include "platform/native/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace platform::native {
namespace {

// The list has no lock, so Start(), Detach() and ReapDetached() belong on one thread.
std::vector<pid_t>& Detached() {
    static std::vector<pid_t> pids;
    return pids;
}

// Folds a wait status into one number as shells do: exit(3) gives 3, an end by SIGKILL (9) gives
// 128 + 9 = 137.
int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

bool IsInstalled(const std::string& tool) {
    if (tool.empty())
        return false;
    if (tool.find('/') != std::string::npos)
        return ::access(tool.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    // The bound is <= so that a trailing empty entry counts: "/bin:" has 5 characters, and the
    // second pass starts at 5 and yields ".".
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry is the working folder.
        const std::string folder = end == start ? "." : folders.substr(start, end - start);
        const std::string candidate = folder + "/" + tool;
        struct stat st;
        // A folder can pass the X_OK test too, so the candidate must also be a regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

ChildProcess::~ChildProcess() {
    Detach();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, bool captureOutput,
                         std::string& error) {
    if (argv.empty() || argv[0].empty()) {
        error = "no program to run";
        return false;
    }
    ReapDetached();
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers lead into the caller's strings, which must stay unchanged until the spawn
    // returns.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureOutput) {
        // Close-on-exec drops both pipe ends in the child; the copy made by dup2 on standard
        // output does not carry the flag and stays open.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end left open, reading would never reach end of file.
    if (captureOutput)
        close(pipeFds[1]);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        if (captureOutput)
            close(pipeFds[0]);
        error = rc == ENOENT ? "'" + argv[0] + "' is not installed"
                             : "cannot start '" + argv[0] + "': " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    output_.clear();
    if (captureOutput) {
        outFd_ = pipeFds[0];
        fcntl(outFd_, F_SETFL, fcntl(outFd_, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void ChildProcess::ReadOutput() {
    if (outFd_ < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(outFd_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // End of file or a real error closes the pipe; EAGAIN means empty for now and leaves it
        // open for the next poll.
        if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            CloseOutput();
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}

void ChildProcess::CloseOutput() {
    if (outFd_ >= 0)
        close(outFd_);
    outFd_ = -1;
}

bool ChildProcess::Poll(int& exitCode) {
    if (pid_ <= 0)
        return false;
    // Draining comes before the wait: a child blocked on a full pipe would never end.
    ReadOutput();
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0)
        return false;
    // Clearing pid_ makes this the one call that reports the end; later polls return false.
    pid_ = -1;
    exitCode = done == pid_t(-1) ? -1 : ExitCodeOf(status);
    // The child is gone: whatever is left in the pipe is the rest of its output.
    if (outFd_ >= 0) {
        fcntl(outFd_, F_SETFL, fcntl(outFd_, F_GETFL) & ~O_NONBLOCK);
        char buffer[4096];
        ssize_t n;
        while ((n = read(outFd_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                output_.append(buffer, static_cast<size_t>(n));
        }
        CloseOutput();
    }
    return true;
}

bool ChildProcess::WaitFor(double seconds, int& exitCode) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (Poll(exitCode))
            return true;
        if (pid_ <= 0 || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Stop(double seconds) {
    if (pid_ <= 0)
        return;
    const pid_t pid = pid_;
    int exitCode = 0;
    ::kill(pid, SIGTERM);
    // Waiting through Poll() keeps collecting output during the grace time and clears pid_ when
    // the child ends.
    if (WaitFor(seconds, exitCode))
        return;
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    CloseOutput();
}

// Closing the read end means that a captured child which still writes gets SIGPIPE or EPIPE. The
// destructor comes through here, so destroying the object does not wait for the child.
void ChildProcess::Detach() {
    CloseOutput();
    if (pid_ > 0)
        Detached().push_back(pid_);
    pid_ = -1;
}

void ChildProcess::ReapDetached() {
    auto& pids = Detached();
    for (size_t i = 0; i < pids.size();) {
        int status = 0;
        const pid_t done = waitpid(pids[i], &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        // Also reached when waitpid fails, since such a pid can't be waited for again. The next
        // entry moves into slot i, so i stays.
        pids.erase(pids.begin() + static_cast<long>(i));
    }
}

}  // namespace platform::native
