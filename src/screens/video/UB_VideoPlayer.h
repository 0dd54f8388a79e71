#pragma once
// UB_VideoPlayer is the video scan screen: it plays one video file through
// TLX_VideoPlayer and, while scanning is on, scans every frame it shows for
// faces and draws them in before the frame goes on screen. Its menu layer
// offers back, play and pause, scanning on and off, the file's properties,
// hiding the layer, slower and faster steps, looping on and off, and a
// progress bar that pauses while held and shows the chosen frame, paused,
// when let go. The file comes from TLX_FileBrowseOption::playFileName; back
// goes to UB_Options::returnSceene (an empty name ends the app). The face
// tracking starts afresh on the frame a seek, a loop or a step back shows,
// so its marks are those of a first scan of that frame. The bar also marks
// the stretches with faces (FaceMoments) as they are found; once there is
// one, the previous- and next-moment buttons show, and they (and the keys
// "," and ".") jump to the stretches' starts.
//
// Main thread only: the per-frame step, the control handlers, the progress
// bar (UB_ButtonBihaviour) and the key and touch watcher
// (UB_VideoPlayerControl), which reach the running screen through me1.
#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "platform/engine/component.h"
#include "platform/gui/texture.h"
#include "screens/video/VideoScreenParts.h"

class UB_FaceDetector;
class UB_ButtonBihaviour;
class FaceMoments;

namespace platform::ui {
class Canvas;
class Panel;
class Button;
class Text;
}  // namespace platform::ui

namespace tlx::MsgBox {
class TLX_MsgBox;
}

namespace tlx::Video {
class TLX_VideoPlayer;
}

class UB_VideoPlayer : public platform::Component {
  public:
    UB_VideoPlayer();
    ~UB_VideoPlayer() override;

    platform::ui::Canvas* Canvas_Menu = nullptr;
    platform::ui::Panel* Panel_MenuTop = nullptr;
    platform::ui::Panel* Panel_MenuBot = nullptr;
    platform::ui::Button* Btn_ScaneFace = nullptr;
    platform::ui::Button* Btn_NoScaneFace = nullptr;
    UB_ButtonBihaviour* Slider_ProgresBar = nullptr;
    platform::ui::Text* InfoText = nullptr;
    platform::ui::Button* Btn_Play = nullptr;
    platform::ui::Button* Btn_Pause = nullptr;
    platform::ui::Button* Btn_PlayLoop = nullptr;
    platform::ui::Button* Btn_PlayNoLoop = nullptr;
    platform::ui::Button* Btn_PlaySlow = nullptr;
    platform::ui::Button* Btn_PlayFaster = nullptr;
    platform::ui::Button* Btn_PrevMoment = nullptr;
    platform::ui::Button* Btn_NextMoment = nullptr;
    bool displayFacePoints = true;
    double frameWidth = 0;
    double frameHeight = 0;
    cv::Mat rgbMat;
    std::unique_ptr<platform::Texture2D> texture;
    std::string couple_avi_filepath;
    std::unique_ptr<UB_FaceDetector> UBFaceDetector;
    bool isPlaying = false;
    bool isLoop = true;
    bool isEnd = false;
    bool isPlayOneFrame = false;
    int64_t SetFrame = -1;
    tlx::MsgBox::TLX_MsgBox* ErrHelper = nullptr;
    tlx::Video::TLX_VideoPlayer* curPlayer = nullptr;
    bool isRun = false;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    // The running screen; null when none runs.
    static inline UB_VideoPlayer* me1 = nullptr;

    // Control handlers.
    void OnBtnPlayPayse(bool isPause);
    void OnBtnPlayLoop(bool IsLoop);
    void OnBtnScaneFace(bool isdisplayFacePoints);
    void OnBtnPlaySlow();
    void OnBtnPlayFaster();
    // Seeks to the start of the next (or previous) stretch with faces; while
    // paused, that frame shows, paused. Nothing when there is none.
    void JumpToMoment(bool next);
    // The video's stretches with faces, found in the background; null
    // before the video is set up.
    const FaceMoments* moments() const { return moments_.get(); }
    // The progress bar's value changes: nothing (seeking happens on release).
    void OnChgProgresBar();
    void ShowPropertis();
    void OnHidenCanvasButton();
    void OnScreenClick();
    void OnBackButtonClick();

    // For the progress bar: pause, keeping the one-frame step (`IsPlayOneFrame`
    // false) or play one frame (true).
    void PauseExt(bool IsPlayOneFrame);
    void Pause();
    // Seeks to the bar's value; the one-frame step then stops on that frame.
    void setFrameNum();
    // Shows the frame `delta` frames from the one on screen (kept inside the
    // video) and pauses there: the keyboard's one-frame steps.
    void StepFrame(int delta);
    // Index of the frame on screen (-1 before the first).
    int64_t ShownFrame() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Run();
    void calkScaleButton();
    void setUIProgresBar();
    void setUIPlayPause();
    void setUIScaneFace();
    void setUIPlayLoop();
    void ReportOpenFailure();
    bool SeekShown(bool frameYielded) const;
    // Seeks to `target`; the faces are followed on from the frame shown only
    // when `followsShown` (the target is the next frame).
    void SeekTo(int64_t target, bool followsShown);
    void ScanAndShow();

    bool openFailureShown_ = false;
    std::unique_ptr<FaceMoments> moments_;
    // A seek, a loop or a step back starts the face tracking afresh.
    VideoScreenParts::FrameTracking tracking_;
};
