/*
 * Moves a camera's blocking reads off the main thread and keeps a single finished frame, so a
 * frame nobody collected is overwritten by the next one. Start launches Run, which opens the
 * device, publishes a pointer to it for Stop to interrupt, and loops reading and converting.
 * TakeFrame and TakeError poll what Run left under the shared mutex, while the stop, pause and
 * rate values are atomics.
 */
#include "platform/camera/capture_thread.h"
#include "platform/video/frame_rate.h"

#include <cmath>
#include <utility>

namespace platform {

void CaptureThread::Start(const CaptureRequest& request, CaptureDeviceOpener opener) {
    Stop();
    stop_ = false;
    frameRate_ = 0;
    {
        std::lock_guard lock(mutex_);
        fresh_ = false;
        error_.reset();
    }
    thread_ = std::thread(&CaptureThread::Run, this, request, std::move(opener));
}

void CaptureThread::Stop() {
    if (!thread_.joinable())
        return;
    // Set before the interrupt, so a read that returns because of it finds the flag and Run leaves
    // without recording an error.
    stop_ = true;
    {
        std::lock_guard lock(mutex_);
        if (device_)
            device_->Interrupt();
    }
    thread_.join();
}

void CaptureThread::SetPaused(bool paused) {
    paused_ = paused;
    if (!paused) {
        std::lock_guard lock(mutex_);
        fresh_ = false;
    }
}

bool CaptureThread::TakeFrame(cv::Mat& frame) {
    std::lock_guard lock(mutex_);
    if (!fresh_)
        return false;
    std::swap(slot_, frame);
    fresh_ = false;
    return true;
}

std::optional<CameraErrorCode> CaptureThread::TakeError() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, std::nullopt);
}

void CaptureThread::Fail(CameraErrorCode code) {
    std::lock_guard lock(mutex_);
    error_ = code;
}

void CaptureThread::Run(CaptureRequest request, CaptureDeviceOpener opener) {
    CameraErrorCode code = CameraErrorCode::UNKNOWN;
    std::unique_ptr<CaptureDevice> device = opener ? opener(request, code) : nullptr;
    if (!device) {
        Fail(code);
        return;
    }
    const double fps = device->FrameRate();
    frameRate_ = BelievableFrameRate(fps, 0);
    {
        // Stop sets stop_ before it takes this mutex: either it finds the device here and
        // interrupts it, or the loop test below already sees the flag.
        std::lock_guard lock(mutex_);
        device_ = device.get();
    }
    cv::Mat raw, rgba;
    while (!stop_) {
        const bool skipping = paused_;
        const bool ok = skipping ? device->Skip() : device->Read(raw);
        if (stop_)
            break;
        if (!ok) {
            // A node that went away is an unplugged camera; anything else is unknown.
            const int err = ProbeCameraDevice(request.node);
            const CameraErrorCode failure = CameraErrorForErrno(err);
            Fail(failure == CameraErrorCode::CAMERA_DEVICE_NOT_EXIST ? failure
                                                                     : CameraErrorCode::UNKNOWN);
            break;
        }
        if (skipping || raw.empty())
            continue;
        ToRgbaFrame(raw, rgba);
        std::lock_guard lock(mutex_);
        std::swap(slot_, rgba);
        fresh_ = true;
    }
    // Cleared under the lock before the local device is destroyed on return, so Stop cannot
    // interrupt a dead object.
    std::lock_guard lock(mutex_);
    device_ = nullptr;
}

}  // namespace platform
