#pragma once
// A CaptureThread opens one camera device and reads it on a thread of its
// own, handing the newest frame to the main thread through a small locked
// slot. Three buffers take turns (the thread's, the slot's and the main
// thread's), so after the first frame no frame-sized memory is allocated.
// Frames are converted to RGBA on the capture thread. The thread never logs:
// what went wrong is handed over as an error code.
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include <opencv2/core.hpp>

#include "platform/camera/capture_device.h"

namespace platform {

class CaptureThread {
  public:
    CaptureThread() = default;
    ~CaptureThread() { Stop(); }
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    // Starts opening and reading the device on the capture thread.
    void Start(const CaptureRequest& request, CaptureDeviceOpener opener);
    // Interrupts the device, waits for the thread and closes the device.
    void Stop();

    // While paused the thread takes frames from the device without decoding
    // them; a frame waiting in the slot is dropped when playing resumes, so
    // the next one handed over was taken after the resume.
    void SetPaused(bool paused);

    // Main thread: when a frame arrived since the last call, swaps it into
    // `frame` (an RGBA picture) and returns true.
    bool TakeFrame(cv::Mat& frame);
    // Main thread: the error that ended the thread, once.
    std::optional<CameraErrorCode> TakeError();
    // The rate the opened device granted (0 when it does not say, or before
    // it is open); known before the first frame is handed over.
    double frameRate() const { return frameRate_; }

  private:
    void Run(CaptureRequest request, CaptureDeviceOpener opener);
    void Fail(CameraErrorCode code);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<double> frameRate_{0};
    std::mutex mutex_;
    // Guarded by mutex_.
    cv::Mat slot_;
    bool fresh_ = false;
    std::optional<CameraErrorCode> error_;
    CaptureDevice* device_ = nullptr;
};

}  // namespace platform
