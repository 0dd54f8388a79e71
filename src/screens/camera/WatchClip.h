#pragma once
// WatchClip records the clips of watch mode: from kBeforeSeconds before a
// sighting to kAfterSeconds after it. It keeps the last seconds of the
// camera's frames JPEG-encoded in a ring of at most kRingFrames reused
// buffers (bounded memory whatever the camera's rate), so that at a sighting
// the frames from before it go into the clip as they are. The clip is a
// Motion-JPEG AVI written under a temporary name in the video folder (a
// RecordingFile, like every recording) and named when it closes whole,
// stating the rate its frames came at. A sighting while a clip is open makes
// it last until kAfterSeconds after the new one, but a clip ends after
// `maxSeconds` (so a face that keeps coming back makes a series of clips,
// each far below the format's 4 GiB).
//
// Times are seconds on a steady clock, in order (the screen's frame times).
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/TrackedRect.h"
#include "platform/video/mjpeg_avi.h"
#include "screens/camera/RecordingFile.h"

class WatchClip {
  public:
    static constexpr double kBeforeSeconds = 2;
    static constexpr double kAfterSeconds = 5;
    static constexpr int kRingFrames = 240;
    static constexpr int kJpegQuality = 85;
    static constexpr double kMaxClipSeconds = 300;

    // `keepSeconds`: how far back the ring reaches; a sighting is known some
    // time after the face appeared, so this is kBeforeSeconds and that delay.
    explicit WatchClip(double keepSeconds, double maxSeconds = kMaxClipSeconds);

    // One camera frame (8-bit RGBA) shown at `time`: written to the open
    // clip, else kept in the ring. A frame of another size than the ring's
    // empties the ring first (and is scaled to an open clip's size). False
    // with `error` set when the clip's file failed: the clip is then dropped,
    // nothing of it left.
    bool AddFrame(double time, const cv::Mat& rgba, std::string& error);

    // A sighting of `faces` that appeared at `appeared`: opens a clip at
    // `path` (a new name in the video folder, which exists) with the ring's
    // frames from kBeforeSeconds before it and the provenance `made`, or
    // makes the open clip last longer and adds `faces` to its provenance.
    // False with `error` set when the clip cannot be started.
    bool Sighting(double appeared, const std::string& path,
                  const tlx::FileBrowser::TLX_Provenance& made,
                  const std::vector<TrackedRect>& faces, std::string& error);

    bool open() const { return open_; }
    // The open clip's final name (the one given to Sighting()).
    const std::string& path() const { return path_; }
    // Whether the open clip has all its frames (its end time has passed, or
    // it is `maxSeconds` long); then Close() saves it.
    bool complete() const {
        return open_ && (lastTime_ >= end_ || lastTime_ - firstTime_ >= maxSeconds_);
    }
    // Closes the open clip with the frames it has and gives it its final name,
    // left in `path` (another when that one was taken meanwhile); false with
    // `error` set, nothing of it left. `frames` is how many it holds.
    bool Close(std::string& path, int& frames, std::string& error);
    // Drops the open clip (nothing of it left) and empties the ring.
    void Reset();

    // The time of the open clip's newest frame.
    double lastFrameTime() const { return lastTime_; }
    // Frames in the ring now.
    int ringFrames() const { return count_; }

  private:
    struct Slot {
        double time = 0;
        cv::Size size;
        std::vector<unsigned char> jpeg;
    };
    bool Write(const Slot& slot, std::string& error);
    void Drop();

    double keepSeconds_;
    double maxSeconds_;
    std::vector<Slot> ring_;
    int head_ = 0;   // the oldest frame
    int count_ = 0;  // frames held
    cv::Size ringSize_;
    cv::Mat bgr_;
    std::vector<int> params_;

    bool open_ = false;
    std::string path_;
    RecordingFile file_;
    platform::MjpegAviWriter writer_;
    cv::Size clipSize_;
    double end_ = 0;
    double firstTime_ = 0, lastTime_ = 0;
};
