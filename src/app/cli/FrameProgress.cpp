/*
 * Shows progress on standard error as one line redrawn in place: Update repaints it at intervals
 * on a terminal, and Finish prints the last state once, also into a file or pipe.
 */
#include "app/cli/FrameProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace cli {

FrameProgress::FrameProgress(std::string name, long total, bool enabled)
    : name_(std::move(name)), total_(total), enabled_(enabled), tty_(::isatty(STDERR_FILENO) == 1) {}

void FrameProgress::Update(long done) {
    if (!enabled_ || !tty_)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    Draw(done, '\r');
}

void FrameProgress::Finish(long done) {
    if (enabled_)
        Draw(done, tty_ ? '\r' : '\0');
    if (enabled_)
        std::fputc('\n', stderr);
}

void FrameProgress::Draw(long done, char lead) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double fps = seconds > 0 ? done / seconds : 0.0;
    // A total that proves too low grows with done: 120 frames of an announced 100 give 120/120, so
    // the bar never passes its width.
    long total = total_ > 0 ? std::max(total_, done) : 0;
    const int width = 30;
    // At 50 of 200 frames, 30 * 50 / 200 rounds down to 7 filled cells.
    int filled = total > 0 ? static_cast<int>(width * done / total) : 0;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(width, total > 0 ? '.' : '?');
    if (lead)
        std::fputc(lead, stderr);
    std::fprintf(stderr, "%s [%s] %ld/%s frames, %.1f fps", name_.c_str(), bar.c_str(), done,
                 total > 0 ? std::to_string(total).c_str() : "?", fps);
    std::fflush(stderr);
}

}  // namespace cli
