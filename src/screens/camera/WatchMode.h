#pragma once
// WatchMode is the camera keeping watch on its own: fed the faces the tracker
// follows in each scanned frame and the frame's time, it tells when a new
// face has appeared. A face counts once its tracker id has stayed
// kStaySeconds and the detector found it in that frame (a lone false find,
// which the tracker keeps a few frames after, never counts); a face that leaves and comes back gets
// a new id from the tracker and counts again. Each such moment is a sighting; faces confirmed in
// the same frame make one sighting. A sighting may take a photo, but at most one every
// kPhotoGapSeconds: a sighting in between has none.
//
// Times are seconds on any steady clock, in order; the caller turns them
// into wall-clock times for the log.
#include <map>
#include <vector>

#include "detection/TrackedRect.h"

class WatchMode {
  public:
    static constexpr double kStaySeconds = 0.5;
    static constexpr double kPhotoGapSeconds = 3;

    struct Sighting {
        double appeared = 0;   // when the earliest of its new faces was first seen
        double confirmed = 0;  // the frame that made it a sighting
        bool photo = false;    // a photo is due (the rate limit allows one)
        std::vector<int> newIds;
        std::vector<TrackedRect> faces;  // every face in that frame
    };

    // Starts keeping watch, the count at 0; faces in view count as they stay.
    void Start();
    void Stop();
    bool on() const { return on_; }
    // Sightings since Start().
    int sightings() const { return sightings_; }

    // The faces tracked in the frame shown at `time`: the sighting this
    // frame completes, if any (none while off).
    bool Feed(double time, const std::vector<TrackedRect>& faces, Sighting& sighting);

  private:
    struct Seen {
        double first = 0;
        bool counted = false;
    };
    bool on_ = false;
    int sightings_ = 0;
    bool photoTaken_ = false;
    double lastPhoto_ = 0;
    std::map<int, Seen> seen_;  // the ids in the last frame
};
