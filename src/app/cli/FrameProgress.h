#pragma once
// The progress line of one video's scan on standard error: a bar, the frames
// done of the frames expected and the rate, redrawn in place at most ten
// times a second while standard error is a terminal, and once at the end.
#include <chrono>
#include <string>

namespace cli {

class FrameProgress {
  public:
    // `total` frames expected (0 when unknown); nothing is drawn unless `enabled`.
    FrameProgress(std::string name, long total, bool enabled);

    void Update(long done);
    void Finish(long done);

  private:
    void Draw(long done, char lead);

    std::string name_;
    long total_;
    bool enabled_;
    bool tty_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace cli
