#include "detection/RectangleTracker.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Rects = std::vector<cv::Rect>;

std::vector<TrackedRect> Update(RectangleTracker& tracker, const Rects& detections) {
    tracker.UpdateTrackedObjects(detections);
    std::vector<TrackedRect> objects;
    tracker.GetObjects(objects, true);
    return objects;
}

}  // namespace

TEST(RectangleTracker, FaceLifeCycleFromFirstSightToRemoval) {
    RectangleTracker tracker;
    const cv::Rect face(100, 100, 80, 80);
    // Seen for ten frames: NEW, four PENDING, NEW_DISPLAYED on the sixth, then DISPLAYED.
    const TrackedState seen[] = {TrackedState::NEW,       TrackedState::PENDING,
                                 TrackedState::PENDING,   TrackedState::PENDING,
                                 TrackedState::PENDING,   TrackedState::NEW_DISPLAYED,
                                 TrackedState::DISPLAYED, TrackedState::DISPLAYED,
                                 TrackedState::DISPLAYED, TrackedState::DISPLAYED};
    int id = -1;
    for (size_t frame = 0; frame < std::size(seen); ++frame) {
        auto objects = Update(tracker, {face});
        ASSERT_EQ(objects.size(), 1u) << frame;
        EXPECT_EQ(objects[0].state, seen[frame]) << "frame " << frame;
        EXPECT_EQ(objects[0].numDetectedFrames, static_cast<int>(frame) + 1);
        if (frame == 0)
            id = objects[0].id;
        EXPECT_EQ(objects[0].id, id);
    }
    // Then missed: kept and still handed out up to the sixth missed frame, which marks it DELETED.
    const TrackedState missed[] = {TrackedState::DISPLAYED, TrackedState::DISPLAYED,
                                   TrackedState::NEW_HIDED, TrackedState::HIDED,
                                   TrackedState::HIDED,     TrackedState::DELETED};
    for (size_t frame = 0; frame < std::size(missed); ++frame) {
        auto objects = Update(tracker, {});
        ASSERT_EQ(objects.size(), 1u) << frame;
        EXPECT_EQ(objects[0].state, missed[frame]) << "missed frame " << frame + 1;
        EXPECT_EQ(objects[0].numFramesNotDetected, static_cast<int>(frame) + 1);
        EXPECT_EQ(static_cast<cv::Rect>(objects[0]), face);
    }
    EXPECT_TRUE(Update(tracker, {}).empty());
}

TEST(RectangleTracker, YoungFaceIsDroppedAfterItsFourthMiss) {
    RectangleTracker tracker;
    Update(tracker, {{50, 50, 60, 60}});
    Update(tracker, {{50, 50, 60, 60}});
    for (int missed = 1; missed <= 3; ++missed) {
        auto objects = Update(tracker, {});
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].state, TrackedState::PENDING);
    }
    auto objects = Update(tracker, {});
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].state, TrackedState::DELETED);
    EXPECT_TRUE(Update(tracker, {}).empty());
}

TEST(RectangleTracker, OverlappingDetectionsOfOneFaceFeedOneObject) {
    RectangleTracker tracker;
    Update(tracker, {{100, 100, 80, 80}});
    // Two detections of the same face: the one with the larger overlap goes to
    // the object, the other is dropped instead of starting a second object.
    auto objects = Update(tracker, {{110, 104, 80, 80}, {102, 101, 80, 80}});
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(tracker.objects()[0].lastPositions.back(), cv::Rect(102, 101, 80, 80));
    // A detection that overlaps the chosen one but not the prediction is a duplicate too.
    objects = Update(tracker, {{103, 101, 80, 80}, {48, 101, 80, 80}});
    EXPECT_EQ(objects.size(), 1u);
    // A separate face starts its own object.
    objects = Update(tracker, {{103, 101, 80, 80}, {400, 300, 80, 80}});
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_NE(objects[0].id, objects[1].id);
    EXPECT_EQ(objects[1].state, TrackedState::NEW);
}

TEST(RectangleTracker, OverlapNeedsTheShrunkRectanglesToMeet) {
    RectangleTracker tracker;
    const cv::Rect a(0, 0, 100, 100);
    // Shrunk to 70%, the centres must be closer than 70 pixels on both axes.
    EXPECT_TRUE(tracker.IsOverlapping(a, {69, 0, 100, 100}));
    EXPECT_FALSE(tracker.IsOverlapping(a, {70, 0, 100, 100}));
    EXPECT_FALSE(tracker.IsOverlapping(a, {90, 90, 100, 100}));
    EXPECT_TRUE(tracker.IsOverlapping(a, {30, 30, 40, 40}));
    // Rectangles that overlap but whose shrunk copies do not start a new object.
    Update(tracker, {a});
    auto objects = Update(tracker, {{80, 0, 100, 100}});
    EXPECT_EQ(objects.size(), 2u);
}

TEST(RectangleTracker, PredictionFollowsTheFaceSpeed) {
    RectangleTracker tracker;
    Update(tracker, {{100, 100, 80, 80}});
    Update(tracker, {{110, 95, 80, 80}});
    // Moved by (10, -5): the prediction goes on by 0.8 of that.
    EXPECT_EQ(tracker.PredictPosition(tracker.objects()[0]), cv::Rect(118, 91, 80, 80));
    // A fast face is still found where it is going.
    auto objects = Update(tracker, {{150, 75, 80, 80}});
    EXPECT_EQ(objects.size(), 1u);
}

TEST(RectangleTracker, SmoothedSizeWeighsTheNewestThreeAroundTheNewestCentre) {
    RectangleTracker tracker;
    Update(tracker, {{100, 100, 60, 60}});
    auto objects = Update(tracker, {{100, 100, 70, 70}});
    // (0.5 x 70 + 0.3 x 60) / 0.8 = 66.25 about the centre (135, 135).
    EXPECT_EQ(static_cast<cv::Rect>(objects[0]), cv::Rect(102, 102, 66, 66));
    Update(tracker, {{100, 100, 80, 80}});
    objects = Update(tracker, {{100, 100, 100, 100}});
    // 0.5 x 100 + 0.3 x 80 + 0.2 x 70 = 88 about (150, 150); the oldest size no longer counts.
    EXPECT_EQ(static_cast<cv::Rect>(objects[0]), cv::Rect(106, 106, 88, 88));
    std::vector<TrackedRect> raw;
    tracker.GetObjects(raw, false);
    EXPECT_EQ(static_cast<cv::Rect>(raw[0]), cv::Rect(100, 100, 100, 100));
    EXPECT_EQ(tracker.objects()[0].lastPositions.size(), 4u);
}

TEST(RectangleTracker, NullListIsAnArgumentErrorAndResetForgetsAll) {
    RectangleTracker tracker;
    EXPECT_THROW(tracker.UpdateTrackedObjects(nullptr), std::invalid_argument);
    Update(tracker, {{1, 1, 50, 50}, {200, 200, 50, 50}});
    EXPECT_EQ(tracker.objects().size(), 2u);
    tracker.Reset();
    EXPECT_TRUE(tracker.objects().empty());
}
