#pragma once
// How `scan --segments N` cuts a video: into at most N runs of frames that
// follow each other without a gap, each starting at a keyframe, of sizes as
// even as the keyframes allow. Each run is scanned by its own job with a
// tracker of its own, and the runs' records and frames are joined in order.
#include <vector>

namespace cli {

struct VideoSegment {
    long first = 0;  // index of its first frame, a keyframe
    long count = 0;  // its frames
};

// The segments of the first `frames` frames of a video with `keyframes`
// (ascending, the first 0): each boundary is the keyframe nearest to an even
// cut, boundaries that meet are merged, so there are fewer segments when
// there are fewer keyframes. Empty when `frames` is 0.
std::vector<VideoSegment> PlanSegments(const std::vector<long>& keyframes, long frames, int wanted);

}  // namespace cli
