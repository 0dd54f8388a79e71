#include "screens/camera/WatchClip.h"

#include <algorithm>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

WatchClip::WatchClip(double keepSeconds, double maxSeconds)
    : keepSeconds_(keepSeconds),
      maxSeconds_(maxSeconds),
      ring_(kRingFrames),
      params_{cv::IMWRITE_JPEG_QUALITY, kJpegQuality} {}

bool WatchClip::AddFrame(double time, const cv::Mat& rgba, std::string& error) {
    if (rgba.empty())
        return true;
    if (rgba.size() != ringSize_) {
        head_ = count_ = 0;
        ringSize_ = rgba.size();
    }
    // The frames too old for any clip go, and the oldest one when all
    // buffers are taken; its buffer is reused.
    while (count_ > 0 && ring_[head_].time < time - keepSeconds_) {
        head_ = (head_ + 1) % kRingFrames;
        --count_;
    }
    if (count_ == kRingFrames) {
        head_ = (head_ + 1) % kRingFrames;
        --count_;
    }
    Slot& slot = ring_[(head_ + count_) % kRingFrames];
    cv::cvtColor(rgba, bgr_, rgba.channels() == 4 ? cv::COLOR_RGBA2BGR : cv::COLOR_RGB2BGR);
    if (open_ && bgr_.size() != clipSize_)
        cv::resize(bgr_, bgr_, clipSize_);
    slot.time = time;
    slot.size = bgr_.size();
    if (!cv::imencode(".jpg", bgr_, slot.jpeg, params_)) {
        error = "a frame could not be encoded";
        return true;  // the frame is left out; the clip goes on
    }
    ++count_;
    if (!open_)
        return true;
    return Write(slot, error);
}

bool WatchClip::Write(const Slot& slot, std::string& error) {
    if (!writer_.WriteFrame(slot.jpeg.data(), slot.jpeg.size())) {
        error = writer_.error();
        Drop();
        return false;
    }
    if (!file_.FrameWritten(error)) {
        Drop();
        return false;
    }
    if (writer_.frames() == 1)
        firstTime_ = slot.time;
    lastTime_ = slot.time;
    return true;
}

bool WatchClip::Sighting(double appeared, const std::string& path,
                         const tlx::FileBrowser::TLX_Provenance& made,
                         const std::vector<TrackedRect>& faces, std::string& error) {
    const double end = appeared + kAfterSeconds;
    if (open_) {
        end_ = std::max(end_, end);
        file_.NoteFaces(faces);
        return true;
    }
    if (count_ == 0) {
        error = "no frame to record yet";
        return false;
    }
    // The newest frame's size is the clip's; older ones of another size
    // (from before a camera switch) are left out.
    const cv::Size size = ring_[(head_ + count_ - 1) % kRingFrames].size;
    if (!file_.Begin(path, error))
        return false;
    if (!writer_.Open(file_.temporaryPath().string(), size.width, size.height)) {
        error = writer_.error();
        file_.Abandon();
        return false;
    }
    open_ = true;
    path_ = path;
    clipSize_ = size;
    end_ = end;
    file_.SetProvenance(made);
    file_.NoteFaces(faces);
    for (int i = 0; i < count_; ++i) {
        const Slot& slot = ring_[(head_ + i) % kRingFrames];
        if (slot.time >= appeared - kBeforeSeconds && slot.size == size && !Write(slot, error))
            return false;
    }
    return true;
}

bool WatchClip::Close(std::string& path, int& frames, std::string& error) {
    frames = writer_.frames();
    path = path_;
    if (!open_) {
        error = "no clip is open";
        return false;
    }
    // The rate the frames came at; a clip of one frame keeps the usual 30.
    const double fps =
        frames > 1 && lastTime_ > firstTime_ ? (frames - 1) / (lastTime_ - firstTime_) : 30;
    open_ = false;
    if (!writer_.Finish(fps)) {
        error = writer_.error();
        file_.Abandon();
        return false;
    }
    return file_.Commit(0, path, error);
}

void WatchClip::Drop() {
    writer_.Abandon();
    file_.Abandon();
    open_ = false;
}

void WatchClip::Reset() {
    if (open_)
        Drop();
    head_ = count_ = 0;
}
