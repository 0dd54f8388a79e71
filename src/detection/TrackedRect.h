#pragma once
// The tracker's view of one followed face: its rectangle together with how
// long it has been followed, how many frames in a row it was missed, its id
// and its display state.
#include <opencv2/core.hpp>

enum class TrackedState : int {
    NEW = 0,
    PENDING = 1,
    NEW_DISPLAYED = 2,
    DISPLAYED = 3,
    NEW_HIDED = 4,
    HIDED = 5,
    DELETED = 6,
};

const char* TrackedStateName(TrackedState state);

struct TrackedRect : cv::Rect {
    int numDetectedFrames = 0;
    int numFramesNotDetected = 0;
    int id = 0;
    TrackedState state = TrackedState::NEW;

    TrackedRect() = default;
    TrackedRect(const cv::Rect& rect, int numDetected, int numNotDetected, int objectId,
                TrackedState objectState)
        : cv::Rect(rect),
          numDetectedFrames(numDetected),
          numFramesNotDetected(numNotDetected),
          id(objectId),
          state(objectState) {}
};
