#pragma once
// ChildProcess runs one desktop tool as a child of the app, started from an
// argument list with no shell in between (posix_spawnp looks the tool up on
// PATH), so nothing in an argument can change what runs. Its standard output
// can be collected; Poll() never blocks, so the main thread can look at the
// child once per frame until it ends.
//
// Implemented: start, non-blocking poll with collected output, bounded wait,
// and reaping of children that outlive their owner. Missing: standard input
// and the child's standard error, which goes to the app's.
#include <sys/types.h>
#include <string>
#include <vector>

namespace platform::native {

// Whether `tool` would start: a name with a "/" is checked itself, any other
// name is looked up in the folders of PATH, as posix_spawnp does.
bool IsInstalled(const std::string& tool);

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up on PATH) with `argv`. False with `error` set
    // when it cannot start (for example, the tool is not installed).
    bool Start(const std::vector<std::string>& argv, bool captureOutput, std::string& error);
    // True once the child has ended: `exitCode` is its exit status (128 plus
    // the signal number when a signal ended it). Reads what output is ready.
    bool Poll(int& exitCode);
    // Polls until the child ends or `seconds` pass; true when it ended.
    bool WaitFor(double seconds, int& exitCode);
    bool running() const { return pid_ > 0; }
    // The standard output collected so far.
    const std::string& output() const { return output_; }
    // Ends a running child: SIGTERM, and SIGKILL when it has not ended after
    // `seconds`; returns once it is reaped.
    void Stop(double seconds);
    // Leaves a running child to end on its own; it is reaped by a later
    // ReapDetached() call instead of being waited for here.
    void Detach();

    // Reaps detached children that have ended (never blocks).
    static void ReapDetached();

  private:
    void ReadOutput();
    void CloseOutput();

    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string output_;
};

}  // namespace platform::native
