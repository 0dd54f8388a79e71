#pragma once
// UB_VideoPlayerCV is the simpler variant of the video scan screen: it
// decodes every file, whatever its extension, with an OpenCV VideoCapture of
// its own and paces the frames itself, scanning each shown frame for faces
// while scanning is on. It offers back, play and pause, scanning on and off,
// the file's properties, slower and faster steps, looping on and off, and a
// progress bar that only shows the position. The picture is fitted to the
// screen once, when the file opens; the chosen speed lasts the screen's life.
// The end of a video is its frame count or the first frame that cannot be
// grabbed, whichever comes first; a loop or a play from the start starts the
// face tracking afresh. Leaving the screen empties
// TLX_FileBrowseOption::playFileName. Keys: Escape goes back (once per press,
// not for a key held since before the screen started); while no message box
// is open, Space plays or pauses and "[" and "]" step the speed. The bar
// marks the stretches with faces (FaceMoments) as they are found; once there
// is one, the previous- and next-moment buttons show, and they (and the keys
// "," and ".") jump to the stretches' starts (while paused, that frame shows).
//
// Main thread only: decoding happens in the per-frame step.
#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "platform/engine/component.h"
#include "platform/gui/texture.h"
#include "screens/video/VideoScreenParts.h"

class UB_FaceDetector;
class FaceMoments;

namespace platform::ui {
class Panel;
class Button;
class Slider;
class Text;
}  // namespace platform::ui

namespace tlx::MsgBox {
class TLX_MsgBox;
}

class UB_VideoPlayerCV : public platform::Component {
  public:
    UB_VideoPlayerCV();
    ~UB_VideoPlayerCV() override;

    platform::ui::Panel* Panel_MenuTop = nullptr;
    platform::ui::Panel* Panel_MenuBot = nullptr;
    platform::ui::Button* Btn_ScaneFace = nullptr;
    platform::ui::Button* Btn_NoScaneFace = nullptr;
    platform::ui::Slider* Slider_ProgresBar = nullptr;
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
    float MinFps = 1;
    float MaxFps = 100;
    double frameWidth = 320;
    double frameHeight = 240;
    cv::VideoCapture capture;
    cv::Mat rgbMat;
    std::unique_ptr<platform::Texture2D> texture;
    std::string couple_avi_filepath;
    std::unique_ptr<UB_FaceDetector> UBFaceDetector;
    bool isPlaying = false;
    bool isLoop = true;
    bool isEnd = false;
    float fps = 0;
    float MidFps = 0;
    float nextTimeCapturaFrame = 0;
    tlx::MsgBox::TLX_MsgBox* ErrHelper = nullptr;

    // Control handlers.
    void OnBtnPlayPayse(bool isPause);
    void OnBtnPlayLoop(bool IsLoop);
    void OnBtnScaneFace(bool isdisplayFacePoints);
    void OnBtnPlaySlow();
    void OnBtnPlayFaster();
    // Goes to the start of the next (or previous) stretch with faces.
    void JumpToMoment(bool next);
    // The video's stretches with faces; null while no video is open.
    const FaceMoments* moments() const { return moments_.get(); }
    void ShowPropertis();
    void OnBackButtonClick();
    // The progress bar only shows the position: both do nothing.
    void OnChgProgresBar();
    void OnBtnProgresBar();

    // The frame count: what the file claims, lowered to the true number of
    // frames once a grab fails before it.
    uint64_t frameCount() const { return frameCount_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // TLX_FileBrowseOption::handOverCount when this screen started.
    uint64_t handOverCount_ = 0;
    void Run();
    void setUIProgresBar();
    void setUIPlayPause();
    void setUIScaneFace();
    void setUIPlayLoop();
    void Arrange();
    double Property(int property) const;
    int64_t Position() const;
    // The end of the video: back to frame 0 when looping, else stop there.
    void ReachEnd();
    // The screen's keys; true when one acted.
    bool Keys();

    // Decodes the next frame, scans it while scanning is on and shows it;
    // false when there is none.
    bool ShowNextFrame();

    uint64_t frameCount_ = 0;
    std::unique_ptr<FaceMoments> moments_;
    // A loop or a restart from the first frame starts the face tracking afresh.
    VideoScreenParts::FrameTracking tracking_;
    // The back key has been seen up on this screen.
    bool backArmed_ = false;
};
