// Each tracker numbers its objects itself, from 0: trackers run side by side
// (the scanner's parallel inputs and segments) give the same ids as one alone.
#include <gtest/gtest.h>

#include <vector>

#include "detection/RectangleTracker.h"

TEST(TrackerIds, EachTrackerNumbersItsObjectsFromZero) {
    const std::vector<cv::Rect> faces = {{10, 10, 50, 50}, {200, 40, 60, 60}};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RectangleTracker tracker;
        EXPECT_EQ(tracker.idsGiven(), 0);
        tracker.UpdateTrackedObjects(faces);
        std::vector<int> ids;
        for (const auto& object : tracker.objects()) ids.push_back(object.id);
        EXPECT_EQ(ids, (std::vector<int>{0, 1}));
        EXPECT_EQ(tracker.idsGiven(), 2);
        // After a reset, new objects get new ids still.
        tracker.Reset();
        tracker.UpdateTrackedObjects(std::vector<cv::Rect>{{400, 300, 40, 40}});
        ASSERT_EQ(tracker.objects().size(), 1u);
        EXPECT_EQ(tracker.objects()[0].id, 2);
        EXPECT_EQ(tracker.idsGiven(), 3);
    }
}
