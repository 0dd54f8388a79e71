/*
 * Playback is driven by the capture's own position. Start opens the file through Run, then Update
 * decides by the clock when a frame is due and has ShowNextFrame grab, scan and show it. The bar,
 * the end test, the face tracking and the jumps all derive from Position, which stands one past
 * the frame last grabbed. Buttons and keys set isPlaying, isLoop, isEnd and fps or seek the
 * capture, and later Updates act on that. The detector, texture and moments_ exist only once Run
 * has opened a video.
 */
#include "screens/video/UB_VideoPlayerCV.h"

#include <cmath>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/services/log.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "screens/video/FaceMoments.h"
#include "screens/video/VideoPlayerLayout.h"
#include "screens/video/VideoScreenParts.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace parts = VideoScreenParts;
using tlx::FileBrowser::TLX_FileBrowseOption;

// Defined here because the header only forward-declares UB_FaceDetector and FaceMoments, and a
// unique_ptr needs the complete type to delete its object.
UB_VideoPlayerCV::UB_VideoPlayerCV() = default;
UB_VideoPlayerCV::~UB_VideoPlayerCV() = default;

void UB_VideoPlayerCV::Awake() {
    ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
}

void UB_VideoPlayerCV::Start() {
    UB_Options::init();
    // Read at the start so that OnDestroy passes ForgetHandedFile the count as it was when this
    // screen took its file, not the one current on leaving.
    handOverCount_ = TLX_FileBrowseOption::handOverCount;
    capture = cv::VideoCapture();
    const std::string& handed = TLX_FileBrowseOption::playFileName;
    if (handed.empty()) {
        parts::ShowOpenError(ErrHelper, handed);
    } else {
        couple_avi_filepath = handed;
    }
    // Comes before the button updates because a successful Run sets isPlaying. It is called for an
    // empty name too: that is no regular file, so the capture stays closed.
    Run();
    setUIPlayPause();
    setUIScaneFace();
    setUIPlayLoop();
    if (ShowMoments(moments_.get(), Slider_ProgresBar, Btn_PrevMoment, Btn_NextMoment))
        Arrange();
}

void UB_VideoPlayerCV::Run() {
    rgbMat = cv::Mat();
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give false instead of throwing,
    // so it ends in the same open-error branch as a file the decoder refuses.
    try {
        // Only files: FFmpeg would also follow protocol addresses.
        if (std::filesystem::is_regular_file(couple_avi_filepath, ec))
            capture.open(couple_avi_filepath, cv::CAP_FFMPEG);
    } catch (const cv::Exception& e) {
        platform::LogWarning("Exception on load video: '" + couple_avi_filepath + "'\n" + e.what());
        capture.release();
    }
    if (!capture.isOpened()) {
        // The empty name was reported when the screen started.
        if (!couple_avi_filepath.empty())
            parts::ShowOpenError(ErrHelper, couple_avi_filepath);
        return;
    }
    frameWidth = Property(cv::CAP_PROP_FRAME_WIDTH);
    frameHeight = Property(cv::CAP_PROP_FRAME_HEIGHT);
    // fps is the pace the speed buttons change, while MidFps keeps the starting rate for the speed
    // ratio in setUIProgresBar: from 25, one slower step gives 12.5 / 25 = 0.5.
    fps = MidFps = parts::PlausibleRate(Property(cv::CAP_PROP_FPS));
    const double count = Property(cv::CAP_PROP_FRAME_COUNT);
    // A count of 0 means unknown: Update then skips its test against the count and finds the end
    // by a failed grab. The check also keeps a negative value out of the unsigned cast.
    frameCount_ = count > 0 ? static_cast<uint64_t>(count) : 0;
    if (Slider_ProgresBar) {
        Slider_ProgresBar->SetWholeNumbers(true);
        Slider_ProgresBar->SetRange(0, static_cast<float>(frameCount_));
    }
    const int cols = static_cast<int>(frameWidth);
    const int rows = static_cast<int>(frameHeight);
    texture = std::make_unique<platform::Texture2D>(cols, rows, platform::TextureFormat::RGB24);
    if (platform::Quad* quad = scene()->FindQuad(VideoPlayerLayout::kQuad)) {
        quad->size = {static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
        quad->position = {0, 0};
        // The quad gets a plain pointer while this screen keeps ownership, which is why OnDestroy
        // clears it.
        quad->texture = texture.get();
    }
    // Fitted once: a turn of the screen keeps this fit.
    auto& view = scene()->camera();
    view.position = {0, 0};
    view.orthographicSize =
        parts::FitHalfHeight(static_cast<float>(platform::Screen::width()),
                             static_cast<float>(platform::Screen::height()),
                             static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    const DetectorSettings settings = DetectorSettingsFromOptions(false);
    // Rows come before columns here and for FaceMoments, the reverse of the Texture2D arguments
    // above.
    UBFaceDetector = MakeFaceDetector(rows, cols, settings);
    moments_ = std::make_unique<FaceMoments>(couple_avi_filepath, rows, cols, settings);
    isPlaying = true;
    setUIProgresBar();
}

void UB_VideoPlayerCV::Update() {
    parts::ClearAnswered(ErrHelper);
    if (Keys())
        return;
    Arrange();
    if (!capture.isOpened())
        return;
    if (isPlaying) {
        const auto now = static_cast<float>(platform::Time::time());
        if (now >= nextTimeCapturaFrame) {
            // Counted from now and not from the missed due time, so a slow step causes no burst of
            // catch-up frames. At 25 fps the next frame is due 0.04 s later. One Update shows at
            // most one frame, so the update rate caps the real speed.
            nextTimeCapturaFrame = now + 1 / fps;
            // After the last of 100 frames the position is 100, which meets the count. The clamp
            // to 0 stops a negative position from becoming a huge unsigned number.
            if (frameCount_ > 0 &&
                static_cast<uint64_t>(std::max<int64_t>(Position(), 0)) >= frameCount_)
                ReachEnd();
            // Tested again because ReachEnd may just have stopped playback; when looping it stays
            // true and decoding goes on in this same step.
            if (isPlaying) {
                if (!ShowNextFrame()) {
                    // The file ends before the count it claims: this is its end.
                    const int64_t at = Position();
                    // If 100 frames are claimed but grabbing fails at position 97, the count and
                    // the bar's range drop to 97, and later passes end by the count test. A
                    // failure at position 0 leaves the count alone, as it says nothing about the
                    // length.
                    if (at > 0 && (frameCount_ == 0 || static_cast<uint64_t>(at) < frameCount_)) {
                        frameCount_ = static_cast<uint64_t>(at);
                        if (Slider_ProgresBar)
                            Slider_ProgresBar->SetRange(0, static_cast<float>(frameCount_));
                    }
                    ReachEnd();
                }
            }
        }
    }
    // Every frame, so that a drag on the bar is put back at once.
    setUIProgresBar();
    // The position less one is the frame last grabbed, or -1 before the first grab and just after
    // a rewind.
    if (moments_)
        moments_->Step(Position() - 1, isPlaying, fps);
    if (ShowMoments(moments_.get(), Slider_ProgresBar, Btn_PrevMoment, Btn_NextMoment))
        Arrange();
}

bool UB_VideoPlayerCV::Keys() {
    using platform::Input;
    using platform::Key;
    if (!Input::GetButton("Cancel")) {
        // Going back needs an earlier Update that saw the key up; the press then disarms it until
        // the key is released.
        backArmed_ = true;
    } else if (backArmed_ && Input::GetButtonDown("Cancel")) {
        backArmed_ = false;
        OnBackButtonClick();
        return true;
    }
    // The keys belong to an open message box.
    if (ErrHelper && ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::Show)
        return false;
    if (Input::GetKeyDown(Key::Space)) {
        // Passing the current state as isPause makes the key a toggle: true while playing asks for
        // a pause.
        OnBtnPlayPayse(isPlaying);
    } else if (Input::GetKeyDown(Key::LeftBracket)) {
        OnBtnPlaySlow();
    } else if (Input::GetKeyDown(Key::RightBracket)) {
        OnBtnPlayFaster();
    } else if (Input::GetKeyDown(Key::Comma)) {
        JumpToMoment(false);
    } else if (Input::GetKeyDown(Key::Period)) {
        JumpToMoment(true);
    }
    return false;
}

bool UB_VideoPlayerCV::ShowNextFrame() {
    bool grabbed = false;
    try {
        grabbed = capture.grab() && parts::RetrieveRgb(capture, rgbMat);
    } catch (const cv::Exception& e) {
        platform::LogWarning(std::string("Video frame cannot be decoded: ") + e.what());
        return false;
    }
    if (!grabbed)
        return false;
    // Runs after the grab, so the position less one is the index of the picture now in rgbMat, and
    // before the scan that uses the detector. It is told of unscanned frames too.
    tracking_.Before(UBFaceDetector.get(), Position() - 1);
    // Scanning works on rgbMat itself, so it has to precede ShowFrame for the marks to be in the
    // picture shown.
    if (displayFacePoints)
        parts::ScanFrame(UBFaceDetector.get(), rgbMat);
    parts::ShowFrame(rgbMat, texture.get());
    return true;
}

void UB_VideoPlayerCV::JumpToMoment(bool next) {
    if (!moments_ || !capture.isOpened())
        return;
    const std::optional<long> target = MomentToJumpTo(*moments_, Position() - 1, next, isPlaying);
    if (!target)
        return;
    try {
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(*target));
    } catch (const cv::Exception& e) {
        platform::LogWarning(std::string("Video seek failed: ") + e.what());
        return;
    }
    // Left set, this would make the next play rewind to frame 0 instead of going on from the
    // moment jumped to.
    isEnd = false;
    tracking_.Restart();
    // While playing, the next due Update decodes the target; paused, nothing else would, so it is
    // shown here.
    if (!isPlaying)
        ShowNextFrame();
}

// Looping only moves the capture and leaves isPlaying set. Otherwise playback stops and isEnd
// tells OnBtnPlayPayse to rewind on the next play.
void UB_VideoPlayerCV::ReachEnd() {
    if (isLoop) {
        try {
            capture.set(cv::CAP_PROP_POS_FRAMES, 0);
        } catch (const cv::Exception& e) {
            platform::LogWarning(std::string("Video seek failed: ") + e.what());
        }
        return;
    }
    isPlaying = false;
    isEnd = true;
    setUIPlayPause();
}

void UB_VideoPlayerCV::OnDestroy() {
    moments_.reset();
    TLX_FileBrowseOption::ForgetHandedFile(handOverCount_);
    capture.release();
    if (UBFaceDetector) {
        UBFaceDetector->Dispose();
        UBFaceDetector->Destroy();
    }
    // The quad belongs to the scene and may outlive this screen, whose texture it would otherwise
    // still point to.
    if (platform::Quad* quad = scene()->FindQuad(VideoPlayerLayout::kQuad))
        quad->texture = nullptr;
    rgbMat.release();
}

// NaN and a failed query both become 0, which callers read as unknown; converting NaN to an
// integer would be undefined.
double UB_VideoPlayerCV::Property(int property) const {
    try {
        const double value = capture.get(property);
        return std::isnan(value) ? 0 : value;
    } catch (const cv::Exception&) {
        return 0;
    }
}

// Index of the frame to be grabbed next: 0 at the start, 1 once frame 0 has been grabbed.
int64_t UB_VideoPlayerCV::Position() const {
    return static_cast<int64_t>(std::trunc(Property(cv::CAP_PROP_POS_FRAMES)));
}

void UB_VideoPlayerCV::setUIProgresBar() {
    if (!capture.isOpened())
        return;
    const int64_t at = Position();
    if (Slider_ProgresBar)
        Slider_ProgresBar->SetValue(static_cast<float>(at), false);
    // The ratio falls back to 0 when MidFps is 0, avoiding a division by zero.
    if (InfoText)
        InfoText->text = parts::ProgressText(at, frameCount_, MidFps == 0 ? 0.0f : fps / MidFps);
}

void UB_VideoPlayerCV::Arrange() {
    VideoPlayerLayout::Arrange(Panel_MenuTop, Panel_MenuBot, InfoText);
}

void UB_VideoPlayerCV::setUIPlayPause() {
    parts::ShowOneOf(Btn_Pause, Btn_Play, isPlaying);
    Arrange();
}

void UB_VideoPlayerCV::setUIScaneFace() {
    parts::ShowOneOf(Btn_NoScaneFace, Btn_ScaneFace, displayFacePoints);
    Arrange();
}

void UB_VideoPlayerCV::setUIPlayLoop() {
    parts::ShowOneOf(Btn_PlayNoLoop, Btn_PlayLoop, isLoop);
    Arrange();
}

void UB_VideoPlayerCV::OnBtnPlayPayse(bool isPause) {
    isPlaying = !isPause;
    setUIPlayPause();
    // A finished 100-frame video stands at position 100, so without the rewind the next Update
    // would reach the end again at once.
    if (isPlaying && isEnd) {
        try {
            capture.set(cv::CAP_PROP_POS_FRAMES, 0);
        } catch (const cv::Exception& e) {
            platform::LogWarning(std::string("Video seek failed: ") + e.what());
        }
        isEnd = false;
    }
}

void UB_VideoPlayerCV::OnBtnPlayLoop(bool IsLoop) {
    isLoop = IsLoop;
    setUIPlayLoop();
}

void UB_VideoPlayerCV::OnBtnScaneFace(bool isdisplayFacePoints) {
    // Faces followed before scanning was switched off are not on screen any more.
    if (isdisplayFacePoints && !displayFacePoints)
        tracking_.Restart();
    displayFacePoints = isdisplayFacePoints;
    setUIScaneFace();
}

// Halves the pace down to MinFps: 25, 12.5, 6.25 and so on to 1. The frame already scheduled keeps
// its due time, so the change shows from the one after. Once clamped, doubling runs 2, 4, 8, 16,
// 32 and misses 25.
void UB_VideoPlayerCV::OnBtnPlaySlow() {
    fps *= 0.5f;
    if (fps < MinFps)
        fps = MinFps;
}

void UB_VideoPlayerCV::OnBtnPlayFaster() {
    fps *= 2.0f;
    if (fps > MaxFps)
        fps = MaxFps;
}

void UB_VideoPlayerCV::ShowPropertis() {
    if (!capture.isOpened()) {
        parts::ShowOpenError(ErrHelper, couple_avi_filepath);
        return;
    }
    // The length uses the file's own rate, not fps, so the chosen speed does not alter it: 250
    // frames at 25 give 10 s. A rate of 0 gives a length of 0.
    const double rate = Property(cv::CAP_PROP_FPS);
    parts::ShowProperties(ErrHelper, couple_avi_filepath,
                          rate > 0 ? static_cast<double>(frameCount_) / rate : 0.0, frameCount_,
                          static_cast<float>(rate), static_cast<uint32_t>(frameWidth),
                          static_cast<uint32_t>(frameHeight));
}

void UB_VideoPlayerCV::OnBackButtonClick() {
    parts::GoBack();
}

void UB_VideoPlayerCV::OnChgProgresBar() {}
void UB_VideoPlayerCV::OnBtnProgresBar() {}
