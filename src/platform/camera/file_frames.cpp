#include "platform/camera/file_frames.h"

#include <opencv2/imgcodecs.hpp>

#include "platform/camera/capture_device.h"
#include "platform/pictures/picture_file.h"
#include "platform/video/frame_rate.h"

namespace platform {

bool FileFrames::Open(const std::filesystem::path& file, double pictureFps, std::string& error) {
    file_ = file;
    picture_.release();
    video_.release();
    current_ = -1;
    position_ = 0;
    frameCount_ = 0;
    fps_ = pictureFps > 0 ? pictureFps : 30;
    if (cv::Mat picture = ReadPicture(file.string(), cv::IMREAD_COLOR); !picture.empty()) {
        ToRgbaFrame(picture, picture_);
        size_ = picture_.size();
        return true;
    }
    if (!video_.open(file.string(), cv::CAP_FFMPEG) || !Step(true)) {
        video_.release();
        error = "neither a picture nor a video that can be read";
        return false;
    }
    current_ = 0;
    size_ = raw_.size();
    fps_ = BelievableFrameRate(video_.get(cv::CAP_PROP_FPS), fps_);
    return true;
}

bool FileFrames::FrameAt(long index, cv::Mat& rgba) {
    if (isPicture()) {
        picture_.copyTo(rgba);
        return true;
    }
    if (!video_.isOpened())
        return false;
    if (index > current_) {
        long skip = index - current_ - 1;
        // Once the length is known, whole rounds of the loop need no decoding.
        if (frameCount_ > 0)
            skip %= frameCount_;
        for (; skip > 0; --skip) {
            if (!Step(false))
                return false;
        }
        if (!Step(true))
            return false;
        current_ = index;
    }
    ToRgbaFrame(raw_, rgba);
    return true;
}

// Reads (or, without `decode`, only grabs) the next frame, starting the file
// again at its end.
bool FileFrames::Step(bool decode) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (decode ? video_.read(raw_) && !raw_.empty() : video_.grab()) {
            ++position_;
            return true;
        }
        if (position_ == 0 || !Restart())
            return false;
    }
    return false;
}

bool FileFrames::Restart() {
    frameCount_ = position_;
    position_ = 0;
    // Opening again starts at the first frame with every backend and codec,
    // which a seek does not promise.
    return video_.open(file_.string(), cv::CAP_FFMPEG);
}

}  // namespace platform
