#pragma once
// CameraWatch is the camera screen's watch mode at work: fed each scanned
// camera frame with its marks drawn, the faces tracked in it and its time, it
// finds the sightings (WatchMode), has a marked photo saved for each one the
// rate limit allows, appends the sighting to the day's watch log (WatchLog)
// and, with clips on, records each sighting from 2 s before to 5 s after
// (WatchClip) into the video folder under the recordings' names.
//
// What fails is reported to the user through `report` once per kind until it
// works again, so a full disk shows one box rather than one per sighting.
// Stop() (the button, leaving the screen, quitting) ends a clip in progress
// with the frames it has, saved whole like any recording; so does a gap of
// more than kClipGapSeconds between frames (the picture was paused), so that
// a clip plays at the pace it was filmed.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/DetectorSettings.h"
#include "detection/TrackedRect.h"
#include "screens/camera/WatchClip.h"
#include "screens/camera/WatchMode.h"

class CameraWatch {
  public:
    // Saves `frame` (RGBA, marked) as a photo of the photo folder: its full
    // path, or empty when it was not saved (the screen says why itself).
    using SavePhoto = std::function<std::string(const cv::Mat& frame)>;
    // Shows the user a failure's text.
    using Report = std::function<void(const std::string& text)>;

    // The wall-clock time now (the system clock unless a test sets another).
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr double kClipGapSeconds = 1;

    CameraWatch(SavePhoto savePhoto, Report report, Clock now = {});

    void Start();
    // Ends watch mode; a clip in progress is saved with the frames it has.
    void Stop();
    bool on() const { return watch_.on(); }
    // Clips on or off; off saves a clip in progress with what it has.
    void SetClips(bool on);
    bool clips() const { return clips_; }
    int sightings() const { return watch_.sightings(); }
    bool recordingClip() const { return clip_.open(); }
    // "Sightings: N", in the user's language.
    std::string CountText() const;

    // The detector whose faces are watched: its name and sensitivity go into
    // each sighting's line and clip. Until set, the options' live-frame settings.
    void SetDetector(const DetectorSettings& settings) { detector_ = settings; }

    // One scanned frame shown at `time` (seconds of app time) from `camera`
    // (a device or a file): `frame` with its marks, `faces` tracked in it.
    void Frame(double time, const cv::Mat& frame, const std::vector<TrackedRect>& faces,
               const std::string& camera);

  private:
    void LogSighting(const WatchMode::Sighting& sighting, double time, const cv::Mat& frame,
                     const std::string& camera);
    void CloseClip();
    // Reports `text` once while `failing` is set; the flag clears on success.
    void Fail(bool& failing, const std::string& text);

    SavePhoto savePhoto_;
    Report report_;
    Clock now_;
    WatchMode watch_;
    WatchClip clip_;
    bool clips_ = false;
    bool logFailing_ = false;
    bool clipFailing_ = false;
    DetectorSettings detector_ = DetectorSettingsFromOptions(false);
};
