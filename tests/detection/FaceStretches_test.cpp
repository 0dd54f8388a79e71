#include "detection/FaceStretches.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Face counts from frame 0 on, fed frame by frame.
std::vector<FaceStretch> StretchesOf(const std::vector<int>& counts, double fps) {
    FaceStretchBuilder builder(fps);
    for (size_t i = 0; i < counts.size(); ++i) builder.Add(static_cast<long>(i), counts[i]);
    return builder.Stretches();
}

TEST(FaceStretchesTest, GapsShorterThanASecondAreMerged) {
    // At 4 fps one second is 4 frames: a gap of 3 faceless frames merges, a gap of 4 does not.
    auto stretches = StretchesOf({0, 1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0}, 4.0);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].firstFrame, 1);
    EXPECT_EQ(stretches[0].lastFrame, 6);
    EXPECT_EQ(stretches[0].mostFaces, 2);
    EXPECT_EQ(stretches[1].firstFrame, 11);
    EXPECT_EQ(stretches[1].lastFrame, 11);
    EXPECT_EQ(stretches[1].mostFaces, 3);
    EXPECT_DOUBLE_EQ(StretchStartSeconds(stretches[1], 4.0), 2.75);
    EXPECT_DOUBLE_EQ(StretchEndSeconds(stretches[1], 4.0), 3.0);
}

TEST(FaceStretchesTest, NoFaceMeansNoStretchAndFramesMayBeSkipped) {
    EXPECT_TRUE(StretchesOf({0, 0, 0}, 30.0).empty());
    FaceStretchBuilder builder(30.0);
    builder.Add(10, 1);
    builder.Add(100, 1);  // the 89 frames not fed count as faceless: more than a second
    EXPECT_EQ(builder.Stretches().size(), 2u);
    EXPECT_THROW(builder.Add(100, 1), std::invalid_argument);
}

TEST(FaceStretchesTest, TimesAreWrittenAsHoursMinutesSecondsAndTenths) {
    EXPECT_EQ(FormatVideoTime(723.45), "00:12:03.4");
    EXPECT_EQ(FormatVideoTime(0.0), "00:00:00.0");
    EXPECT_EQ(FormatVideoTime(3600.0 * 25 + 9.99), "25:00:09.9");
    EXPECT_EQ(FormatVideoTime(-3.0), "00:00:00.0");
    EXPECT_EQ(FormatVideoTime(0.3), "00:00:00.3");
}

}  // namespace
