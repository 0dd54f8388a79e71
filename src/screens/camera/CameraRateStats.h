#pragma once
// CameraRateStats counts, over one recording, what became of the camera's
// frames on the camera screen: the frames captured (new camera frames the
// screen took), scanned and recorded, against the playing time, and the
// longest screen frame. Its summary goes to the log when the recording
// closes, so that a run under a given number of cores can be judged.
#include <string>

class CameraRateStats {
  public:
    // Starts counting afresh.
    void Start();
    // One screen frame of `seconds` while recording: `playing` when the
    // picture played in it, `captured` and `recorded` when a new camera frame
    // came and was recorded; `scans` started since the frame before.
    void Step(double seconds, bool playing, bool captured, long scans, bool recorded);

    long captured() const { return captured_; }
    long scanned() const { return scanned_; }
    long recorded() const { return recorded_; }
    double seconds() const { return seconds_; }
    double longestFrame() const { return longest_; }
    // "camera frames over 10.00 s: 300 captured (30.0 a second), 300 scanned
    // (30.0), 300 recorded (30.0); longest frame 21.3 ms"
    std::string Summary() const;

  private:
    long captured_ = 0;
    long scanned_ = 0;
    long recorded_ = 0;
    double seconds_ = 0;
    double longest_ = 0;
};
