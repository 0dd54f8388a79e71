#pragma once
// RectangleTracker follows face rectangles over the frames of one stream. Each
// frame's detections are matched to the followed objects by overlap with a
// predicted position; unmatched detections start new objects, objects that go
// unmatched for too long are marked DELETED and dropped on the next update.
// The rectangles it hands out can be smoothed over the last sizes, so the
// drawn faces do not jitter. Each tracker numbers its objects from 0 in the
// order they appear, so a stream's ids do not depend on what other trackers
// of the process (other inputs, other threads) did.
#include <deque>
#include <vector>

#include "detection/TrackedRect.h"
#include "detection/TrackerParameters.h"

class RectangleTracker {
  public:
    struct TrackedObject {
        std::deque<cv::Rect> lastPositions;  // newest last
        int numDetectedFrames = 1;
        int numFramesNotDetected = 0;
        int id = 0;
        TrackedState state = TrackedState::NEW;
    };

    explicit RectangleTracker(TrackerParameters params = TrackerParameters());

    // Takes this frame's detections. Requires a list (nullptr is an argument error).
    void UpdateTrackedObjects(const std::vector<cv::Rect>* detections);
    void UpdateTrackedObjects(const std::vector<cv::Rect>& detections) {
        UpdateTrackedObjects(&detections);
    }

    // Clears `result` and adds one entry per followed object, in list order and
    // whatever its state; with `smoothing` the rectangle is the smoothed one,
    // else the newest position.
    void GetObjects(std::vector<TrackedRect>& result, bool smoothing) const;

    // Forgets every followed object; the ids go on from where they were.
    void Reset();

    // How many ids this tracker has given out (ids run from 0 to idsGiven() - 1).
    int idsGiven() const { return nextId_; }

    const std::vector<TrackedObject>& objects() const { return trackedObjects_; }
    const TrackerParameters& parameters() const { return params_; }

    // Whether two rectangles overlap for matching: each shrunk about its centre
    // to coeffRectangleOverlap of its size, they meet, and their plain
    // intersection is not empty.
    bool IsOverlapping(const cv::Rect& a, const cv::Rect& b) const;
    // The newest position, moved on by the object's speed when it has two or more.
    cv::Rect PredictPosition(const TrackedObject& object) const;
    cv::Rect SmoothedRect(const TrackedObject& object) const;

  private:
    TrackerParameters params_;
    std::vector<float> weightsPositionsSmoothing_{1.0f};
    std::vector<float> weightsSizesSmoothing_{0.5f, 0.3f, 0.2f};
    std::vector<TrackedObject> trackedObjects_;
    int nextId_ = 0;
    // Per-update scratch lists, kept to avoid allocating on every frame.
    std::vector<cv::Rect> predictions_;
    std::vector<int> correspondence_;
};
