/*
 * Follows rectangles from frame to frame. An update predicts where each followed object should be,
 * lets the objects choose among the detections in list order, stores the chosen positions, starts
 * objects for the detections left free, then ages the states and drops what an earlier update had
 * marked DELETED. The steps share two lists: predictions_ runs parallel to the object list and
 * correspondence_ holds indexes into it, so objects must not be removed or reordered before the
 * matches are stored. GetObjects reads the outcome and works out smoothing on demand from the
 * stored positions.
 */
#include "detection/RectangleTracker.h"

#include <cmath>
#include <stdexcept>

namespace {

// correspondence_ holds one number per detection: the index of its object, or one of these two
// marks. Both must stay negative, because `owner >= 0` is the test for a match.
constexpr int kFree = -2;   // not yet matched to anything
constexpr int kTaken = -1;  // overlapped a followed object, not chosen: dropped

// lround rounds halves away from zero (2.5 gives 3, -2.5 gives -3); a plain cast would cut towards
// zero and pull leftward and upward moves short.
int RoundToPixel(float value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

const char* TrackedStateName(TrackedState state) {
    switch (state) {
        case TrackedState::NEW:
            return "NEW";
        case TrackedState::PENDING:
            return "PENDING";
        case TrackedState::NEW_DISPLAYED:
            return "NEW_DISPLAYED";
        case TrackedState::DISPLAYED:
            return "DISPLAYED";
        case TrackedState::NEW_HIDED:
            return "NEW_HIDED";
        case TrackedState::HIDED:
            return "HIDED";
        case TrackedState::DELETED:
            return "DELETED";
    }
    // Reached when an int outside the enumerators was cast to TrackedState.
    return "UNKNOWN";
}

RectangleTracker::RectangleTracker(TrackerParameters params) : params_(params) {}

cv::Rect RectangleTracker::PredictPosition(const TrackedObject& object) const {
    cv::Rect newest = object.lastPositions.back();
    if (object.lastPositions.size() < 2) {
        return newest;
    }
    // Speed is the move of the centre between the last two stored positions, so a change of size
    // about a fixed centre counts as no move. With the factor 0.8, a centre that went from 100 to
    // 110 is predicted 8 pixels further on; the size stays the newest one.
    const cv::Rect& before = object.lastPositions[object.lastPositions.size() - 2];
    float dx = (newest.x + newest.width * 0.5f) - (before.x + before.width * 0.5f);
    float dy = (newest.y + newest.height * 0.5f) - (before.y + before.height * 0.5f);
    newest.x += RoundToPixel(dx * params_.coeffObjectSpeedUsingInPrediction);
    newest.y += RoundToPixel(dy * params_.coeffObjectSpeedUsingInPrediction);
    return newest;
}

bool RectangleTracker::IsOverlapping(const cv::Rect& a, const cv::Rect& b) const {
    // Half of the factor, because centre distance is compared with half the summed sizes. At 0.7,
    // two boxes 100 wide meet when their centres are less than 200 x 0.35 = 70 apart.
    const float half = params_.coeffRectangleOverlap * 0.5f;
    float acx = a.x + a.width * 0.5f, acy = a.y + a.height * 0.5f;
    float bcx = b.x + b.width * 0.5f, bcy = b.y + b.height * 0.5f;
    bool shrunkMeet = std::abs(acx - bcx) < (a.width + b.width) * half &&
                      std::abs(acy - bcy) < (a.height + b.height) * half;
    // The intersection test still matters for a box of zero width or height, and for a factor
    // above 1, where boxes that do not touch could pass the first test.
    return shrunkMeet && (a & b).area() > 0;
}

void RectangleTracker::UpdateTrackedObjects(const std::vector<cv::Rect>* detections) {
    if (detections == nullptr) {
        throw std::invalid_argument("detections");
    }
    const std::vector<cv::Rect>& found = *detections;

    predictions_.clear();
    for (const TrackedObject& object : trackedObjects_) {
        predictions_.push_back(PredictPosition(object));
    }
    // Counts updates since the object appeared, missed ones included. It runs before new objects
    // are added, so those keep their starting value of 1.
    for (TrackedObject& object : trackedObjects_) {
        object.numDetectedFrames++;
    }

    // Matching is greedy: an earlier object takes its detections first, and later ones see only
    // what is still free. Among the free detections that overlap its prediction, an object keeps
    // the one with the largest intersection; the others stay kTaken and are dropped.
    correspondence_.assign(found.size(), kFree);
    for (size_t i = 0; i < trackedObjects_.size(); ++i) {
        const cv::Rect& predicted = predictions_[i];
        int best = -1;
        int bestArea = -1;
        for (size_t j = 0; j < found.size(); ++j) {
            if (correspondence_[j] != kFree || !IsOverlapping(predicted, found[j]))
                continue;
            correspondence_[j] = kTaken;
            int area = (predicted & found[j]).area();
            if (area > bestArea) {
                best = static_cast<int>(j);
                bestArea = area;
            }
        }
        if (best < 0) {
            trackedObjects_[i].numFramesNotDetected++;
            continue;
        }
        correspondence_[best] = static_cast<int>(i);
        // Duplicates of the chosen face must not start objects of their own.
        for (size_t j = 0; j < found.size(); ++j) {
            if (correspondence_[j] == kFree && IsOverlapping(found[j], found[best])) {
                correspondence_[j] = kTaken;
            }
        }
    }

    for (size_t j = 0; j < found.size(); ++j) {
        int owner = correspondence_[j];
        if (owner >= 0) {
            TrackedObject& object = trackedObjects_[owner];
            object.lastPositions.push_back(found[j]);
            // numLastPositionsToTrack must be at least 1. At 0 this loop would empty the list, and
            // the next prediction reads its last element.
            while (static_cast<int>(object.lastPositions.size()) >
                   params_.numLastPositionsToTrack) {
                object.lastPositions.pop_front();
            }
            object.numFramesNotDetected = 0;
            // A match sets DISPLAYED only as a starting point; the ageing below may turn it into
            // PENDING or NEW_DISPLAYED in the same update. DELETED is kept, so the object still
            // goes.
            if (object.state != TrackedState::DELETED)
                object.state = TrackedState::DISPLAYED;
        } else if (owner == kFree) {
            TrackedObject object;
            object.lastPositions.push_back(found[j]);
            object.id = nextId_++;
            trackedObjects_.push_back(std::move(object));
        }
    }

    // Ageing: objects marked DELETED by an earlier update go now; the others
    // move through their display states.
    size_t kept = 0;
    for (size_t i = 0; i < trackedObjects_.size(); ++i) {
        TrackedObject& object = trackedObjects_[i];
        if (object.state == TrackedState::DELETED)
            continue;
        // With the default values, a shown object becomes NEW_HIDED at 3 misses in a row, HIDED at
        // 4 and 5, and DELETED at 6. One no older than 6 updates is already DELETED at its 4th
        // miss.
        if (object.numFramesNotDetected > params_.maxTrackLifetime) {
            object.state = TrackedState::DELETED;
        } else if (object.numDetectedFrames <= params_.numStepsToWaitBeforeFirstShow &&
                   object.numFramesNotDetected >
                       params_.numStepsToTrackWithoutDetectingIfObjectHasNotBeenShown) {
            object.state = TrackedState::DELETED;
        } else if (object.state >= TrackedState::DISPLAYED) {
            if (object.numDetectedFrames < params_.numStepsToWaitBeforeFirstShow) {
                object.state = TrackedState::PENDING;
            } else if (object.numDetectedFrames == params_.numStepsToWaitBeforeFirstShow) {
                object.state = TrackedState::NEW_DISPLAYED;
            } else if (object.numFramesNotDetected == params_.numStepsToShowWithoutDetecting) {
                object.state = TrackedState::NEW_HIDED;
            } else if (object.numFramesNotDetected > params_.numStepsToShowWithoutDetecting) {
                object.state = TrackedState::HIDED;
            }
        }
        // Survivors move down over the gaps, which keeps their order; the test avoids moving an
        // object onto itself.
        if (kept != i)
            trackedObjects_[kept] = std::move(object);
        ++kept;
    }
    trackedObjects_.resize(kept);
}

cv::Rect RectangleTracker::SmoothedRect(const TrackedObject& object) const {
    const auto& positions = object.lastPositions;
    const size_t count = positions.size();
    float width = 0, height = 0, weightSum = 0;
    // Weights run from the newest position back, and dividing by the weights used makes short
    // histories work: widths 110 (newest) and 100 give (55 + 30) / 0.8 = 106.25, so 106. At least
    // one position is needed, or the sum is zero.
    for (size_t k = 0; k < weightsSizesSmoothing_.size() && k < count; ++k) {
        const cv::Rect& r = positions[count - 1 - k];
        float weight = weightsSizesSmoothing_[k];
        width += weight * r.width;
        height += weight * r.height;
        weightSum += weight;
    }
    width /= weightSum;
    height /= weightSum;

    float cx = 0, cy = 0, centreWeightSum = 0;
    for (size_t k = 0; k < weightsPositionsSmoothing_.size() && k < count; ++k) {
        const cv::Rect& r = positions[count - 1 - k];
        float weight = weightsPositionsSmoothing_[k];
        cx += weight * (r.x + r.width * 0.5f);
        cy += weight * (r.y + r.height * 0.5f);
        centreWeightSum += weight;
    }
    cx /= centreWeightSum;
    cy /= centreWeightSum;
    return cv::Rect(RoundToPixel(cx - width * 0.5f), RoundToPixel(cy - height * 0.5f),
                    RoundToPixel(width), RoundToPixel(height));
}

void RectangleTracker::GetObjects(std::vector<TrackedRect>& result, bool smoothing) const {
    result.clear();
    for (const TrackedObject& object : trackedObjects_) {
        // An object missed in this frame has no new position, so its entry repeats where it was
        // last found, not where it was predicted.
        cv::Rect rect = smoothing ? SmoothedRect(object) : object.lastPositions.back();
        result.emplace_back(rect, object.numDetectedFrames, object.numFramesNotDetected, object.id,
                            object.state);
    }
}

void RectangleTracker::Reset() {
    trackedObjects_.clear();
}
