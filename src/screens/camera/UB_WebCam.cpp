/*
 * Runs the camera screen: Update() takes each new camera frame through unmarked photo and
 * recording, face scan and marks, marked photo and recording, watch mode and finally the texture
 * on screen. Buttons mostly set flags that the next frame acts on, and the setUI methods then show
 * the buttons that fit the state. The camera's callbacks create and drop the texture, detector and
 * scanner, so these can be missing while the screen runs. Recordings pass through recorder_, which
 * writes on its own thread, into recordingFile_, which is committed or abandoned only after that
 * thread has ended.
 */
#include "screens/camera/UB_WebCam.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/CaptureProvenance.h"
#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/services/log.h"
#include "platform/services/whole_file.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "screens/camera/CameraScanner.h"
#include "screens/camera/CameraWatch.h"
#include "screens/camera/WebCamLayout.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "shell/MediaBrowserLaunch.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_Locale.h"

namespace {

using platform::ui::Widget;

// The settings the screen's detector scans with; the options' before it is set up.
DetectorSettings SettingsOf(const UB_FaceDetector* detector) {
    return detector ? detector->settings() : DetectorSettingsFromOptions(false);
}

void Show(Widget* widget, bool visible) {
    if (widget)
        widget->SetActive(visible);
}

// Does what a click on `button` does, when it is shown; false when it is not.
bool PressShown(platform::ui::Button* button) {
    if (!button || !button->active() || !button->interactable || !button->onClick)
        return false;
    button->onClick();
    return true;
}

// Writes `bytes` whole to a new file at `path`, never replacing one: when
// another file took the name meanwhile, the photo goes to the next free name.
// The name written is left in `path`.
bool WritePhoto(std::string& path, const std::vector<uchar>& bytes, std::string& error) {
    platform::WholeFile file;
    if (!file.Begin(path, platform::Existing::Keep) || !file.Write(bytes.data(), bytes.size())) {
        error = file.error();
        return false;
    }
    bool committed = file.Commit();
    // Only a taken name is worth another try, at most ten times; other failures end here. The
    // bytes are already in the temporary file, so Retarget() changes just the name they will get.
    for (int tries = 0; !committed && file.errorNumber() == EEXIST && tries < 10; ++tries) {
        path = UB_Options::getNewFileNameForPhoto();
        file.Retarget(path);
        committed = file.Commit();
    }
    if (!committed)
        error = file.error();
    return committed;
}

std::string FramesPerSecond(double fps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f frames per second", fps);
    return text;
}

// "m:ss" below an hour, "h:mm:ss" from there on.
std::string ElapsedText(double seconds) {
    // Fractions are cut and negative times count as 0: 75.9 gives "1:15". From 3600 on the minutes
    // wrap at 60, so 3661 gives "1:01:01".
    const long total = static_cast<long>(std::max(0.0, seconds));
    char text[32];
    if (total < 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    return text;
}

// The loaded table's text, or the built-in one when it has none.
std::string LocaleText(std::string UB_Locale::*field) {
    // Static, so the built-in table is made once, on the first call. The member pointer reads the
    // same field from either table, which keeps a text and its fallback paired.
    static const UB_LocaleDft builtIn;
    const std::string none;
    return tlx::TextOrBuiltIn(UB_Options::curLocale ? (*UB_Options::curLocale).*field : none,
                              builtIn.*field);
}

}  // namespace

// Defaulted here, where CameraScanner and CameraWatch are complete types, which a unique_ptr needs
// to delete them.
UB_WebCam::UB_WebCam() = default;
UB_WebCam::~UB_WebCam() = default;

void UB_WebCam::Awake() {
    cameraSource = scene()->FindComponent<platform::CameraSource>();
    fpsMonitor = scene()->FindComponent<platform::FPSMonitor>();
    ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    if (cameraSource) {
        // The callbacks are set before Start() can reach Initialize(), so the first onInitialized
        // already finds its handler.
        cameraSource->onInitialized = [this] { OnCameraSourceInitialized(); };
        cameraSource->onDisposed = [this] { OnCameraSourceDisposed(); };
        cameraSource->onErrorOccurred = [this](platform::CameraErrorCode code) {
            OnCameraSourceErrorOccurred(code);
        };
    }
    // Watch mode saves its photos through saveImage(), with a new file name for each, and an empty
    // path tells it that the photo was not saved. Its failures show no box once leaving_ is set.
    watch_ = std::make_unique<CameraWatch>(
        [this](const cv::Mat& frame) {
            return saveImage(UB_Options::getNewFileNameForPhoto(), frame, true);
        },
        [this](const std::string& text) {
            if (ErrHelper && !leaving_)
                ErrHelper->Error(tlx::MsgBox::TLX_MsgButtonType::OK, text);
        });
}

void UB_WebCam::Start() {
    // The menu normally loaded the options; a run that starts here loads them now.
    UB_Options::init();
    // The camera is told what to deliver before Init() initializes it.
    cameraSource->SetRequestedHeight(UB_Options::getCameraResulutionHeight());
    cameraSource->SetRequestedWidth(UB_Options::getCameraResulutionWidth());
    cameraSource->SetRequestedDevice(UB_Options::CameraDevice);
    cameraSource->SetRequestedFrontFacing(IsFrontFacing);
    cameraSource->SetRequestedFrameRate(static_cast<float>(UB_Options::getCameraFPS()));
    // Without permission the buttons are still put in their state, and Update() calls Init() once
    // access is there.
    if (UB_Options::isCameraAccess()) {
        Init();
        return;
    }
    setUIPlayPause();
    setUIScaneFace();
    setUIVideoRecord();
    UB_Options::AskCameraAccess();
}

void UB_WebCam::Init() {
    // Keeps Update() from initializing a second time.
    isInit = true;
    cameraSource->SetFrontCameraLowLightFix(true);
    cameraSource->Initialize();
    setUIPlayPause();
    setUIScaneFace();
    setUIVideoRecord();
    setUIWatch();
}

void UB_WebCam::OnCameraSourceInitialized() {
    cv::Mat& frame = cameraSource->GetMat();
    texture = std::make_unique<platform::Texture2D>(frame.cols, frame.rows);
    width = static_cast<float>(frame.cols);
    height = static_cast<float>(frame.rows);
    if (platform::Quad* quad = scene()->FindQuad(WebCamLayout::kQuad)) {
        // The quad is as large as the frame, one unit per pixel, which FitToScreen() relies on
        // when it derives the view from width and height.
        quad->size = {width, height};
        quad->position = {0, 0};
        quad->texture = texture.get();
    }
    FitToScreen();
    // The scanner was built on the old detector, so it must go before the next line destroys that
    // detector.
    scanner_.reset();
    UBFaceDetector = MakeFaceDetector(frame.rows, frame.cols, DetectorSettingsFromOptions(false));
    scanner_ = std::make_unique<CameraScanner>(*UBFaceDetector);
    // A new detector can have other settings, and the watch log and clips name the ones in use.
    if (watch_)
        watch_->SetDetector(UBFaceDetector->settings());
}

void UB_WebCam::FitToScreen() {
    if (width <= 0 || height <= 0)
        return;
    const float sw = static_cast<float>(platform::Screen::width());
    const float sh = static_cast<float>(platform::Screen::height());
    auto& view = scene()->camera();
    view.position = {0, 0};
    // The size is half the height the view covers, chosen so that the whole frame fits. A 640x480
    // frame on a 1080x1920 screen is limited by its width: 640 * 1920 / 1080 / 2 is about 569,
    // which makes the view 640 wide. On a 1920x1080 screen the height limits it, giving 240.
    view.orthographicSize = (sw / width < sh / height) ? (width * sh / sw) / 2 : height / 2;
}

void UB_WebCam::OnCameraSourceDisposed() {
    // The scanner goes before the detector it works on is disposed.
    scanner_.reset();
    if (UBFaceDetector)
        UBFaceDetector->Dispose();
    if (texture) {
        // The quad holds a plain pointer to the texture, so it is cleared before the texture is
        // freed.
        if (platform::Quad* quad = scene()->FindQuad(WebCamLayout::kQuad))
            quad->texture = nullptr;
        texture.reset();
    }
}

void UB_WebCam::OnCameraSourceErrorOccurred(platform::CameraErrorCode code) {
    platform::LogWarning(std::string("OnCameraSourceErrorOccurred ") +
                         platform::CameraErrorCodeName(code));
}

void UB_WebCam::Update() {
    // Escape (the phone's back key) leaves the screen as its back button does.
    if (platform::Input::GetButtonDown("Cancel")) {
        OnBackButtonClick();
        return;
    }
    if (!isInit) {
        if (!UB_Options::isCameraAccess())
            return;
        Init();
    }
    if (platform::Screen::width() != ScreenWidth || platform::Screen::height() != ScreenHeight) {
        calkScaleButton();
        FitToScreen();
    }
    HandleShortcuts();
    MeasureCameraRate();
    // Read after the shortcuts, so a recording that R has just started counts this frame, and kept
    // because a failed write below can end the recording.
    const bool recording = isRecordVideo;
    bool wrote = false;
    // The texture exists only between the camera's initialized and disposed callbacks, so testing
    // it also keeps frames out while the camera is not set up.
    const bool fresh = cameraSource->IsPlaying() && cameraSource->DidUpdateThisFrame() && texture;
    if (fresh) {
        cv::Mat& frame = cameraSource->GetMat();
        ++cameraFrameIndex_;
        wrote = isRecordVideo;
        // The marks are drawn into this same frame further down, so an unmarked photo or recording
        // has to take its copy first; the marked ones wait until after DrawMarks().
        if (isSavePhoto && !isSaveFaceTrace)
            saveImage(UB_Options::getNewFileNameForPhoto(), frame, false);
        if (isRecordVideo && !isSaveFaceTrace)
            WriteVideoFrame(frame);
        // The newest scan's marks go on every frame, also on one not scanned.
        if (displayFacePoints && scanner_) {
            scanner_->Offer(frame, cameraFrameIndex_,
                            CameraScanner::ScanWait(cameraSource->frameRate()));
            scanner_->DrawMarks(frame, cameraFrameIndex_);
        }
        if (isSavePhoto && isSaveFaceTrace)
            saveImage(UB_Options::getNewFileNameForPhoto(), frame, true);
        if (isRecordVideo && isSaveFaceTrace)
            WriteVideoFrame(frame);
        // Comes after both photo steps because saveImage() clears isSavePhoto: a sighting's photo
        // saved earlier would cancel a marked photo the user had asked for.
        if (isWatching())
            watch_->Frame(platform::Time::time(), frame, CurrentFaces(),
                          cameraSource->sourcePath().string());
        // A frame of another size than the texture is not uploaded, and the picture on screen
        // stays as it was.
        if (frame.cols == texture->width() && frame.rows == texture->height())
            platform::MatToTexture(frame, *texture);
    }
    const long scans = scanner_ ? scanner_->scansStarted() : 0;
    // Both must hold: a write that failed in this Update() has already ended the recording, and
    // its rate no longer matters.
    if (recording && isRecordVideo) {
        recordingRate_.Step(platform::Time::deltaTime(), cameraSource->IsPlaying(), wrote);
        // A new scanner counts from 0 again, so the difference can turn negative: 40 seen before
        // and 0 now counts as 0 scans, not -40.
        rateStats_.Step(platform::Time::deltaTime(), cameraSource->IsPlaying(), fresh,
                        std::max(0L, scans - scansSeen_), wrote);
    }
    // Updated without a recording too, so that the first step of the next one does not count the
    // scans made before it.
    scansSeen_ = scans;
    setUIPlayPause();
    setUIStatus();
}

void UB_WebCam::HandleShortcuts() {
    using platform::Input;
    using platform::Key;
    // A box waiting for its answer takes the keyboard.
    if (ErrHelper && ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::Show)
        return;
    // The first button of the chain that is shown gets the press. The marked variant stands first
    // because both are shown while the scan is on; R stops a running recording before it can start
    // another.
    if (Input::GetKeyDown(Key::Space))
        PressShown(Btn_MakePhotoFace) || PressShown(Btn_MakePhoto);
    if (Input::GetKeyDown(Key::R))
        PressShown(Btn_StopVideo) || PressShown(Btn_MakeVideoFace) || PressShown(Btn_MakeVideo);
    if (Input::GetKeyDown(Key::P))
        PressShown(Btn_Pause) || PressShown(Btn_Play);
    if (Input::GetKeyDown(Key::S))
        PressShown(Btn_NoScaneFace) || PressShown(Btn_ScaneFace);
}

void UB_WebCam::setUIStatus() {
    Show(Panel_Recording, isRecordVideo);
    if (isRecordVideo && Txt_RecordTime)
        Txt_RecordTime->text = ElapsedText(recordingRate_.seconds());
    if (isWatching() && Txt_WatchCount)
        Txt_WatchCount->text = watch_->CountText();
    if (Panel_Toast && Panel_Toast->active() && platform::Time::time() >= toastUntil_)
        Panel_Toast->SetActive(false);
}

void UB_WebCam::ShowToast(const std::string& text) {
    if (!Panel_Toast || !Txt_Toast)
        return;
    Txt_Toast->text = text;
    Panel_Toast->SetActive(true);
    toastUntil_ = platform::Time::time() + kToastSeconds;
    WebCamLayout::Arrange(*this);  // sized for the new text
}

void UB_WebCam::MeasureCameraRate() {
    // Like the frame-rate meter, over new camera frames and playing time only.
    if (!cameraSource->IsPlaying())
        return;
    cameraSeconds_ += platform::Time::deltaTime();
    if (cameraSource->DidUpdateThisFrame())
        ++cameraFrames_;
    // The rate is taken over at least one full second, then the count starts again: 30 frames in
    // 1.25 s give 24. RecordingStartRate() falls back on it when the camera states no rate.
    if (cameraSeconds_ >= 1.0) {
        cameraFps_ = static_cast<float>(cameraFrames_ / cameraSeconds_);
        cameraFrames_ = 0;
        cameraSeconds_ = 0;
    }
}

void UB_WebCam::OnDestroy() {
    // A recording still open is closed so that its file is complete.
    leaving_ = true;
    StopRecording();
    if (watch_)
        watch_->Stop();
    if (cameraSource)
        cameraSource->Dispose();
    // Repeated here for a screen without a camera source, where no disposed callback runs; the
    // scanner again goes before its detector.
    scanner_.reset();
    if (UBFaceDetector)
        UBFaceDetector->Destroy();
}

void UB_WebCam::OnPlayButtonClick() {
    cameraSource->Play();
    setUIPlayPause();
}

void UB_WebCam::OnPauseButtonClick() {
    cameraSource->Pause();
    setUIPlayPause();
}

void UB_WebCam::OnBtnScaneFace() {
    // Switched before the test below, which then ends watch mode through the same path as its
    // button. A recording in progress goes on, without marks or faces from here.
    displayFacePoints = !displayFacePoints;
    // Watch mode needs the scan.
    if (!displayFacePoints && isWatching())
        OnBtnWatch();
    setUIScaneFace();
    setUIVideoRecord();
}

void UB_WebCam::OnChangeCameraButtonClick() {
    // A recording is not stopped by the switch; the recorder scales frames of another size to the
    // size it was opened with.
    IsFrontFacing = !IsFrontFacing;
    cameraSource->SetRequestedFrontFacing(IsFrontFacing);
}

void UB_WebCam::OnBackButtonClick() {
    platform::SceneManager::LoadScene("UB_MainMenu");
}

void UB_WebCam::onBtnPhotoFileBrowser() {
    OpenMediaBrowser(MediaBrowserKind::Photo);
}

void UB_WebCam::onBtnVideoFileBrowser() {
    OpenMediaBrowser(MediaBrowserKind::Video);
}

void UB_WebCam::setUIPlayPause() {
    const bool playing = cameraSource && cameraSource->IsPlaying();
    Show(Btn_Pause, playing);
    Show(Btn_Play, !playing);
    WebCamLayout::Arrange(*this);
}

void UB_WebCam::setUIScaneFace() {
    Show(Btn_NoScaneFace, displayFacePoints);
    Show(Btn_ScaneFace, !displayFacePoints);
    Show(Btn_Watch, displayFacePoints);
    WebCamLayout::Arrange(*this);
}

void UB_WebCam::calkScaleButton() {
    ScreenWidth = platform::Screen::width();
    ScreenHeight = platform::Screen::height();
    const bool portrait = ScreenWidth < ScreenHeight;
    // Anchors are fractions of the screen: upright, the two menus take the top and bottom tenth,
    // otherwise the left and right tenth. The top menu's anchorMax.y is never set here and keeps
    // the value it has.
    if (portrait) {
        Panel_MenuTop->anchorMax.x = 1;
        Panel_MenuTop->anchorMin = {0, 0.9f};
        Panel_MenuBottom->anchorMin = {0, 0};
        Panel_MenuBottom->anchorMax = {1, 0.1f};
    } else {
        Panel_MenuTop->anchorMax.x = 0.1f;
        Panel_MenuTop->anchorMin = {0, 0};
        Panel_MenuBottom->anchorMin = {0.9f, 0};
        Panel_MenuBottom->anchorMax = {1, 1};
    }
    WebCamLayout::Arrange(*this);
}

// --- Photos and recordings -------------------------------------------------

void UB_WebCam::onBtnSavePhoto(bool isSaveTrace) {
    // Photos and recordings share this flag. The photo buttons are hidden while recording, so a
    // click on one cannot switch the marks of a running recording.
    isSaveFaceTrace = isSaveTrace;
    // Only a request: Update() saves the next new camera frame, so on a paused picture the photo
    // waits until it plays again.
    isSavePhoto = true;
    setUIVideoRecord();
}

void UB_WebCam::onBtnStartRecord(bool isSaveTrace) {
    isSaveFaceTrace = isSaveTrace;
    StartRecording(UB_Options::getNewFileNameForVideo());
    setUIVideoRecord();
}

void UB_WebCam::onBtnStopRecord() {
    StopRecording();
    setUIVideoRecord();
}

std::string UB_WebCam::saveImage(std::string pSavePath, const cv::Mat& saveMat, bool marks) {
    // Cleared before anything can fail, so a failed save is reported once and not tried again with
    // every frame.
    isSavePhoto = false;
    cv::cvtColor(saveMat, bgraPhoto_, cv::COLOR_RGBA2BGRA);
    tlx::FileBrowser::TLX_PathCategoris::makeDirs(pSavePath);
    std::vector<uchar> png;
    std::string error;
    bool saved = false;
    try {
        saved = cv::imencode(".png", bgraPhoto_, png);
        if (saved) {
            auto provenance =
                CaptureProvenance(SettingsOf(UBFaceDetector.get()),
                                  cameraSource->sourcePath().string(), marks, CurrentFaces());
            // Hashed from the very pixels that were encoded, in the same channel order.
            provenance.pixelHash = tlx::FileBrowser::PixelHash(bgraPhoto_);
            std::string why;
            // A photo whose provenance cannot be added is still saved.
            if (!tlx::FileBrowser::AddProvenanceToPng(png, provenance, why))
                platform::LogWarning("photo provenance: " + why);
            saved = WritePhoto(pSavePath, png, error);
        }
        // WritePhoto() sets its own error, so an empty one here means that imencode() returned
        // false without throwing.
        if (error.empty() && !saved)
            error = "the picture could not be encoded";
    } catch (const cv::Exception& e) {
        error = e.what();
    }
    if (!saved) {
        platform::LogError("Zozov photo save failed: '" + pSavePath + "': " + error);
        if (ErrHelper)
            ErrHelper->Error(tlx::MsgBox::TLX_MsgButtonType::OK, "Error Save Photo");
        return {};
    }
    platform::LogInfo("Zozov photo save: '" + pSavePath + "'");
    const std::string name = std::filesystem::path(pSavePath).filename().string();
    std::string toast;
    if (!tlx::TryFormat(LocaleText(&UB_Locale::Info_SavePhoto), tlx::FormatArgs({name}), toast))
        toast = name;  // a table whose pattern is broken still names the file
    ShowToast(toast);
    return pSavePath;
}

void UB_WebCam::StartRecording(const std::string& path) {
    if (isRecordVideo || !cameraSource->IsPlaying())
        return;
    savePath = path;
    tlx::FileBrowser::TLX_PathCategoris::makeDirs(savePath);
    // The size is fixed for the whole recording, from the frame the camera was initialized with.
    videoSize_ = cv::Size(static_cast<int>(width), static_cast<int>(height));
    const double fps = RecordingStartRate();
    bool opened = false;
    std::string error;
    std::error_code ec;
    // The frames go to a temporary file that takes this name once complete.
    if (std::filesystem::exists(savePath, ec)) {
        error = "the file exists already";
    } else if (recordingFile_.Begin(savePath, error)) {
        // Set before Open() starts the recorder's thread, which adds faces to this provenance from
        // the first frame on. The list starts empty so that it holds only faces of frames handed
        // to the recorder.
        recordingFile_.SetProvenance(CaptureProvenance(SettingsOf(UBFaceDetector.get()),
                                                       cameraSource->sourcePath().string(),
                                                       isSaveFaceTrace, {}));
        opened = recorder_.Open(recordingFile_, fps, videoSize_, error);
    }
    if (!opened) {
        if (ErrHelper)
            ErrHelper->Error(tlx::MsgBox::TLX_MsgButtonType::OK, "Error Start Recording");
        platform::LogError("writer.isOpened() false, for:'" + savePath + "': " + error);
        recordingFile_.Abandon();
        return;
    }
    // Set only once the recorder is open, since Update() pushes frames as soon as it sees this
    // flag.
    isRecordVideo = true;
    recordingRate_.Start(fps);
    rateStats_.Start();
}

double UB_WebCam::RecordingStartRate() const {
    // One frame is written per camera frame (not per screen frame, which can
    // come faster), so the camera's rate is the file's.
    if (const double stated = cameraSource->frameRate(); stated > 0)
        return stated;
    // A measured rate exists only after a full second of play. Before that the rate set in the
    // options is used, or 30 when it is 0. A wrong guess is made good by Correction() when the
    // recording stops.
    if (cameraFps_ > 0)
        return cameraFps_;
    return UB_Options::getCameraFPS() > 0 ? UB_Options::getCameraFPS() : 30;
}

void UB_WebCam::WriteVideoFrame(const cv::Mat& frame) {
    // Written on the recorder's thread, in order; a failed write comes back
    // with a later frame.
    recorder_.Push(frame, CurrentFaces());
    if (std::string error; recorder_.TakeFailure(error))
        FailRecording(error);
}

std::vector<TrackedRect> UB_WebCam::CurrentFaces() const {
    // With the scan off the scanner may still hold older marks, which must not be noted as faces
    // of the present frame.
    if (!displayFacePoints || !scanner_)
        return {};
    // Returned as a copy, so the recorder's thread never reads the scanner's own list. The faces
    // are those of the newest scan, which may be a few frames old.
    return scanner_->marks().trackedRects;
}

void UB_WebCam::FailRecording(const std::string& reason) {
    // Abort() joins the recorder's thread, which still uses the file, so it has to come before
    // Abandon(). After StopRecording() has closed the recorder there is no thread left to join.
    recorder_.Abort();
    recordingFile_.Abandon();
    isRecordVideo = false;
    platform::LogError("recording stopped: '" + savePath + "': " + reason);
    ReportRecordingError(reason);
    setUIVideoRecord();
    setUIStatus();
}

void UB_WebCam::ReportRecordingError(const std::string& reason) {
    // A screen being left shows no box; the log has the line.
    if (!ErrHelper || leaving_)
        return;
    std::string text;
    // A translated pattern that cannot be formatted still leaves the user the bare reason.
    if (!tlx::TryFormat(LocaleText(&UB_Locale::Error_SaveVideo), tlx::FormatArgs({reason}), text))
        text = reason;
    ErrHelper->Error(tlx::MsgBox::TLX_MsgButtonType::OK, text);
}

void UB_WebCam::StopRecording() {
    if (!isRecordVideo)
        return;
    // Close() writes the frames still queued, so a failure can arise in this call, with no later
    // frame to bring it back; it is therefore asked for right after. Close() also releases the
    // writer, which Commit() requires.
    recorder_.Close();
    if (std::string error; recorder_.TakeFailure(error)) {
        FailRecording(error);
        return;
    }
    isRecordVideo = false;
    platform::LogInfo("recording: " + rateStats_.Summary());
    // The frames came at another rate than the header states: the file
    // states the true one, so it plays at the speed it was filmed.
    const double fps = recordingRate_.Correction();
    if (fps > 0)
        platform::LogInfo("recording: " + std::to_string(recordingRate_.frames()) +
                          " frames came at " + FramesPerSecond(fps) + ", not at " +
                          FramesPerSecond(recordingRate_.statedFps()) +
                          "; the file states the true rate");
    std::string error;
    // Commit() may change savePath to a suffixed name, so the log line below names the file really
    // written.
    if (!recordingFile_.Commit(fps, savePath, error)) {
        platform::LogError("recording not saved: '" + savePath + "': " + error);
        ReportRecordingError(error);
        return;
    }
    platform::LogInfo("recording saved: '" + savePath + "'");
}

void UB_WebCam::setUIVideoRecord() {
    // Stop takes the place of the other buttons while recording. The two face buttons also need
    // the scan, so this runs after each change of either state.
    Show(Btn_StopVideo, isRecordVideo);
    Show(Btn_MakeVideo, !isRecordVideo);
    Show(Btn_MakePhoto, !isRecordVideo);
    Show(Btn_VideoFiles, !isRecordVideo);
    Show(Btn_PhotoFiles, !isRecordVideo);
    Show(Btn_MakeVideoFace, !isRecordVideo && displayFacePoints);
    Show(Btn_MakePhotoFace, !isRecordVideo && displayFacePoints);
    WebCamLayout::Arrange(*this);
}

// --- Watch mode ------------------------------------------------------------

bool UB_WebCam::isWatching() const {
    return watch_ && watch_->on();
}

void UB_WebCam::OnBtnWatch() {
    if (!watch_)
        return;
    // Ending is possible at any time, while starting needs the scan, because watch mode lives on
    // the tracked faces.
    if (watch_->on())
        watch_->Stop();
    else if (displayFacePoints)
        watch_->Start();
    setUIWatch();
}

void UB_WebCam::OnWatchClip(bool on) {
    if (watch_)
        watch_->SetClips(on);
}

void UB_WebCam::setUIWatch() {
    if (Btn_Watch) {
        // The icon shows what the next click does, not the present state.
        const std::string icon = isWatching() ? "watch_off" : "watch";
        Btn_Watch->icon = platform::ui::Sprite::Whole(platform::ui::LoadIcon(icon));
        // The name is captured by value because the tooltip is asked for after this method has
        // returned.
        Btn_Watch->tooltipSource = [icon] { return UB_Options::IconTooltip(icon); };
    }
    if (TG_WatchClip) {
        TG_WatchClip->label = LocaleText(&UB_Locale::Label_WatchClip);
        TG_WatchClip->tooltipSource = [] { return LocaleText(&UB_Locale::Tip_WatchClip); };
    }
    Show(Panel_Watch, isWatching());
    setUIStatus();
    WebCamLayout::Arrange(*this);
}
