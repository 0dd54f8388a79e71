#pragma once
// CameraSource turns a camera into OpenCV pictures for the screen that shows
// it: a component that, once a frame, takes the newest camera frame into one
// 8-bit RGBA cv::Mat (rows top-down) and tells its owner, through three
// notifications, when the frames are ready, gone, or could not be had.
//
// Desktop version. Requires: OpenCV with the V4L2 and FFmpeg video backends.
// Implemented:
//  [X] Real cameras: the capture-capable /dev/videoN nodes through OpenCV's
//      V4L2 backend, read on a capture thread; the back camera is the first
//      node or the requested device, the front camera the next one (the
//      same again when there is only one). The requested size and rate are asked of the device,
//      which answers with the size it has: the frames have the device's size.
//  [X] A camera file (`umbrascan --camera FILE`, SetCameraFile): a picture,
//      repeated at the requested rate (30 per second when none), or a video,
//      looped at its own rate, both at the file's own size (not scaled to
//      the request); or a device node such as /dev/video2. Files are
//      decoded inside Update() on the main thread (0.3 ms for a 320 x 240
//      Motion-JPEG frame, 1 ms at 640 x 480), which keeps headless runs exact.
//  [X] The bundled demo clip (assets/demo) as the camera when there is no
//      device and no camera file, so the app shows faces on any machine.
//  [X] Files follow the engine's clock: in headless runs, frame N of a clip
//      is shown from engine time N / fps after the start, whatever the speed
//      of the machine.
//  [X] Errors: CAMERA_DEVICE_NOT_EXIST (no such camera file or node, or the
//      camera went away), CAMERA_PERMISSION_DENIED (the node does not open
//      for this user), TIMEOUT (no frame within kTimeoutSeconds of the
//      engine's clock), UNKNOWN (anything else, such as a file that is
//      neither a picture nor a video).
// Missing:
//  [ ] The front-camera low-light switch is kept as a flag only: desktop
//      cameras do not have the phone's problem.
//  [ ] The facing is the node order: Linux does not say which way a camera
//      faces. Files and the demo clip are the same for both facings.
//  [X] The source's own frame rate: a video file's, a picture's repeat
//      rate, or the rate the V4L2 driver granted for the request.
//  [ ] No rotation or mirroring of the frames.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "platform/camera/camera_devices.h"
#include "platform/engine/component.h"

namespace platform {

class CaptureThread;
class FileFrames;

class CameraSource : public Component {
  public:
    // What the frames come from.
    enum class Kind { None, Device, File, Demo };

    // A device that gives no first frame within this time raises TIMEOUT.
    static constexpr double kTimeoutSeconds = 5.0;
    // The demo clip in the asset folder's "demo".
    static constexpr const char* kDemoClip = "astronaut_320x240.avi";

    CameraSource();
    ~CameraSource() override;

    // The request: size in pixels, facing and frames per second (-1: any
    // rate). Size and rate apply at the next Initialize(); a new facing
    // starts a started source again with the other camera, which raises
    // "disposed" (when it was initialised) and later "initialised".
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }
    bool requestedFrontFacing() const { return requestedFrontFacing_; }
    float requestedFrameRate() const { return requestedFrameRate_; }
    void SetRequestedWidth(int width) { requestedWidth_ = width; }
    void SetRequestedHeight(int height) { requestedHeight_ = height; }
    void SetRequestedFrontFacing(bool front);
    void SetRequestedFrameRate(float fps) { requestedFrameRate_ = fps; }
    // The device node to use as the back camera (the front camera is the
    // next device); empty or not among the devices: the first device. Applies
    // at the next Initialize(); a camera file goes before it.
    const std::filesystem::path& requestedDevice() const { return requestedDevice_; }
    void SetRequestedDevice(const std::filesystem::path& node) { requestedDevice_ = node; }

    // The phone's front-camera low-light workaround: kept, not used here.
    bool frontCameraLowLightFix() const { return lowLightFix_; }
    void SetFrontCameraLowLightFix(bool on) { lowLightFix_ = on; }

    // Starts the camera chosen by the request and the process settings
    // (CameraFile(), else the devices, else the demo clip), disposing a
    // started one first. Returns at once: "initialised" or "error occurred"
    // follow from a later Update(), never from inside this call. The source
    // plays once initialised unless Pause() was called in the meantime.
    void Initialize();
    // "initialised" was raised and Dispose() has not been called since.
    bool IsInitialized() const { return state_ == State::Running; }
    // Initialised and not paused.
    bool IsPlaying() const { return state_ == State::Running && playing_; }
    // A new camera frame was put into GetMat() by this frame's Update().
    bool DidUpdateThisFrame() const { return didUpdate_; }
    // The current frame: 8-bit RGBA, rows top-down, the same object on every
    // call, overwritten by the next frame (its buffer is reused while the
    // size stays). Empty before "initialised" and after Dispose().
    cv::Mat& GetMat() { return mat_; }
    void Play();
    void Pause();
    // Stops the camera and drops the frames. Raises "disposed" from inside
    // the call when the source was initialised; does nothing when it is not
    // started.
    void Dispose();

    // Notifications, all on the main thread: "initialised" (GetMat() holds
    // the first frame with its final size), "disposed" (the frames are
    // gone), "error occurred" (the camera could not start, or stopped; a
    // running source raises "disposed" first).
    std::function<void()> onInitialized;
    std::function<void()> onDisposed;
    std::function<void(CameraErrorCode)> onErrorOccurred;

    // Frames per second the source states once initialised: a video file's
    // own rate, a picture's repeat rate, the rate a device granted. 0 when a
    // device does not say, or before "initialised". What arrives can be fewer
    // (a camera slowed by dim light, a screen slower than the file).
    double frameRate() const;

    Kind kind() const { return kind_; }
    // The device node or file of the current source (empty when none).
    const std::filesystem::path& sourcePath() const { return sourcePath_; }

    // The per-frame step: takes a new frame, raises pending notifications.
    // Add the source to its scene before the component that reads it, so
    // that both see the same frame.
    void Update() override;
    void OnDestroy() override { Dispose(); }

  private:
    enum class State { Idle, Starting, Running };

    void StartDevice(const std::filesystem::path& node);
    void StartFile(const std::filesystem::path& file, Kind kind);
    void FailToStart(CameraErrorCode code, const std::string& message);
    void RaisePendingError();
    void UpdateStarting();
    void UpdateRunning();
    // Stops the source without notifications; true when it was initialised.
    bool Release();
    void FailRunning(CameraErrorCode code, const std::string& message);
    double FileSeconds() const;

    int requestedWidth_ = 640;
    int requestedHeight_ = 480;
    bool requestedFrontFacing_ = false;
    float requestedFrameRate_ = 30;
    std::filesystem::path requestedDevice_;
    bool lowLightFix_ = false;

    State state_ = State::Idle;
    bool started_ = false;  // Initialize() called, Dispose() not since
    bool playing_ = true;
    bool didUpdate_ = false;
    std::optional<CameraErrorCode> pendingError_;
    Kind kind_ = Kind::None;
    std::filesystem::path sourcePath_;
    cv::Mat mat_;
    cv::Mat incoming_;  // the frame taken from the capture thread
    std::unique_ptr<CaptureThread> capture_;
    std::unique_ptr<FileFrames> file_;
    double startedAt_ = 0;      // engine time of Initialize()
    double playedSeconds_ = 0;  // file time before the last resume
    double resumedAt_ = 0;      // engine time of the last resume
    long fileFrame_ = 0;        // index of the file frame in mat_
};

}  // namespace platform
