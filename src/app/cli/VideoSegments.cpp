/*
 * Turns evenly spaced cuts into segment starts by moving each to a nearby keyframe, then measures
 * each segment up to the next start, so together they cover all the frames.
 */
#include "app/cli/VideoSegments.h"

#include <algorithm>
#include <cstdlib>

namespace cli {

std::vector<VideoSegment> PlanSegments(const std::vector<long>& keyframes, long frames,
                                       int wanted) {
    std::vector<VideoSegment> segments;
    if (frames <= 0)
        return segments;
    std::vector<long> starts{0};
    for (int k = 1; k < wanted; ++k) {
        // With 100 frames, 4 wanted and keyframes 0, 30, 60, 90, the cuts 25, 50, 75 pick 30, 60
        // and, on a tie, 60 again, which is dropped: segments of 30, 30 and 40 frames.
        const long cut = static_cast<long>(static_cast<long long>(frames) * k / wanted);
        // The keyframe nearest to the cut, the earlier one on a tie.
        auto after = std::lower_bound(keyframes.begin(), keyframes.end(), cut);
        long best = -1;
        if (after != keyframes.end())
            best = *after;
        if (after != keyframes.begin() && (best < 0 || cut - *(after - 1) <= best - cut))
            best = *(after - 1);
        if (best > starts.back() && best < frames)
            starts.push_back(best);
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const long end = i + 1 < starts.size() ? starts[i + 1] : frames;
        segments.push_back({starts[i], end - starts[i]});
    }
    return segments;
}

}  // namespace cli
