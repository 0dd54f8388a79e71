#pragma once
// The frames of one scanner input: a picture (one frame), a video file or a
// camera (camera:N), opened by name and read in order in BGR. A video can
// start at a keyframe further in (a segment of it), which OpenCV's FFmpeg
// backend reaches exactly.
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace cli {

class FrameSource {
  public:
    // Opens `input` as a picture, a video or a camera. False with `error`
    // set (naming the input and why) when it cannot be read.
    bool Open(const std::string& input, std::string& error);

    bool isPicture() const { return !picture_.empty(); }
    bool isCamera() const { return camera_; }

    // Makes frame `index` of a video the next one read. False when the video
    // cannot go there (the position it reached differs).
    bool SeekTo(long index);

    // The next frame in BGR order; false at the end.
    bool Read(cv::Mat& frame);

    // The stated rate; 30 when none is stated or it is out of range.
    double FramesPerSecond();
    // The container's frame count: an estimate, 0 when unknown; 1 for a picture.
    long EstimatedFrames();

  private:
    bool OpenCapture(cv::VideoCapture&& capture, bool camera);

    cv::Mat picture_;
    bool pictureRead_ = false;
    cv::VideoCapture capture_;
    bool camera_ = false;
};

}  // namespace cli
