/*
 * Turns one input name into a stream of frames, whether it stands for a camera, a still picture or
 * a video file. Open tests for the camera prefix, then checks the path, then tries the picture
 * decoder and last FFmpeg, and so fills either picture_ or capture_. The other methods branch on
 * which of the two is filled, so Open has to succeed before frames are read.
 */
#include "app/cli/FrameSource.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "platform/pictures/picture_file.h"
#include "platform/services/log.h"
#include "platform/video/frame_rate.h"

namespace cli {
namespace fs = std::filesystem;

bool FrameSource::OpenCapture(cv::VideoCapture&& capture, bool camera) {
    capture_ = std::move(capture);
    camera_ = camera;
    return capture_.isOpened();
}

bool FrameSource::Open(const std::string& input, std::string& error) {
    if (input.rfind("camera:", 0) == 0) {
        std::string index = input.substr(7);
        // Digits alone may follow the prefix: camera:0 passes, while camera:, camera:-1 and
        // camera:1a are refused before std::stoi gets them.
        if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos) {
            error = input + ": a camera is named camera:N with N a device number";
            return false;
        }
        cv::VideoCapture capture(std::stoi(index), cv::CAP_V4L2);
        if (!OpenCapture(std::move(capture), true)) {
            error = input + ": the camera cannot be opened";
            return false;
        }
        return true;
    }
    std::error_code ec;
    if (!fs::exists(input, ec)) {
        error = input + ": no such file";
        return false;
    }
    if (fs::is_directory(input, ec)) {
        error = input + ": a folder without pictures or videos";
        return false;
    }
    if (!fs::is_regular_file(input, ec)) {
        error = input + ": not a file";
        return false;
    }
    if (::access(input.c_str(), R_OK) != 0) {
        error = input + ": cannot be read (permission denied)";
        return false;
    }
    bool looksLikePicture = false;
    try {
        // The reader lookup decides, not the extension. An exception here counts as a no, and the
        // file goes on to the video branch.
        looksLikePicture = cv::haveImageReader(input);
    } catch (const cv::Exception&) {
    }
    if (looksLikePicture) {
        try {
            picture_ = platform::ReadPicture(input, cv::IMREAD_COLOR);
        } catch (const cv::Exception&) {
        }
        if (picture_.empty()) {
            error = input + ": the picture is damaged or cannot be decoded";
            return false;
        }
        return true;
    }
    cv::VideoCapture capture;
    try {
        capture.open(input, cv::CAP_FFMPEG);
    } catch (const cv::Exception&) {
    }
    if (!OpenCapture(std::move(capture), false)) {
        error = input + ": neither a picture nor a video that can be read";
        return false;
    }
    return true;
}

bool FrameSource::SeekTo(long index) {
    if (isPicture() || camera_ || !capture_.isOpened())
        return index == 0;
    // No seek is made for frame 0, which is right only while nothing has been read from this
    // source.
    if (index == 0)
        return true;
    try {
        capture_.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index));
        // The position is read back because a seek can land elsewhere: asked for 250 and arrived
        // at 240, this returns false.
        return static_cast<long>(capture_.get(cv::CAP_PROP_POS_FRAMES)) == index;
    } catch (const cv::Exception& e) {
        platform::LogWarning(std::string("seeking failed: ") + e.what());
        return false;
    }
}

bool FrameSource::Read(cv::Mat& frame) {
    if (isPicture()) {
        if (pictureRead_)
            return false;
        pictureRead_ = true;
        // Assigning a cv::Mat shares the pixels, so drawing into the caller's frame also changes
        // picture_.
        frame = picture_;
        return true;
    }
    try {
        return capture_.read(frame) && !frame.empty();
    } catch (const cv::Exception& e) {
        // A decoding error ends the stream just as its last frame does; the log alone tells the
        // two apart.
        platform::LogWarning(std::string("decoding stopped: ") + e.what());
        return false;
    }
}

double FrameSource::FramesPerSecond() {
    return platform::BelievableFrameRate(capture_.isOpened() ? capture_.get(cv::CAP_PROP_FPS) : 0.0,
                                         30.0);
}

long FrameSource::EstimatedFrames() {
    if (isPicture())
        return 1;
    double count = capture_.isOpened() ? capture_.get(cv::CAP_PROP_FRAME_COUNT) : 0.0;
    return std::isfinite(count) && count > 0 ? static_cast<long>(count) : 0;
}

}  // namespace cli
