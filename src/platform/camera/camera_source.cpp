/*
 * Runs a state machine from Idle through Starting to Running, fed either by a capture thread or by
 * a file decoded on the calling thread. Initialize() picks and starts the source; later Update()
 * calls put frames into mat_ and raise the callbacks. Release() is the shared teardown for
 * disposal, failed starts and failures while running, and it raises nothing itself. It also clears
 * sourcePath_, so log messages that name the source are built before it runs.
 */
#include "platform/camera/camera_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "platform/camera/capture_thread.h"
#include "platform/camera/file_frames.h"
#include "platform/engine/engine.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// The engine's clock (virtual in headless runs), or the wall clock without an engine.
double Now() {
    if (Engine::HasBackend())
        return Time::time();
    using Clock = std::chrono::steady_clock;
    // Without an engine, seconds count from the first call, so only differences between two
    // readings carry meaning.
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

CameraSource::CameraSource() = default;

CameraSource::~CameraSource() {
    // Release() rather than Dispose(): destroying the source does not call onDisposed.
    Release();
}

void CameraSource::SetRequestedFrontFacing(bool front) {
    if (front == requestedFrontFacing_)
        return;
    requestedFrontFacing_ = front;
    // started_ stays true after a failed start or a failure while running, so a new facing tries
    // again in those cases too.
    if (started_) {
        Dispose();
        Initialize();
    }
}

void CameraSource::Initialize() {
    // Disposal comes before the assignments below, because it would clear started_ again after
    // them.
    if (started_)
        Dispose();
    started_ = true;
    playing_ = true;
    pendingError_.reset();
    startedAt_ = Now();

    const fs::path& file = CameraFile();
    // A camera file decides alone: if it is missing, the start fails rather than falling back to a
    // device or the demo clip.
    if (!file.empty()) {
        // With ec, a failing lookup reads as a missing file instead of throwing.
        std::error_code ec;
        if (IsDeviceNode(file)) {
            StartDevice(file);
        } else if (fs::exists(file, ec)) {
            StartFile(file, Kind::File);
        } else {
            FailToStart(CameraErrorCode::CAMERA_DEVICE_NOT_EXIST,
                        "camera: no such camera file or device " + file.string());
        }
        return;
    }
    const auto devices = CaptureDeviceList();
    if (devices.empty()) {
        const fs::path demo = AssetDir() / "demo" / kDemoClip;
        LogInfo("camera: no camera device found; the demo clip " + demo.string() +
                " plays as the camera");
        StartFile(demo, Kind::Demo);
        return;
    }
    const auto chosen = std::find(devices.begin(), devices.end(), requestedDevice_);
    // An unlisted device gives index 0. The front camera is the next index, wrapping round: with
    // three devices and back at 2 it is (2 + 1) % 3 = 0, and with one device it is that same
    // device.
    const size_t back = chosen == devices.end() ? 0 : static_cast<size_t>(chosen - devices.begin());
    if (!requestedDevice_.empty() && chosen == devices.end())
        LogInfo("camera: the chosen camera " + requestedDevice_.string() + " is not there; using " +
                devices.front().string());
    if (requestedFrontFacing_ && devices.size() < 2)
        LogInfo("camera: there is no second camera; the front camera is " + devices[back].string());
    StartDevice(devices[requestedFrontFacing_ ? (back + 1) % devices.size() : back]);
}

void CameraSource::StartDevice(const fs::path& node) {
    kind_ = Kind::Device;
    sourcePath_ = node;
    CaptureRequest request;
    request.node = node;
    request.width = requestedWidth_;
    request.height = requestedHeight_;
    request.fps = requestedFrameRate_;
    capture_ = std::make_unique<CaptureThread>();
    capture_->Start(request, CaptureOpener());
    // Device errors and the first frame are picked up later by UpdateStarting().
    state_ = State::Starting;
}

void CameraSource::StartFile(const fs::path& file, Kind kind) {
    kind_ = kind;
    sourcePath_ = file;
    file_ = std::make_unique<FileFrames>();
    std::string error;
    // Frame 0 is decoded here, so mat_ is already filled when UpdateStarting() runs and a file has
    // no wait or timeout.
    if (!file_->Open(file, requestedFrameRate_, error) || !file_->FrameAt(0, mat_)) {
        file_.reset();
        // A missing demo clip means there is no camera at all.
        FailToStart(kind == Kind::Demo ? CameraErrorCode::CAMERA_DEVICE_NOT_EXIST
                                       : CameraErrorCode::UNKNOWN,
                    "camera: " + file.string() + ": " + error);
        return;
    }
    fileFrame_ = 0;
    state_ = State::Starting;
}

void CameraSource::FailToStart(CameraErrorCode code, const std::string& message) {
    // The screen stays dark: the terminal says why.
    LogError(message);
    Release();
    // Only stored, after the teardown: a failure inside Initialize() waits for the next Update(),
    // while UpdateStarting() raises it at once.
    pendingError_ = code;
}

void CameraSource::Play() {
    if (playing_)
        return;
    playing_ = true;
    // Begins a new stretch of file time, so the pause itself is not counted.
    resumedAt_ = Now();
    if (capture_)
        capture_->SetPaused(false);
}

void CameraSource::Pause() {
    if (!playing_)
        return;
    // Banks the stretch just played. Playing 2 s, pausing for 10 s and playing 1 s more makes
    // FileSeconds() 3, not 13.
    if (state_ == State::Running)
        playedSeconds_ += Now() - resumedAt_;
    playing_ = false;
    if (capture_)
        capture_->SetPaused(true);
}

void CameraSource::Dispose() {
    started_ = false;
    pendingError_.reset();
    // Release() stands first in the condition so that the teardown happens even when no callback
    // is set.
    if (Release() && onDisposed)
        onDisposed();
}

bool CameraSource::Release() {
    // Read before state_ is reset below, since callers need to know whether "disposed" is due.
    const bool wasRunning = state_ == State::Running;
    if (capture_) {
        capture_->Stop();
        capture_.reset();
    }
    file_.reset();
    state_ = State::Idle;
    didUpdate_ = false;
    kind_ = Kind::None;
    sourcePath_.clear();
    // Drops this object's reference only; another cv::Mat sharing the buffer keeps its pixels.
    mat_.release();
    incoming_.release();
    return wasRunning;
}

void CameraSource::Update() {
    // Cleared on each call, so the flag describes this Update() alone.
    didUpdate_ = false;
    if (pendingError_) {
        RaisePendingError();
    } else if (state_ == State::Starting) {
        UpdateStarting();
    } else if (state_ == State::Running) {
        UpdateRunning();
    }
}

void CameraSource::RaisePendingError() {
    const CameraErrorCode code = pendingError_.value_or(CameraErrorCode::UNKNOWN);
    // Cleared before the callback: if the callback calls Initialize() and that fails, the new
    // error must survive for the next Update().
    pendingError_.reset();
    if (onErrorOccurred)
        onErrorOccurred(code);
}

void CameraSource::UpdateStarting() {
    if (capture_) {
        if (auto error = capture_->TakeError()) {
            FailToStart(*error, "camera: " + sourcePath_.string() + " cannot be opened (" +
                                    CameraErrorCodeName(*error) + ")");
            RaisePendingError();
            return;
        }
        if (!capture_->TakeFrame(incoming_)) {
            if (Now() - startedAt_ >= kTimeoutSeconds) {
                FailToStart(CameraErrorCode::TIMEOUT,
                            "camera: " + sourcePath_.string() + " gave no frame");
                RaisePendingError();
            }
            return;
        }
        // Copying keeps mat_ in a buffer of its own, reused while size and type stay the same, so
        // the next TakeFrame() into incoming_ does not disturb the picture on show.
        incoming_.copyTo(mat_);
        capture_->SetPaused(!playing_);
    }
    // The file's clock starts with the first frame shown.
    playedSeconds_ = 0;
    resumedAt_ = Now();
    // Set before onInitialized runs, so that IsInitialized() and frameRate() already answer for a
    // running source inside the callback.
    state_ = State::Running;
    // A source paused while starting still gets its first picture, but does not report it as an
    // update.
    didUpdate_ = playing_;
    LogInfo("camera: " + sourcePath_.string() + " gives " + std::to_string(mat_.cols) + " x " +
            std::to_string(mat_.rows) + " frames");
    if (onInitialized)
        onInitialized();
}

void CameraSource::UpdateRunning() {
    if (capture_) {
        // Checked while paused too, so a lost camera is noticed without playing.
        if (auto error = capture_->TakeError()) {
            FailRunning(*error, "camera: " + sourcePath_.string() + " stopped giving frames");
            return;
        }
        if (playing_ && capture_->TakeFrame(incoming_)) {
            incoming_.copyTo(mat_);
            didUpdate_ = true;
        }
        return;
    }
    if (!playing_ || !file_)
        return;
    // A small margin keeps a frame exactly on its time from landing a step late
    // through the rounding of the summed frame times.
    const long frame = static_cast<long>(std::floor(FileSeconds() * file_->fps() + 1e-6));
    // At 30 frames per second, 0.1 s gives frame 3. If frame 1 was shown last, frame 2 is skipped;
    // if 3 is already shown, nothing is decoded.
    if (frame <= fileFrame_)
        return;
    if (!file_->FrameAt(frame, mat_)) {
        FailRunning(CameraErrorCode::UNKNOWN,
                    "camera: " + sourcePath_.string() + " cannot be read any more");
        return;
    }
    fileFrame_ = frame;
    didUpdate_ = true;
}

void CameraSource::FailRunning(CameraErrorCode code, const std::string& message) {
    LogError(message);
    Release();
    // Reached only from Running, so "disposed" is due without testing what Release() returned.
    if (onDisposed)
        onDisposed();
    if (onErrorOccurred)
        onErrorOccurred(code);
}

double CameraSource::frameRate() const {
    if (state_ != State::Running)
        return 0;
    if (file_)
        return file_->fps();
    return capture_ ? capture_->frameRate() : 0;
}

double CameraSource::FileSeconds() const {
    // While paused, resumedAt_ is out of date, so the banked time stands alone.
    return playedSeconds_ + (playing_ ? Now() - resumedAt_ : 0);
}

}  // namespace platform
