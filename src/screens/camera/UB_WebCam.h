#pragma once
// UB_WebCam is the camera screen: it shows the live camera picture on a quad
// fitted to the screen, scans every new camera frame for faces while scanning
// is on, and draws them in; from its two bars the user pauses and resumes,
// switches camera, turns scanning on and off, saves photos and records
// Motion-JPEG videos with or without the marks, opens the galleries and goes
// back to the main menu. Photos go to the app data folder's "photo", videos to
// its "video", under UTC names. A recording states the camera's own frame
// rate, and the rate its frames really came at when that differs; it is
// written under a temporary name and named only when closed whole (the stop
// button or leaving the screen); a file that cannot be written stops it with
// the error box, and nothing of it is left.
//
// Keyboard shortcuts do what the shown buttons do: Space a photo (with marks
// while scanning), R starts a recording (with marks while scanning) or stops
// it, P pauses or resumes, S turns scanning on or off, Escape goes back. They
// also work with the controls hidden, but not while a message box waits.
//
// While recording, a red dot and the recorded time (paused time left out)
// show at the picture's corner; a saved photo is acknowledged by a toast with
// its file name for kToastSeconds; a failed one shows the error box instead.
//
// Capture order for each new camera frame: a plain photo and a plain
// recording take the frame before the faces are drawn, the ones with marks
// after. Nothing is scanned, saved or recorded while the picture is paused.
// The scans run on a CameraScanner (when one is slower than the camera, frames
// go unscanned and show the newest marks), the recording's encoding on a
// FrameRecorder, which keeps every frame in order.
//
// Watch mode (Btn_Watch, shown while scanning) saves a marked photo of each
// new face and logs it (CameraWatch); TG_WatchClip adds a clip around each
// sighting. The count of sightings shows at the picture's corner while it
// is on. Turning scanning off, leaving the screen or quitting ends it, and a
// clip in progress is saved with the frames it has.
#include <memory>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "platform/camera/camera_source.h"
#include "platform/engine/component.h"
#include "platform/engine/fps_monitor.h"
#include "platform/gui/texture.h"
#include "screens/camera/CameraRateStats.h"
#include "screens/camera/FrameRecorder.h"
#include "screens/camera/RecordingFile.h"
#include "screens/camera/RecordingRate.h"

class CameraWatch;
class UB_FaceDetector;
class CameraScanner;

namespace platform::ui {
class Widget;
class Panel;
class Button;
class Text;
class Toggle;
}  // namespace platform::ui

namespace tlx::MsgBox {
class TLX_MsgBox;
}

class UB_WebCam : public platform::Component {
  public:
    UB_WebCam();
    ~UB_WebCam() override;

    platform::ui::Panel* Panel_MenuTop = nullptr;
    platform::ui::Button* Btn_Play = nullptr;
    platform::ui::Button* Btn_Pause = nullptr;
    platform::ui::Button* Btn_ScaneFace = nullptr;
    platform::ui::Button* Btn_NoScaneFace = nullptr;
    platform::ui::Panel* Panel_MenuBottom = nullptr;
    platform::ui::Button* Btn_PhotoFiles = nullptr;
    platform::ui::Button* Btn_MakePhoto = nullptr;
    platform::ui::Button* Btn_MakePhotoFace = nullptr;
    platform::ui::Button* Btn_MakeVideoFace = nullptr;
    platform::ui::Button* Btn_MakeVideo = nullptr;
    platform::ui::Button* Btn_StopVideo = nullptr;
    platform::ui::Button* Btn_VideoFiles = nullptr;
    // The status layer: the recording indicator and the toast.
    platform::ui::Panel* Panel_Recording = nullptr;
    platform::ui::Panel* Img_RecordDot = nullptr;
    platform::ui::Text* Txt_RecordTime = nullptr;
    platform::ui::Panel* Panel_Toast = nullptr;
    platform::ui::Text* Txt_Toast = nullptr;
    static constexpr double kToastSeconds = 2.5;
    // Watch mode: its button in the upper bar, and over the picture the
    // count of sightings and the clip toggle.
    platform::ui::Button* Btn_Watch = nullptr;
    platform::ui::Panel* Panel_Watch = nullptr;
    platform::ui::Text* Txt_WatchCount = nullptr;
    platform::ui::Toggle* TG_WatchClip = nullptr;
    // Scanning is on; the camera in use faces the user. Both last the whole run.
    static inline bool displayFacePoints = true;
    static inline bool IsFrontFacing = false;
    std::unique_ptr<UB_FaceDetector> UBFaceDetector;
    std::unique_ptr<platform::Texture2D> texture;
    platform::CameraSource* cameraSource = nullptr;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    float width = 0;
    float height = 0;
    bool isRecordVideo = false;
    bool isSaveFaceTrace = false;
    bool isSavePhoto = false;
    std::string savePath;
    platform::FPSMonitor* fpsMonitor = nullptr;
    tlx::MsgBox::TLX_MsgBox* ErrHelper = nullptr;
    bool isInit = false;

    // Control handlers.
    void OnPlayButtonClick();
    void OnPauseButtonClick();
    void OnBtnScaneFace();
    void OnChangeCameraButtonClick();
    void OnBackButtonClick();
    void onBtnPhotoFileBrowser();
    void onBtnVideoFileBrowser();
    void onBtnSavePhoto(bool isSaveTrace);
    void onBtnStartRecord(bool isSaveTrace);
    void onBtnStopRecord();
    void OnBtnWatch();
    void OnWatchClip(bool on);
    bool isWatching() const;

    // Camera source notifications.
    void OnCameraSourceInitialized();
    void OnCameraSourceDisposed();
    void OnCameraSourceErrorOccurred(platform::CameraErrorCode code);

    // Refreshes which controls show.
    void setUIPlayPause();
    void setUIScaneFace();
    void setUIVideoRecord();
    void setUIWatch();
    // Lays the two bars out for the screen's orientation.
    void calkScaleButton();
    // Shows `text` in the toast for kToastSeconds of app time.
    void ShowToast(const std::string& text);

    void Init();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // Saves a photo (with marks or not, as its provenance says): the path
    // written, empty when it was not saved (the error box says why).
    std::string saveImage(std::string pSavePath, const cv::Mat& saveMat, bool marks);
    void StartRecording(const std::string& path);
    void StopRecording();
    void WriteVideoFrame(const cv::Mat& frame);
    // The faces being tracked, when the detector runs (none else).
    std::vector<TrackedRect> CurrentFaces() const;
    // Stops a recording whose file cannot be written, removes the file and
    // says why in the error box.
    void FailRecording(const std::string& reason);
    void ReportRecordingError(const std::string& reason);
    // The rate a new recording states: the camera's own, else the measured
    // one, else the requested one (30 when none).
    double RecordingStartRate() const;
    void FitToScreen();
    void MeasureCameraRate();
    void setUIStatus();
    void HandleShortcuts();

    cv::Mat bgraPhoto_;  // a photo in OpenCV's channel order
    cv::Size videoSize_;
    RecordingRate recordingRate_;
    RecordingFile recordingFile_;
    FrameRecorder recorder_;     // writes recordingFile_ while recording
    CameraRateStats rateStats_;  // the open recording's frame counts
    long cameraFrameIndex_ = 0;  // new camera frames taken so far
    long scansSeen_ = 0;         // the scanner's scans by the last frame
    // Scans UBFaceDetector's frames (made with it, and gone before it).
    std::unique_ptr<CameraScanner> scanner_;
    std::unique_ptr<CameraWatch> watch_;
    bool leaving_ = false;   // the screen is being torn down
    double toastUntil_ = 0;  // app time at which the toast goes
    // New camera frames per second of playing time (0 until measured).
    float cameraFps_ = 0;
    int cameraFrames_ = 0;
    double cameraSeconds_ = 0;

  public:
    float cameraFrameRate() const { return cameraFps_; }
    // The frames' scanner (none before the camera started), and the frame
    // counts of the recording that is open or closed last.
    const CameraScanner* scanner() const { return scanner_.get(); }
    const CameraRateStats& recordingStats() const { return rateStats_; }
};
