/*
 * Walks a video's packets once, counting them and noting which are keyframes, then requires that
 * the first one is.
 */
#include "platform/video/video_keyframes.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace platform {

bool ListVideoKeyframes(const std::string& path, VideoKeyframes& list, std::string& error) {
    // Drops results of an earlier call; after a failure the list may be partly filled.
    list = {};
    try {
        // CAP_PROP_FORMAT -1: read() hands over each packet as it is stored.
        cv::VideoCapture packets(path, cv::CAP_FFMPEG, {cv::CAP_PROP_FORMAT, -1});
        if (!packets.isOpened()) {
            error = path + ": not a video that can be read";
            return false;
        }
        cv::Mat packet;
        while (packets.read(packet)) {
            // Pushed before the count moves on, so it is this packet's index: keyframes at packets
            // 0 and 30 give {0, 30}.
            if (packets.get(cv::CAP_PROP_LRF_HAS_KEY_FRAME) != 0)
                list.keyframes.push_back(list.frames);
            ++list.frames;
        }
    } catch (const cv::Exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    if (list.frames == 0 || list.keyframes.empty() || list.keyframes.front() != 0) {
        error = path + ": the video does not start with a keyframe";
        return false;
    }
    return true;
}

}  // namespace platform
