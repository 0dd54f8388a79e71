#pragma once
// RecordingRate is the frame rate a recording really got: the frames written
// against the playing time from its first frame to its last, paused time left
// out. A recording states a rate in its header when it opens (the rate the
// camera states); when the frames came slower or faster than that (a camera
// slowed by dim light, a screen slower than its camera), the measured rate is
// the one that plays the file at the speed it was filmed.
class RecordingRate {
  public:
    // Measurements spanning less than this are too short to judge.
    static constexpr double kMinSeconds = 0.5;
    // A stated rate within this fraction of the measured one stands.
    static constexpr double kTolerance = 0.05;

    // Starts measuring a recording whose header states `statedFps`.
    void Start(double statedFps);
    // One screen frame of `seconds` while recording: `playing` when the
    // picture played in it, `wrote` when a frame was written in it.
    void Step(double seconds, bool playing, bool wrote);

    int frames() const { return frames_; }
    // Playing seconds since Start: the length recorded so far.
    double seconds() const { return clock_; }
    double statedFps() const { return statedFps_; }
    // Frames per second between the first and the last frame; 0 when they
    // span less than kMinSeconds.
    double Measured() const;
    // The rate the file must state to play at the speed it was filmed: the
    // measured rate when the stated one is off by more than kTolerance, else
    // 0 (the header stands).
    double Correction() const;

  private:
    double statedFps_ = 0;
    double clock_ = 0;  // playing seconds since Start
    double first_ = 0;  // clock_ at the first and the last frame written
    double last_ = 0;
    int frames_ = 0;
};
