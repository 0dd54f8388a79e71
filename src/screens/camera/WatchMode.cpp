/*
 * Turns the tracked faces of successive frames into sightings. Start clears the count and the
 * remembered ids; each Feed then drops the ids that left, times the others and reports those newly
 * due.
 */
#include "screens/camera/WatchMode.h"

#include <algorithm>

void WatchMode::Start() {
    on_ = true;
    sightings_ = 0;
    photoTaken_ = false;
    seen_.clear();
}

void WatchMode::Stop() {
    on_ = false;
    seen_.clear();
}

bool WatchMode::Feed(double time, const std::vector<TrackedRect>& faces, Sighting& sighting) {
    if (!on_)
        return false;
    // An id missing from this frame has left: the tracker gives a face that
    // comes back a new one.
    for (auto it = seen_.begin(); it != seen_.end();) {
        const bool present = std::any_of(faces.begin(), faces.end(),
                                         [&](const TrackedRect& f) { return f.id == it->first; });
        it = present ? std::next(it) : seen_.erase(it);
    }
    sighting = Sighting{};
    for (const TrackedRect& face : faces) {
        // try_emplace leaves a known id's entry alone, so `first` stays at its first frame: a face
        // first seen at 10.0 is due at 10.5.
        Seen& seen = seen_.try_emplace(face.id, Seen{time, false}).first->second;
        if (seen.counted || time - seen.first < kStaySeconds || face.numFramesNotDetected > 0)
            continue;
        seen.counted = true;
        // `appeared` starts at 0, which min could keep, so the first new face sets it outright.
        sighting.appeared =
            sighting.newIds.empty() ? seen.first : std::min(sighting.appeared, seen.first);
        sighting.newIds.push_back(face.id);
    }
    if (sighting.newIds.empty())
        return false;
    ++sightings_;
    sighting.confirmed = time;
    sighting.faces = faces;
    // Only a granted photo moves lastPhoto_: sightings at 0, 2 and 3 s give photo, none, photo.
    sighting.photo = !photoTaken_ || time - lastPhoto_ >= kPhotoGapSeconds;
    if (sighting.photo) {
        photoTaken_ = true;
        lastPhoto_ = time;
    }
    return true;
}
