// Cutting a video for --segments: contiguous runs that start at keyframes,
// as even as the keyframes allow.
#include <gtest/gtest.h>

#include <vector>

#include "app/cli/VideoSegments.h"

namespace {

std::vector<long> Every(long step, long frames) {
    std::vector<long> keys;
    for (long k = 0; k < frames; k += step) keys.push_back(k);
    return keys;
}

}  // namespace

TEST(VideoSegments, SegmentsStartAtTheNearestKeyframesAndCoverEveryFrame) {
    const struct {
        std::vector<long> keyframes;
        long frames;
        int wanted;
        std::vector<std::pair<long, long>> segments;  // first, count
    } cases[] = {
        {Every(1, 90), 90, 3, {{0, 30}, {30, 30}, {60, 30}}},
        {Every(1, 10), 10, 3, {{0, 3}, {3, 3}, {6, 4}}},
        {Every(12, 90), 90, 3, {{0, 24}, {24, 36}, {60, 30}}},
        {Every(12, 90), 90, 1, {{0, 90}}},
        {{0}, 500, 8, {{0, 500}}},                            // one keyframe: one segment
        {{0, 50, 51}, 100, 4, {{0, 50}, {50, 1}, {51, 49}}},  // cuts that meet merge
        {Every(1, 3), 3, 8, {{0, 1}, {1, 1}, {2, 1}}},        // more wanted than frames
        {Every(1, 90), 40, 2, {{0, 20}, {20, 20}}},           // a --frames limit below the length
        {Every(1, 90), 0, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.wanted));
        std::vector<std::pair<long, long>> got;
        for (const auto& s : cli::PlanSegments(c.keyframes, c.frames, c.wanted))
            got.emplace_back(s.first, s.count);
        EXPECT_EQ(got, c.segments);
    }
}
