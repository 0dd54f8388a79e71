#pragma once
// FaceStretches turns a video's per-frame face counts into the stretches of
// time in which faces were seen: runs of frames with at least one drawn face,
// with gaps shorter than one second merged into the stretch around them. The
// scanner's summary, the video player's face marks and the HTML report all
// count stretches this way, so that they agree for the same file.
//
// Frames are fed in increasing order; a frame never fed counts as a frame
// without a face.
#include <optional>
#include <string>
#include <vector>

struct FaceStretch {
    long firstFrame = 0;  // the first frame with a face
    long lastFrame = 0;   // the last frame with a face (inclusive)
    int mostFaces = 0;    // the largest number of faces in one frame of it
};

class FaceStretchBuilder {
  public:
    // `framesPerSecond` sets how many frames one second of gap is; values
    // below 1 are taken as 1.
    explicit FaceStretchBuilder(double framesPerSecond);

    // Records that `frame` shows `faces` faces. Throws std::invalid_argument
    // when `frame` is not after the previous one fed.
    void Add(long frame, int faces);

    // The stretches closed so far and the open one, in frame order.
    std::vector<FaceStretch> Stretches() const;

    double framesPerSecond() const { return fps_; }

  private:
    double fps_;
    long lastFed_ = -1;
    std::vector<FaceStretch> closed_;
    std::optional<FaceStretch> open_;
};

// The time at the start of `frame`, in seconds.
double FrameSeconds(long frame, double framesPerSecond);
// A stretch's time span: from the start of its first frame to the end of its
// last one.
double StretchStartSeconds(const FaceStretch& stretch, double framesPerSecond);
double StretchEndSeconds(const FaceStretch& stretch, double framesPerSecond);

// "HH:MM:SS.t" (tenths, rounded down), e.g. "00:12:03.4"; negative times as 0.
std::string FormatVideoTime(double seconds);
