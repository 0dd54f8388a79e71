#include "screens/video/UB_VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/engine.h"
#include "platform/services/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "platform/video/video_player.h"
#include "screens/video/FaceMoments.h"
#include "screens/video/TLX_VideoPlayer.h"
#include "screens/video/UB_ButtonBihaviour.h"
#include "screens/video/UB_VideoPlayerControl.h"
#include "screens/video/VideoPlayerLayout.h"
#include "screens/video/VideoScreenParts.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace parts = VideoScreenParts;

UB_VideoPlayer::UB_VideoPlayer() = default;
UB_VideoPlayer::~UB_VideoPlayer() = default;

void UB_VideoPlayer::Awake() {
    me1 = this;
    ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    curPlayer = scene()->FindComponent<tlx::Video::TLX_VideoPlayer>();
    if (curPlayer)
        curPlayer->ErrHelper = ErrHelper;
}

void UB_VideoPlayer::Start() {
    UB_Options::init();
    const std::string& handed = tlx::FileBrowser::TLX_FileBrowseOption::playFileName;
    // The path handed over is the file to play, whatever position in a
    // listing came with it (a picked file may not be listed at all).
    if (handed.empty()) {
        parts::ShowOpenError(ErrHelper, handed);
        openFailureShown_ = true;
    } else {
        couple_avi_filepath = handed;
    }
    if (curPlayer) {
        curPlayer->open(couple_avi_filepath);
        curPlayer->setIsLooping(isLoop);
    }
    setUIPlayPause();
    setUIScaneFace();
    setUIPlayLoop();
    if (ShowMoments(nullptr, Slider_ProgresBar, Btn_PrevMoment, Btn_NextMoment))
        VideoPlayerLayout::Arrange(Panel_MenuTop, Panel_MenuBot, InfoText);
}

void UB_VideoPlayer::Update() {
    parts::ClearAnswered(ErrHelper);
    setUIPlayPause();
    if (!curPlayer)
        return;
    if (!curPlayer->isOpen()) {
        ReportOpenFailure();
        return;
    }
    if (!isRun)
        Run();
    if (moments_)
        moments_->Step(ShownFrame(), isPlaying,
                       curPlayer->frameRate() * curPlayer->playbackSpeed());
    if (ShowMoments(moments_.get(), Slider_ProgresBar, Btn_PrevMoment, Btn_NextMoment))
        VideoPlayerLayout::Arrange(Panel_MenuTop, Panel_MenuBot, InfoText);
    if (platform::Screen::width() != ScreenWidth || platform::Screen::height() != ScreenHeight)
        calkScaleButton();
    // The source stopped by itself: the end of a video that does not loop
    // (also where a container claimed more frames than it has), or a failure.
    if (isPlaying && !curPlayer->isPlaying()) {
        isPlaying = false;
        isEnd = true;
        isPlayOneFrame = false;
        setUIProgresBar();
        return;
    }
    if (!isPlaying)
        return;
    const bool yielded = curPlayer->getFrame(rgbMat);
    if (yielded)
        ScanAndShow();
    setUIProgresBar();
    if (isPlayOneFrame && SeekShown(yielded))
        Pause();
}

// Capture mode: the first frame decoded after the seek is the one asked for
// (or, past the true end of the file, the first one after the wrap).
// Engine mode: the engine player shows the target frame and no seek is
// still on its way.
bool UB_VideoPlayer::SeekShown(bool frameYielded) const {
    if (curPlayer->isUseCV)
        return frameYielded;
    const platform::VideoPlayer* engine = curPlayer->curPlayer;
    return frameYielded && !(engine && engine->isSeeking()) && curPlayer->frame() == SetFrame;
}

// While the engine player has a seek on its way, its picture is still the
// frame from before the seek: the tracking restarted for the seek waits for
// the frame asked for.
void UB_VideoPlayer::ScanAndShow() {
    const platform::VideoPlayer* engine = curPlayer->isUseCV ? nullptr : curPlayer->curPlayer;
    if (!engine || !engine->isSeeking())
        tracking_.Before(UBFaceDetector.get(), ShownFrame());
    if (displayFacePoints)
        parts::ScanFrame(UBFaceDetector.get(), rgbMat);
    parts::ShowFrame(rgbMat, texture.get());
}

int64_t UB_VideoPlayer::ShownFrame() const {
    if (!curPlayer)
        return -1;
    // Capture mode reads the index of the next frame to decode.
    return curPlayer->isUseCV ? curPlayer->frame() - 1 : curPlayer->frame();
}

void UB_VideoPlayer::ReportOpenFailure() {
    if (openFailureShown_)
        return;
    bool failed = false;
    if (curPlayer->isUseCV) {
        failed = true;  // the capture opens at once or not at all
    } else if (const platform::VideoPlayer* engine = curPlayer->curPlayer) {
        failed = !engine->error().empty();
    }
    if (!failed)
        return;
    openFailureShown_ = true;
    parts::ShowOpenError(ErrHelper, couple_avi_filepath);
}

void UB_VideoPlayer::Run() {
    isRun = true;
    frameWidth = curPlayer->width();
    frameHeight = curPlayer->height();
    const int cols = static_cast<int>(frameWidth);
    const int rows = static_cast<int>(frameHeight);
    rgbMat = cv::Mat(rows, cols, CV_8UC3);
    if (Slider_ProgresBar) {
        Slider_ProgresBar->SetWholeNumbers(true);
        Slider_ProgresBar->SetRange(0, static_cast<float>(curPlayer->frameCount()));
    }
    texture = std::make_unique<platform::Texture2D>(cols, rows, platform::TextureFormat::RGB24);
    if (platform::Quad* quad = scene()->FindQuad(VideoPlayerLayout::kQuad)) {
        quad->size = {static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
        quad->position = {0, 0};
        quad->texture = texture.get();
    }
    const DetectorSettings settings = DetectorSettingsFromOptions(false);
    UBFaceDetector = MakeFaceDetector(rows, cols, settings);
    moments_ = std::make_unique<FaceMoments>(couple_avi_filepath, rows, cols, settings);
    isPlaying = true;
    curPlayer->Play();
    setUIProgresBar();
}

void UB_VideoPlayer::calkScaleButton() {
    // The bars follow the screen's shape even before a video is open.
    VideoPlayerLayout::Arrange(Panel_MenuTop, Panel_MenuBot, InfoText);
    if (frameWidth == 0)
        return;
    ScreenWidth = platform::Screen::width();
    ScreenHeight = platform::Screen::height();
    auto& view = scene()->camera();
    view.position = {0, 0};
    view.orthographicSize =
        parts::FitHalfHeight(static_cast<float>(ScreenWidth), static_cast<float>(ScreenHeight),
                             static_cast<float>(frameWidth), static_cast<float>(frameHeight));
}

void UB_VideoPlayer::OnDestroy() {
    moments_.reset();
    if (curPlayer)
        curPlayer->Stop();
    if (UBFaceDetector) {
        UBFaceDetector->Dispose();
        UBFaceDetector->Destroy();
    }
    if (platform::Quad* quad = scene()->FindQuad(VideoPlayerLayout::kQuad))
        quad->texture = nullptr;
    rgbMat.release();
    // A bar still held when the screen goes must not freeze the next one's.
    UB_Options::isDownSlider = false;
    if (me1 == this)
        me1 = nullptr;
}

void UB_VideoPlayer::setUIProgresBar() {
    const uint64_t count = curPlayer->frameCount();
    if (Slider_ProgresBar) {
        // The engine player lowers its count when a video ends before the count it claimed.
        if (Slider_ProgresBar->maxValue() != static_cast<float>(count))
            Slider_ProgresBar->SetRange(0, static_cast<float>(count));
        if (!UB_Options::isDownSlider)
            Slider_ProgresBar->SetValue(static_cast<float>(curPlayer->frame()), false);
    }
    if (InfoText)
        InfoText->text = parts::ProgressText(curPlayer->frame(), count, curPlayer->playbackSpeed());
}

void UB_VideoPlayer::setUIPlayPause() {
    parts::ShowOneOf(Btn_Pause, Btn_Play, isPlaying);
    VideoPlayerLayout::Arrange(Panel_MenuTop, Panel_MenuBot, InfoText);
}

void UB_VideoPlayer::setUIScaneFace() {
    parts::ShowOneOf(Btn_NoScaneFace, Btn_ScaneFace, displayFacePoints);
    VideoPlayerLayout::Arrange(Panel_MenuTop, Panel_MenuBot, InfoText);
}

void UB_VideoPlayer::setUIPlayLoop() {
    parts::ShowOneOf(Btn_PlayNoLoop, Btn_PlayLoop, isLoop);
    VideoPlayerLayout::Arrange(Panel_MenuTop, Panel_MenuBot, InfoText);
}

void UB_VideoPlayer::OnBtnPlayPayse(bool isPause) {
    isPlaying = !isPause;
    isPlayOneFrame = false;
    if (!curPlayer)
        return;
    if (isPause) {
        curPlayer->Pause();
        return;
    }
    if (isEnd) {
        curPlayer->Stop();
        curPlayer->setFrame(0);
        isEnd = false;
    }
    curPlayer->Play();
}

void UB_VideoPlayer::OnBtnPlayLoop(bool IsLoop) {
    isLoop = IsLoop;
    if (curPlayer)
        curPlayer->setIsLooping(IsLoop);
    setUIPlayLoop();
}

void UB_VideoPlayer::OnBtnScaneFace(bool isdisplayFacePoints) {
    // Faces followed before scanning was switched off are not on screen any more.
    if (isdisplayFacePoints && !displayFacePoints)
        tracking_.Restart();
    displayFacePoints = isdisplayFacePoints;
    setUIScaneFace();
}

void UB_VideoPlayer::OnBtnPlaySlow() {
    if (curPlayer)
        curPlayer->StepPlaySlow();
}

void UB_VideoPlayer::OnBtnPlayFaster() {
    if (curPlayer)
        curPlayer->StepPlayFaster();
}

void UB_VideoPlayer::JumpToMoment(bool next) {
    if (!curPlayer || !isRun || !moments_ || !curPlayer->isOpen())
        return;
    const std::optional<long> target =
        MomentToJumpTo(*moments_, ShownFrame(), next, isPlaying && !isPlayOneFrame);
    if (!target)
        return;
    SeekTo(*target, false);
    if (!isPlaying || isPlayOneFrame)
        PauseExt(true);
}

void UB_VideoPlayer::OnChgProgresBar() {}

void UB_VideoPlayer::ShowPropertis() {
    if (!curPlayer || !curPlayer->isOpen()) {
        parts::ShowOpenError(ErrHelper, couple_avi_filepath);
        return;
    }
    parts::ShowProperties(ErrHelper, couple_avi_filepath, curPlayer->length(),
                          curPlayer->frameCount(), curPlayer->frameRate(), curPlayer->width(),
                          curPlayer->height());
}

void UB_VideoPlayer::OnHidenCanvasButton() {
    if (Canvas_Menu)
        Canvas_Menu->SetActive(false);
    if (UB_VideoPlayerControl::me1)
        UB_VideoPlayerControl::me1->timeLastHiden = static_cast<float>(platform::Time::time());
}

void UB_VideoPlayer::OnScreenClick() {
    if (Canvas_Menu)
        Canvas_Menu->SetActive(true);
}

void UB_VideoPlayer::OnBackButtonClick() {
    parts::GoBack();
}

void UB_VideoPlayer::PauseExt(bool IsPlayOneFrame) {
    isPlaying = IsPlayOneFrame;
    isPlayOneFrame = IsPlayOneFrame;
    if (!curPlayer)
        return;
    if (IsPlayOneFrame) {
        curPlayer->Play();
    } else {
        curPlayer->Pause();
    }
}

void UB_VideoPlayer::Pause() {
    isPlaying = false;
    isPlayOneFrame = false;
    if (curPlayer)
        curPlayer->Pause();
}

void UB_VideoPlayer::setFrameNum() {
    if (!curPlayer || !Slider_ProgresBar)
        return;
    SeekTo(static_cast<int64_t>(std::trunc(Slider_ProgresBar->value())), false);
}

void UB_VideoPlayer::SeekTo(int64_t target, bool followsShown) {
    curPlayer->setFrame(target);
    // Capture mode reads the index of the next frame to decode; the engine
    // player reads the index of the frame it shows, which it keeps inside
    // the video.
    SetFrame = curPlayer->isUseCV ? target + 1 : curPlayer->frame();
    // A seek after the end plays on from there, not from the start.
    isEnd = false;
    if (!followsShown)
        tracking_.Restart();
}

void UB_VideoPlayer::StepFrame(int delta) {
    if (!curPlayer || !isRun || !curPlayer->isOpen())
        return;
    const int64_t shown = ShownFrame();
    int64_t target = std::max<int64_t>(shown + delta, 0);
    if (const uint64_t count = curPlayer->frameCount(); count > 0)
        target = std::min(target, static_cast<int64_t>(count) - 1);
    SeekTo(target, target == shown + 1);
    PauseExt(true);
}
