/*
 * Counts frames and files for a run and draws them as one terminal line that overwrites itself.
 * Begin, Update and End change the counts under the mutex and then try a draw, which is dropped
 * when it comes too soon after the last. The functions ending in Locked expect the mutex to be
 * held already and must not take it again, as it is not recursive.
 */
#include "app/cli/ScanProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace cli {

ScanProgress::ScanProgress(size_t files, bool enabled, int fd)
    : files_(files), enabled_(enabled), fd_(fd) {}

bool ScanProgress::Wanted(bool quiet) {
    return !quiet && ::isatty(STDERR_FILENO) == 1;
}

size_t ScanProgress::Begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.push_back({});
    DrawLocked(Clock::now());
    return slots_.size() - 1;
}

void ScanProgress::Update(size_t slot, long frames, long estimate) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot >= slots_.size() || slots_[slot].done)
        return;
    // `frames` is the slot's running total, so only the growth is added: reports of 30 and then 50
    // add 30 and 20. A lower total adds nothing.
    framesDone_ += std::max(0L, frames - slots_[slot].frames);
    slots_[slot].frames = frames;
    slots_[slot].estimate = std::max(0L, estimate);
    DrawLocked(Clock::now());
}

void ScanProgress::End(size_t slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second End for a slot is ignored, so a file is counted as done once.
    if (slot >= slots_.size() || slots_[slot].done)
        return;
    slots_[slot].done = true;
    ++filesDone_;
    DrawLocked(Clock::now());
}

void ScanProgress::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (drawn_)
        WriteLocked("\r\033[K");
    drawn_ = false;
}

std::string ScanProgress::Line(Clock::time_point now) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return LineLocked(now);
}

std::string ScanProgress::LineLocked(Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    double share = 0;  // of all the work, from 0 to 1
    for (const Slot& slot : slots_) {
        if (slot.done)
            share += 1;
        else if (slot.estimate > 0)
            share += std::min(1.0, static_cast<double>(slot.frames) / slot.estimate);
    }
    // Inputs not begun yet weigh in as zero. With 4 files, one done and one at 50 of 100 frames,
    // the share is 1.5 / 4 = 0.375; after 30 seconds that leaves 30 * 0.625 / 0.375 = 50 seconds.
    share = files_ > 0 ? share / static_cast<double>(files_) : 1.0;
    char text[96];
    std::snprintf(text, sizeof text, "%zu/%zu files, %.1f fps, ", filesDone_, files_,
                  seconds > 0 ? framesDone_ / seconds : 0.0);
    std::string line = text;
    if (share <= 0 || seconds <= 0) {
        line += "--:--:-- left";
    } else {
        const long left = std::lround(seconds * (1 - share) / share);
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld left", left / 3600, left / 60 % 60,
                      left % 60);
        line += text;
    }
    return line;
}

void ScanProgress::DrawLocked(Clock::time_point now) {
    // The first draw comes at once, each later one a tenth of a second after the last.
    if (!enabled_ || (lastDraw_ != Clock::time_point{} && now - lastDraw_ < kRedrawEvery))
        return;
    lastDraw_ = now;
    drawn_ = true;
    // The return goes back to the line's start, and the closing code erases what a longer earlier
    // line left behind.
    WriteLocked("\r" + LineLocked(now) + "\033[K");
}

void ScanProgress::WriteLocked(const std::string& text) {
    for (size_t written = 0; written < text.size();) {
        // write() may take only part of the text, so the rest is sent in further rounds.
        const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // a terminal that went away: the scan goes on without its line
        written += static_cast<size_t>(n);
    }
}

}  // namespace cli
