#pragma once
// ScanProgress is the one progress line of a whole `umbrascan scan` run on
// standard error: files done of all, frames per second over the run, and the
// time left, estimated from the share of the work done (a file whose frame
// count is known counts by its frames done, one whose count is unknown only
// once it ends). The line is redrawn in place at most ten times a second and
// only on a terminal; with -q, or when standard error is a file or a pipe,
// nothing is drawn. Any thread may report on any input: inputs scanned side
// by side each hold their own slot.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace cli {

class ScanProgress {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kRedrawEvery = std::chrono::milliseconds(100);

    // A line for `files` inputs on `fd`, drawn only when `enabled`.
    ScanProgress(size_t files, bool enabled, int fd);
    // Whether a run's line is drawn: not `quiet` and standard error a terminal.
    static bool Wanted(bool quiet);

    // An input starts; returns its slot.
    size_t Begin();
    // `frames` frames of the input in `slot` are scanned so far, of an
    // estimated `estimate` (0 when unknown).
    void Update(size_t slot, long frames, long estimate);
    // The input in `slot` is done (scanned or failed).
    void End(size_t slot);
    // Takes the line off the terminal, so that a line of text can be written;
    // the next update draws it again.
    void Clear();
    // The run is over: the line goes.
    void Finish() { Clear(); }

    // The line as drawn: "3/10 files, 245.0 fps, 00:01:12 left".
    std::string Line(Clock::time_point now) const;

  private:
    struct Slot {
        long estimate = 0;
        long frames = 0;
        bool done = false;
    };
    std::string LineLocked(Clock::time_point now) const;
    void DrawLocked(Clock::time_point now);
    void WriteLocked(const std::string& text);

    const size_t files_;
    const bool enabled_;
    const int fd_;
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    size_t filesDone_ = 0;
    long framesDone_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
    bool drawn_ = false;  // the line is on the terminal
};

// An input's slot on a run's progress line, given back when it goes.
class ProgressSlot {
  public:
    explicit ProgressSlot(ScanProgress& progress) : progress_(progress), slot_(progress.Begin()) {}
    ~ProgressSlot() { progress_.End(slot_); }
    ProgressSlot(const ProgressSlot&) = delete;
    ProgressSlot& operator=(const ProgressSlot&) = delete;
    void Update(long frames, long estimate) { progress_.Update(slot_, frames, estimate); }

  private:
    ScanProgress& progress_;
    size_t slot_;
};

}  // namespace cli
