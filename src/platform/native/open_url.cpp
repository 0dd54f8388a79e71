/*
 * Checks an address or a local path, then starts a child program with it as the one argument and
 * returns without waiting for that program. The pids of started children stay in one list; each
 * later spawn sweeps it for children that have ended, and WaitForOpeners drains it. A replacement
 * function, when set, takes the place of the spawn, after the same checks. The replacement, the
 * program name and the pid list are static state with no lock around them.
 */
#include "platform/native/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/native/child_process.h"
#include "platform/services/log.h"

extern char** environ;

namespace platform {
namespace {

UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

std::string& OpenerProgram() {
    static std::string program = "xdg-open";
    return program;
}

// Openers started and not yet collected.
std::vector<pid_t>& Running() {
    static std::vector<pid_t> children;
    return children;
}

// Collects the openers that have ended (all of them, when `wait`); logs the
// ones that failed.
void CollectOpeners(bool wait) {
    // The index moves on only past a child that is still running. Erasing shifts the next pid into
    // the same slot, so that slot is looked at again.
    auto& children = Running();
    for (size_t i = 0; i < children.size();) {
        int status = 0;
        pid_t done = 0;
        do {
            // Asks for each pid by name, so the exit status of children started elsewhere is left
            // for their own owners. With WNOHANG a result of 0 means still running.
            done = ::waitpid(children[i], &status, wait ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        if (done == 0) {
            ++i;
            continue;
        }
        // A waitpid error also drops the pid from the list, but without a warning. A child ended
        // by a signal has no exit status and is logged as -1.
        if (done == children[i] && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            LogWarning(OpenerProgram() + " could not open the address (exit status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
        }
        children.erase(children.begin() + static_cast<long>(i));
    }
}

}  // namespace

bool IsOpenableUrl(const std::string& url) {
    const std::string_view text(url);
    size_t schemeLength = 0;
    if (text.rfind("https://", 0) == 0) {
        schemeLength = 8;
    } else if (text.rfind("http://", 0) == 0) {
        schemeLength = 7;
    } else {
        return false;
    }
    if (text.size() == schemeLength)
        return false;
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as a signed char they
    // would be negative and count as control characters.
    for (unsigned char c : text) {
        if (c <= ' ' || c == 0x7f)
            return false;
    }
    return true;
}

namespace {

// Starts the opener with `argument`; its test replacement is given it instead.
bool SpawnOpener(const std::string& url) {
    if (UrlOpener opener = Opener())
        return opener(url);
    CollectOpeners(false);
    std::string program = OpenerProgram();
    // argv needs writable char pointers, which a const string cannot give, hence the local copies.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted here.
    if (error != 0) {
        LogWarning("cannot open \"" + url + "\": " + program + " cannot be started (" +
                   std::strerror(error) + ")");
        return false;
    }
    Running().push_back(pid);
    LogInfo("opening " + url);
    return true;
}

}  // namespace

bool OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        LogWarning("not opening \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    return SpawnOpener(url);
}

bool OpenLocalFile(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        LogWarning("not opening \"" + path + "\": not an absolute path");
        return false;
    }
    return SpawnOpener(path);
}

std::string MissingUrlOpener() {
    if (Opener())
        return "";
    return native::IsInstalled(OpenerProgram()) ? "" : OpenerProgram();
}

void WaitForOpeners() {
    CollectOpeners(true);
}

void SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

void SetUrlOpenerProgram(const std::string& program) {
    OpenerProgram() = program;
}

void Application::OpenURL(const std::string& url) {
    OpenUrl(url);
}

}  // namespace platform
