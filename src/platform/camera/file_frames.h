#pragma once
// FileFrames plays a picture or a video file as a camera's frames: frame N
// of an endless sequence, the video looping from its start after its last
// frame, the picture the same in every frame. Decoding happens in the call,
// on the caller's thread.
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace platform {

class FileFrames {
  public:
    // Opens `file` as a picture (anything imread reads) or else as a video
    // (OpenCV's FFmpeg backend) and decodes its first frame. `pictureFps` is
    // the rate for a picture and for a video without a usable rate of its own.
    // False with `error` set when the file gives no frame.
    bool Open(const std::filesystem::path& file, double pictureFps, std::string& error);

    bool isPicture() const { return !picture_.empty(); }
    // Frames per second: the video's own, else `pictureFps`.
    double fps() const { return fps_; }
    cv::Size size() const { return size_; }

    // Writes frame `index` as RGBA into `rgba` (its buffer is reused). Indices
    // count on past the end of the video; a smaller index than the last one
    // gives the last frame again. Frames in between are skipped without being
    // converted. False when the video cannot be read any more.
    bool FrameAt(long index, cv::Mat& rgba);

  private:
    bool Step(bool decode);
    bool Restart();

    std::filesystem::path file_;
    cv::Mat picture_;  // RGBA, for a picture
    cv::VideoCapture video_;
    cv::Mat raw_;          // the last decoded video frame, as decoded
    long current_ = -1;    // index of the frame in raw_
    long position_ = 0;    // frame of the file that the next read gives
    long frameCount_ = 0;  // known once the end was reached
    double fps_ = 30;
    cv::Size size_;
};

}  // namespace platform
