/*
 * Runs face detection on one worker thread and hands the results to the main thread. Offer copies
 * a frame into input_ and posts ScanWhileFramesWait, which scans it, publishes into result_ under
 * mutex_ and goes on with waiting_ until no frame is left. TakeResult copies the newest result
 * into marks_, from which MarksFor predicts positions. busy_ settles who may touch input_: the
 * main thread while it is false, the scanner thread while it is true.
 */
#include "screens/camera/CameraScanner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "detection/UB_FaceDetector.h"
#include "platform/engine/engine.h"
#include "platform/services/compute_pool.h"
#include "platform/services/log.h"
#include "platform/services/worker_thread.h"

namespace {

std::atomic<bool> g_realPace{false};

struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool on = false;
    int permits = 0;
};

Hold& TheHold() {
    static Hold hold;
    return hold;
}

// Waits while scans are held and no permit is left.
void PassHold() {
    Hold& hold = TheHold();
    std::unique_lock<std::mutex> lock(hold.mutex);
    // While the hold is on, each scan uses up one permit: after ReleaseScans(2) two scans pass and
    // the third waits.
    hold.changed.wait(lock, [&] { return !hold.on || hold.permits > 0; });
    if (hold.on)
        --hold.permits;
}

cv::Point2f Centre(const cv::Rect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// Each face's motion per camera frame from `before` to `after`, by tracker id.
std::vector<cv::Point2f> Motion(const CameraMarks& before, const CameraMarks& after) {
    std::vector<cv::Point2f> motion(after.trackedRects.size(), cv::Point2f(0, 0));
    const long frames = after.frame - before.frame;
    if (before.frame < 0 || frames <= 0)
        return motion;
    for (size_t i = 0; i < after.trackedRects.size(); ++i) {
        for (const TrackedRect& old : before.trackedRects) {
            if (old.id == after.trackedRects[i].id) {
                // Dividing by the frames between the scans gives a rate: a centre that moved 12
                // pixels from frame 4 to frame 7 moves 4 pixels a frame.
                motion[i] =
                    (Centre(after.trackedRects[i]) - Centre(old)) / static_cast<float>(frames);
                break;
            }
        }
    }
    return motion;
}

}  // namespace

CameraScanner::CameraScanner(UB_FaceDetector& detector)
    : detector_(detector), thread_(std::make_unique<platform::WorkerThread>()) {
    // On one core the scans yield to the screen and the recorder: a late scan
    // is skipped, a late screen frame would lose camera frames. With more,
    // the scan's tasks also run on the pool's workers, which a thread that
    // starts them would make nice as well, so the scans keep the priority.
    thread_->Post([] {
        // Posted as the first task, because both calls act on the thread that runs them: Linux
        // applies the nice value to the single thread whose kernel id is given.
        pthread_setname_np(pthread_self(), "camera-scan");
        if (platform::ComputeThreads() <= 1)
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kScanNice);
    });
}

CameraScanner::~CameraScanner() {
    // Members are destroyed in reverse order, so the mutex and the condition variable go before
    // thread_; no scan may still need them by then.
    Wait();
}

void CameraScanner::Offer(const cv::Mat& frame, long index, double waitSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    TakeResult();
    if (busy_) {
        frame.copyTo(waiting_);
        waitingIndex_ = index;
        hasWaiting_ = true;
        return;
    }
    frame.copyTo(input_);
    inputIndex_ = index;
    busy_ = true;
    ++started_;
    thread_->Post([this] { ScanWhileFramesWait(); });
    // TakeResult cleared fresh_ under this same lock, so a true fresh_ means a scan that ended
    // during the wait. A failed scan ends the wait through busy_, and after a timeout the older
    // marks stay.
    if (waitSeconds < 0)
        finished_.wait(lock, [this] { return !busy_; });
    else if (waitSeconds > 0)
        finished_.wait_for(lock, std::chrono::duration<double>(waitSeconds),
                           [this] { return fresh_ || !busy_; });
    TakeResult();
}

void CameraScanner::ScanWhileFramesWait() {
    for (;;) {
        std::string failure;
        try {
            PassHold();
            // Runs without mutex_, so that Offer can leave a newer frame in waiting_ meanwhile.
            detector_.Detect(input_);
        } catch (const std::exception& e) {
            // The exception must not leave the loop: busy_ would stay true and Wait would never
            // return.
            failure = e.what();
        }
        if (failure.empty()) {
            CameraMarks next;
            next.frame = inputIndex_;
            next.detectedRects = detector_.detectedRects;
            next.trackedRects = detector_.trackedRects;
            next.facePoints = detector_.facePoints;
            // lastScan_ must still hold the scan before at this point. A failed scan leaves it
            // alone, so the next motion is divided by the longer gap.
            next.motion = Motion(lastScan_, next);
            lastScan_ = next;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (failure.empty()) {
            result_ = lastScan_;
            fresh_ = true;
        } else {
            failure_ = std::move(failure);
        }
        if (hasWaiting_) {
            // The swap keeps both buffers for reuse. busy_ stays true, so Offer goes on filling
            // waiting_ and posts no second task.
            std::swap(input_, waiting_);
            inputIndex_ = waitingIndex_;
            hasWaiting_ = false;
            ++started_;
        } else {
            busy_ = false;
        }
        finished_.notify_all();
        if (!busy_)
            return;
    }
}

void CameraScanner::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return !busy_; });
    TakeResult();
}

void CameraScanner::TakeResult() {
    if (!failure_.empty()) {
        // That frame went unscanned; the marks before it stay.
        platform::LogWarning("camera scan: " + failure_);
        failure_.clear();
    }
    if (!fresh_)
        return;
    fresh_ = false;
    marks_ = result_;
}

double CameraScanner::ScanWait(double cameraFps) {
    const bool virtualClock = platform::Engine::HasBackend() &&
                              platform::Engine::Get().backend().isHeadless() && !g_realPace;
    if (virtualClock)
        return -1;
    // At 30 frames a second this is 0.5 / 30, about 16.7 ms.
    return 0.5 / (cameraFps > 0 ? cameraFps : 30);
}

CameraMarks CameraScanner::MarksFor(long index) const {
    CameraMarks predicted = marks_;
    // With marks of frame 100, frame 103 is moved on by 3 frames and frame 130 by 15; an index
    // before 100 gives 0 and no shift.
    const long frames = std::clamp(index - marks_.frame, 0L, kMaxPredictedFrames);
    if (marks_.frame < 0 || frames == 0)
        return predicted;
    for (size_t i = 0; i < predicted.trackedRects.size() && i < predicted.motion.size(); ++i) {
        const cv::Point2f shift = predicted.motion[i] * static_cast<float>(frames);
        // The whole shift is rounded, not each frame's part: 0.4 pixels a frame over 5 frames
        // moves a rectangle by 2 pixels, where rounding each step would leave it in place.
        const cv::Point step(cvRound(shift.x), cvRound(shift.y));
        predicted.trackedRects[i] += step;
        if (i < predicted.facePoints.size())
            for (cv::Point2f& p : predicted.facePoints[i]) p += shift;
    }
    return predicted;
}

void CameraScanner::DrawMarks(cv::Mat& frame, long index) const {
    if (marks_.frame < 0)
        return;
    const CameraMarks marks = MarksFor(index);
    detector_.DrawMarks(frame, marks.detectedRects, marks.trackedRects, marks.facePoints);
}

namespace camera_scanner_testing {

void HoldScans(bool hold) {
    Hold& h = TheHold();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.on = hold;
        // Permits left from an earlier release are dropped, so that a new hold stops the very next
        // scan.
        h.permits = 0;
    }
    h.changed.notify_all();
}

void ReleaseScans(int count) {
    Hold& h = TheHold();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.permits += count;
    }
    h.changed.notify_all();
}

void PaceAsRealClock(bool on) {
    g_realPace = on;
}

}  // namespace camera_scanner_testing
