#pragma once
// FaceMoments are a video's stretches of time with faces, as the video
// screens show them on their progress bar and jump between them. When a
// video opens, a scan in the background decodes the file a second time with
// a decoder of its own and scans every frame with a detector of its own (the
// screen's detector settings: MakeFaceDetector and ScanFrame, which share no
// state with the screen's detector), counting the faces drawn as the scanner
// counts them, and turns the counts into stretches with
// FaceStretchBuilder as they come, so the marks grow while the video plays.
//
// The scan gives way to playback: its detector's work runs as background
// work on the compute pool (lowest priority, fewer workers, never inside the
// screen's own waits), and whenever the screen reports that its frames fell
// behind the video's rate the scan pauses, longer each time it happens again,
// until the video is paused.
//
// A whole scan is cached per file and detector in the cache folder
// ("moments-HASH.txt", written whole): the file's path, size and
// modification time, the detector and its sensitivity, the rate and the
// stretches. A later opening with the same key shows the marks at once and
// runs no scan; a cache file that is damaged or that names another key is
// ignored, and the scan writes it anew.
//
// Main thread only, but for the scan's own thread; destroying a FaceMoments
// (leaving the screen, opening another video) stops its scan and joins it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "detection/DetectorSettings.h"
#include "detection/FaceStretches.h"

class UB_FaceDetector;
namespace platform::ui {
class Slider;
class Widget;
}  // namespace platform::ui

// What a cached scan is valid for.
struct FaceMomentsKey {
    std::string path;  // absolute
    std::uintmax_t size = 0;
    long long modifiedNs = 0;  // the file's modification time, ns since the epoch
    int detector = 0;          // DetectorType
    double sensitivity = 0;    // the detector's threshold adjustment

    // The key of `path` now, for `detector` at `sensitivity`; none when the
    // file cannot be looked at.
    static std::optional<FaceMomentsKey> Of(const std::filesystem::path& path, int detector,
                                            double sensitivity);
    bool operator==(const FaceMomentsKey& other) const;
};

// A whole scan's result.
struct FaceMomentsRecord {
    double framesPerSecond = 0;
    long frames = 0;  // frames scanned
    std::vector<FaceStretch> stretches;
};

// The cache file of `key` in platform::CacheDir().
std::filesystem::path FaceMomentsCachePath(const FaceMomentsKey& key);
// The record cached for `key`; none when there is no file, or it is damaged,
// or it was written for another key.
std::optional<FaceMomentsRecord> LoadFaceMoments(const FaceMomentsKey& key);
// Writes the record whole (replacing an older one); false, logged, on failure.
bool SaveFaceMoments(const FaceMomentsKey& key, const FaceMomentsRecord& record);

// The stretch start to jump to from `shownFrame`: the first one after it
// (next) or the last one before it (previous); none when there is none.
// `graceFrames` makes the previous one skip a stretch that started less than
// that many frames before, so a player going on through a stretch still
// reaches the one before it.
std::optional<long> NextStretchStart(const std::vector<FaceStretch>& stretches, long shownFrame);
std::optional<long> PreviousStretchStart(const std::vector<FaceStretch>& stretches, long shownFrame,
                                         long graceFrames = 0);

// Tells from the frames a screen shows whether playback fell behind the
// video's rate: a frame shown more than one frame after the previous one
// while playing forward at up to 60 frames a second (a frame was dropped),
// or a screen step that took longer than two frames of the video.
class PlaybackGauge {
  public:
    using Clock = std::chrono::steady_clock;
    // One screen step: the frame on screen (-1 for none), whether the video
    // plays, its rate in frames a second at the chosen speed, and the time.
    // True when this step shows playback behind.
    bool Step(int64_t shownFrame, bool playing, double framesPerSecond, Clock::time_point now);

  private:
    int64_t lastFrame_ = -1;
    bool lastPlaying_ = false;
    Clock::time_point lastTime_{};
};

class FaceMoments {
  public:
    using Clock = std::chrono::steady_clock;

    // Looks up the cache for the video `path` with the screen's detector
    // `settings` and, without a cached record, starts the background scan of
    // frames of `rows` x `cols` with a detector of its own set up with them.
    FaceMoments(const std::string& path, int rows, int cols, const DetectorSettings& settings);
    // Stops the scan and waits for its thread.
    ~FaceMoments();
    FaceMoments(const FaceMoments&) = delete;
    FaceMoments& operator=(const FaceMoments&) = delete;

    // The stretches found so far (all of them once done()).
    std::vector<FaceStretch> Stretches() const;
    double framesPerSecond() const;
    // Whether the marks are complete: a cache hit, or the scan went through the file.
    bool done() const;
    // Waits, at most `limit` by the steady clock, until done(); false when
    // it is not (a scan that cannot finish: no scan ran, or it failed).
    bool WaitUntilDone(Clock::duration limit);
    // Whether a scan was started (false on a cache hit).
    bool scanned() const { return scanned_; }
    // Frames the scan went through so far.
    long framesScanned() const;

    // The screen's step: feeds the gauge and pauses the scan when playback
    // fell behind (see PlaybackGauge::Step); while the video does not play,
    // the scan goes on at once.
    void Step(int64_t shownFrame, bool playing, double framesPerSecond,
              Clock::time_point now = Clock::now());
    // Whether the scan is paused for playback now.
    bool paused(Clock::time_point now = Clock::now()) const;

    // How long the scan pauses after playback fell behind for the n-th time
    // in a row (n from 1): 0.5 s, doubling up to 8 s.
    static Clock::duration PauseAfter(int times);

  private:
    void Scan(std::unique_ptr<UB_FaceDetector> detector, int rows, int cols);

    FaceMomentsKey key_;
    bool haveKey_ = false;
    std::string path_;
    bool scanned_ = false;
    PlaybackGauge gauge_;
    int behindTimes_ = 0;
    Clock::time_point lastBehind_{};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<FaceStretch> stretches_;
    double fps_ = 0;
    long framesScanned_ = 0;
    bool done_ = false;
    Clock::time_point pausedUntil_{};
    bool stop_ = false;
    std::thread thread_;
};

// Puts the stretches found so far on `bar` as marks over its frame indices
// (a stretch from its first frame to the end of its last), and shows the
// jump buttons once there is a stretch to jump to (none of them may be
// there). True when a button was shown or hidden.
bool ShowMoments(const FaceMoments* moments, platform::ui::Slider* bar,
                 platform::ui::Widget* previous, platform::ui::Widget* next);

// The frame a jump goes to from `shownFrame`: the next stretch's start, or
// the previous one's; while `playing`, a stretch that started less than a
// second ago counts as the one to jump back from.
std::optional<long> MomentToJumpTo(const FaceMoments& moments, int64_t shownFrame, bool next,
                                   bool playing);
