#pragma once
// TLX_VideoPlayer is the video source of a screen that processes every shown
// frame itself: it opens a video file, plays, pauses, stops, loops and seeks
// it, steps its speed by halves and doubles, and hands the frame to be shown
// as an 8-bit R, G, B cv::Mat.
//
// Two back ends, chosen per file by its extension: "avi", "mov" and "mjpeg"
// (any case) are read by an OpenCV VideoCapture that this component paces
// itself (capture mode); every other file plays in the engine's video player
// component found in the same scene (engine mode), which paces itself, and
// its current picture is read back whenever a frame is asked for.
//
// Main thread only: the screen calls it from its frame step and handlers.
#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "platform/engine/component.h"
#include "platform/gui/texture.h"

namespace tlx::MsgBox {
class TLX_MsgBox;
}

namespace platform {
class VideoPlayer;
}

namespace tlx::Video {

class TLX_VideoPlayer : public platform::Component {
  public:
    TLX_VideoPlayer();
    ~TLX_VideoPlayer() override;

    // The pace bounds of the speed steps, frames a second.
    float MinFps = 1;
    float MaxFps = 100;
    // The screen's message box; the screen sets it. The player reports nothing through it.
    tlx::MsgBox::TLX_MsgBox* ErrHelper = nullptr;
    // The engine's video player of the scene; looked up in Awake when not set before.
    platform::VideoPlayer* curPlayer = nullptr;
    // Opened in capture mode only.
    cv::VideoCapture capture;
    bool isUseCV = false;
    // CPU-side copy of the engine player's picture (RGBA32, rows bottom-up);
    // 2 x 2 until the first frame of engine mode.
    std::unique_ptr<platform::Texture2D> videoFrame;
    // Engine mode's 4-channel working picture; empty until the first frame.
    cv::Mat rgbaMat;
    bool isLoop = true;
    bool isPlay = false;
    // The pace in frames a second: MidFps x the chosen speed.
    float fps = 0;
    // The nominal frame rate of the open video, set by Play().
    float MidFps = 0;
    // Engine time in seconds before which capture mode hands out no new frame.
    float nextTimeCapturaFrame = 0;

    void Awake() override;
    // Capture mode: the end of the video loops to frame 0 or stops.
    void Update() override;

    // Chooses the back end by the extension (trailing blanks removed) and
    // opens the file. Capture mode opens at once; engine mode prepares in the
    // background. Failures leave the player closed and log a warning.
    void open(const std::string& fileName);
    // Capture mode: the capture is open; engine mode: the engine player is prepared.
    bool isOpen() const;

    // Play resets the pace to the nominal rate (25 when the file reports 1 or less).
    void Play();
    void Pause();
    void Stop();

    // Writes the frame to show now into `rgbMat` (8-bit R, G, B, the video's
    // size) and returns true. False when there is nothing new: capture mode
    // before the pace allows the next frame, at the end of the file or when
    // the capture cannot deliver; engine mode before the engine player has a
    // picture. `rgbMat` is reused when it already has the right size.
    bool getFrame(cv::Mat& rgbMat);
    // Copies the engine player's current picture into videoFrame (resized to
    // fit); nothing when the player has no picture yet.
    void OnNewFrame(platform::VideoPlayer* source);

    // Halve or double the pace within [MinFps, MaxFps]; engine mode also sets
    // the engine player's speed, kept within [0.1, 10].
    void StepPlaySlow();
    void StepPlayFaster();

    // Properties, answered by the back end in use.
    bool isLooping() const;
    void setIsLooping(bool looping);
    uint32_t width() const;
    uint32_t height() const;
    float frameRate() const;
    // The count the file claims; capture mode lowers it to the frames it
    // could decode once a frame before the claimed end cannot be had.
    uint64_t frameCount() const;
    // Engine mode: the shown frame's index; capture mode: the index of the
    // next frame to be decoded. Setting it seeks.
    int64_t frame() const;
    void setFrame(int64_t index);
    // Duration in seconds; 0 when the frame rate is unknown.
    double length() const;
    bool isPlaying() const;
    // Factor on the nominal rate; setting it sets fps = MidFps x speed.
    float playbackSpeed() const;
    void setPlaybackSpeed(float speed);

  private:
    void SetEngineSpeed(float speed, float fallbackFactor);
    double CaptureProperty(int property) const;

    // A grab failed while playing in capture mode: the end of the file,
    // whatever frame count the container reported.
    bool captureEnded_ = false;
    // Capture mode: the frames the file really has, once a grab failed
    // before the count it claims (0: the claimed count holds).
    uint64_t decodedCount_ = 0;
    // Capture mode: the index the next grab gives when it goes on from the
    // last decoded frame or from the start; -1 after a seek elsewhere.
    int64_t nextInSequence_ = 0;
};

}  // namespace tlx::Video
