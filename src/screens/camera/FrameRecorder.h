#pragma once
// FrameRecorder writes a camera recording on a thread of its own: the screen
// hands it every frame in order, with the faces tracked in it, and goes on at
// once while the recorder converts the frame to the writer's channel order
// (scaled to the recording's size when the camera's changed), encodes it as
// Motion-JPEG and checks that the file can still grow. Frames wait in a queue
// of kMaxQueued; a screen that gets ahead of the encoder by more waits for
// it, so no frame is ever dropped. The first failed write ends the writing:
// the frames after it are dropped and the failure is handed back once.
//
// The RecordingFile is the recorder's from Open() to Close() or Abort(); the
// caller commits or abandons it afterwards.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "detection/TrackedRect.h"

class RecordingFile;

class FrameRecorder {
  public:
    static constexpr size_t kMaxQueued = 8;

    FrameRecorder() = default;
    // Aborts a recording still open.
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // Opens a Motion-JPEG writer of `size` at `fps` on `file`'s temporary
    // path and starts the recorder's thread; false with `error` set.
    bool Open(RecordingFile& file, double fps, cv::Size size, std::string& error);
    bool isOpen() const { return thread_.joinable(); }

    // Queues a copy of one 8-bit RGBA frame and its faces; waits while the
    // queue is full.
    void Push(const cv::Mat& rgba, std::vector<TrackedRect> faces);
    // The failure that ended the writing, once (false when none came).
    bool TakeFailure(std::string& error);

    // Writes the frames queued, releases the writer and ends the thread.
    void Close();
    // Drops the frames queued, releases the writer and ends the thread.
    void Abort();

  private:
    struct Item {
        cv::Mat rgba;
        std::vector<TrackedRect> faces;
    };
    void Run();
    void Write(Item& item);
    void Finish(bool dropQueued);

    RecordingFile* file_ = nullptr;
    cv::VideoWriter writer_;
    cv::Size size_;
    cv::Mat bgr_;  // the recorder thread's
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;      // guarded
    std::vector<cv::Mat> spare_;  // written frames' buffers, for reuse (guarded)
    bool stop_ = false;           // guarded
    bool failed_ = false;         // guarded
    std::string failure_;         // guarded; handed back once
    bool failureTaken_ = false;   // guarded
};
