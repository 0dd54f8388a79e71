/*
 * Two threads share one guarded queue here: Push() adds copied frames on the caller's thread, and
 * Run() takes them in order on the recorder's own thread and passes them to Write(). One condition
 * variable carries all signals, so each side rechecks its own condition when woken. Open() sets
 * file_ and size_ before the thread starts and Finish() joins it before releasing the writer,
 * which is why Write() uses them without the lock.
 */
#include "screens/camera/FrameRecorder.h"

#include <utility>

#include <pthread.h>

#include <opencv2/imgproc.hpp>

#include "screens/camera/RecordingFile.h"

FrameRecorder::~FrameRecorder() {
    Abort();
}

bool FrameRecorder::Open(RecordingFile& file, double fps, cv::Size size, std::string& error) {
    Abort();
    bool opened = false;
    try {
        opened = writer_.open(file.temporaryPath().string(),
                              cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size, true) &&
                 writer_.isOpened();
    } catch (const cv::Exception& e) {
        error = e.what();
    }
    if (!opened) {
        if (error.empty())
            error = "the video writer did not open";
        writer_.release();
        return false;
    }
    file_ = &file;
    size_ = size;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        stop_ = false;
        failed_ = false;
        failure_.clear();
        failureTaken_ = false;
    }
    thread_ = std::thread(&FrameRecorder::Run, this);
    return true;
}

void FrameRecorder::Push(const cv::Mat& rgba, std::vector<TrackedRect> faces) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With 8 frames waiting, the next Push() blocks until Run() takes one. A failure ends the wait
    // too, and the frame is then dropped.
    changed_.wait(lock, [this] { return failed_ || queue_.size() < kMaxQueued; });
    if (failed_ || !thread_.joinable())
        return;
    Item item;
    if (!spare_.empty()) {
        item.rgba = std::move(spare_.back());
        spare_.pop_back();
    }
    // The recorder can go on during the copy. The queue keeps its limit as long as a single thread
    // pushes, since the size is not tested again.
    lock.unlock();
    rgba.copyTo(item.rgba);  // the copy is made outside the lock
    item.faces = std::move(faces);
    lock.lock();
    queue_.push_back(std::move(item));
    changed_.notify_all();
}

bool FrameRecorder::TakeFailure(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_ || failureTaken_)
        return false;
    failureTaken_ = true;
    error = failure_;
    return true;
}

void FrameRecorder::Close() {
    Finish(false);
}

void FrameRecorder::Abort() {
    Finish(true);
}

void FrameRecorder::Finish(bool dropQueued) {
    // A thread never started or already joined is skipped, so a second call has nothing to end.
    // failed_ and failure_ are left alone, so TakeFailure() still answers after Close().
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (dropQueued)
                queue_.clear();
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    if (writer_.isOpened())
        writer_.release();
    file_ = nullptr;
}

void FrameRecorder::Run() {
    pthread_setname_np(pthread_self(), "camera-record");
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // stopping, and every queued frame is written
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        Write(item);
        std::lock_guard<std::mutex> lock(mutex_);
        // The buffer goes back even when Write() skipped the frame; copyTo() in Push() reuses its
        // memory when size and type match.
        spare_.push_back(std::move(item.rgba));
        changed_.notify_all();
    }
}

void FrameRecorder::Write(Item& item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failed_)
            return;
    }
    // The writer takes OpenCV's blue-green-red order; a frame of another
    // size (after a camera switch) is scaled to the size the recording has.
    cv::cvtColor(item.rgba, bgr_, cv::COLOR_RGBA2BGR);
    if (bgr_.size() != size_)
        cv::resize(bgr_, bgr_, size_);
    writer_.write(bgr_);
    file_->NoteFaces(item.faces);
    // The writer reports no failed write: the file must still be able to grow.
    if (std::string error; !file_->FrameWritten(error)) {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        failure_ = error;
        queue_.clear();
        changed_.notify_all();
    }
}
