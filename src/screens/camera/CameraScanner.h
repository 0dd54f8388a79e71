#pragma once
// CameraScanner scans the camera screen's frames for faces off the main
// thread, so that the screen keeps the camera's rate when a scan takes longer
// than a camera frame. Each new camera frame is offered to it in order: when
// no scan runs, a copy of the frame is scanned on the scanner's thread (the
// face finder spreads its work over the compute pool); when one runs, the
// frame waits in its place, and a newer frame takes that place, so that the
// scan after is of the newest frame and the frames in between go unscanned.
// The screen draws the marks of the newest finished scan on every frame,
// moved on by the tracker's prediction of each face's motion for the frames
// since the scanned one: a slow machine skips scans and never frames.
//
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/TrackedRect.h"

class UB_FaceDetector;

namespace platform {
class WorkerThread;
}

// The faces one scan found in one camera frame.
struct CameraMarks {
    long frame = -1;  // the camera frame scanned (-1: none yet)
    std::vector<cv::Rect> detectedRects;
    std::vector<TrackedRect> trackedRects;
    std::vector<std::vector<cv::Point2f>> facePoints;
    // Per tracked face, its motion in pixels per camera frame since the scan
    // before (zero for a face that scan did not have).
    std::vector<cv::Point2f> motion;
};

class CameraScanner {
  public:
    // Frames a mark is moved on for at most: a face lost for longer stays put.
    static constexpr long kMaxPredictedFrames = 15;
    // The scanner thread's nice value on one core.
    static constexpr int kScanNice = 10;

    explicit CameraScanner(UB_FaceDetector& detector);
    // Waits for the scan that runs.
    ~CameraScanner();
    CameraScanner(const CameraScanner&) = delete;
    CameraScanner& operator=(const CameraScanner&) = delete;

    // Camera frame `index` (counting up from any start) arrived: takes the
    // result of a scan that ended, and has a copy of `frame` scanned now when
    // no scan runs (then waits for that scan up to `waitSeconds`, to its end
    // when negative), else after the running one unless a newer frame comes.
    void Offer(const cv::Mat& frame, long index, double waitSeconds);
    // Waits for the scans running and waiting, and takes the result.
    void Wait();

    // The newest finished scan.
    const CameraMarks& marks() const { return marks_; }
    // The newest scan's faces as they are predicted for camera frame `index`.
    CameraMarks MarksFor(long index) const;
    // Draws MarksFor(index) into `frame` as the detector draws its own.
    void DrawMarks(cv::Mat& frame, long index) const;

    // How long the screen waits for the scan of a new camera frame: in a
    // headless run (a virtual clock) to its end, so that every frame is
    // scanned and a script sees the same marks on every run; on a real clock
    // half a frame of a camera of `cameraFps` (30 when 0), so that the marks
    // are a frame's own when the machine keeps up, and a slower scan is
    // skipped, never a camera frame.
    static double ScanWait(double cameraFps);

    // Scans started since the scanner was made.
    long scansStarted() const { return started_; }

  private:
    // Takes the newest finished scan's result, if any; the lock is held.
    void TakeResult();
    // The scanner thread's loop: scans input_, then the waiting frame, until
    // none waits.
    void ScanWhileFramesWait();

    UB_FaceDetector& detector_;
    std::unique_ptr<platform::WorkerThread> thread_;
    // The scanner thread's while a scan runs.
    cv::Mat input_;
    long inputIndex_ = -1;
    CameraMarks lastScan_;
    // The main thread's.
    CameraMarks marks_;
    std::atomic<long> started_{0};

    std::mutex mutex_;
    std::condition_variable finished_;
    // Guarded by mutex_.
    bool busy_ = false;  // a scan runs
    cv::Mat waiting_;    // the newest frame offered while it runs
    long waitingIndex_ = -1;
    bool hasWaiting_ = false;
    bool fresh_ = false;  // result_ is newer than marks_
    CameraMarks result_;
    std::string failure_;  // what the last scan threw
};

namespace camera_scanner_testing {
// Makes every scan started from now on wait until ReleaseScans() (or the
// next HoldScans(false)): a scan that does not keep up with the camera.
void HoldScans(bool hold);
// Lets `count` held scans end.
void ReleaseScans(int count);
// Makes ScanWait() pace a headless run as a real clock does (`on`), or not.
void PaceAsRealClock(bool on);
}  // namespace camera_scanner_testing
