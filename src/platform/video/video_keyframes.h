#pragma once
// Where a video file's keyframes are: read from its packets through OpenCV's
// FFmpeg backend without decoding a frame, so a long video is listed in the
// time it takes to read the file. A keyframe is where a decoder can start,
// which is where a video can be cut into parts scanned side by side.
#include <string>
#include <vector>

namespace platform {

struct VideoKeyframes {
    std::vector<long> keyframes;  // frame indices, ascending; the first is 0
    long frames = 0;              // the video's frames (its packets)
};

// Lists the keyframes of the video at `path`. False with `error` set when it
// cannot be read as a video or its first packet is not a keyframe.
bool ListVideoKeyframes(const std::string& path, VideoKeyframes& list, std::string& error);

}  // namespace platform
