#pragma once
// The knobs of RectangleTracker: how many positions it remembers, how long a
// face must be seen before it counts as shown, how long a lost face is kept,
// and how it predicts and matches rectangles.
struct TrackerParameters {
    int numLastPositionsToTrack = 4;
    int numStepsToWaitBeforeFirstShow = 6;
    int numStepsToTrackWithoutDetectingIfObjectHasNotBeenShown = 3;
    int numStepsToShowWithoutDetecting = 3;
    int maxTrackLifetime = 5;
    float coeffObjectSpeedUsingInPrediction = 0.8f;
    float coeffRectangleOverlap = 0.7f;
};
