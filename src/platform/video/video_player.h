#pragma once
// VideoPlayer is the engine's video player component: it plays one video file
// without sound into a texture. Given a file address it prepares in the
// background, then plays, pauses, stops, loops and seeks; it paces the frames
// itself on the engine clock and puts the current frame into texture(), which
// the main thread reads back like any other texture.
//
// Desktop version: decoding runs on a thread of its own through OpenCV's
// FFmpeg backend (MP4, MKV, WebM, AVI, MOV and whatever else FFmpeg reads);
// the decoder hands each frame to the main thread through a one-frame locked
// slot whose buffers are reused. Under the headless backend (virtual clock)
// the main thread waits for the decoder whenever a frame is due, so scripted
// runs and tests see the same frames at the same engine frames every time.
// Missing: sound, render settings, hardware decoding.
//
// Whole-process switch: SetSupported(false) makes every player behave like an
// engine without a video player (nothing ever becomes prepared).
//
// Main thread only, like every component; the decoder thread (DecodeThread)
// is private.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/gui/texture.h"

namespace platform {

class DecodeThread;

class VideoPlayer : public Component {
  public:
    VideoPlayer();
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The process-wide switch; on by default.
    static void SetSupported(bool supported);
    static bool IsSupported();

    // The file to play; takes effect at the next Prepare().
    std::string url;

    // Starts opening `url` in the background (closing what was open before).
    // isPrepared() turns true in a later Update when the file is open and its
    // first frame decoded; on failure error() says why, errorReceived runs and
    // one warning is logged.
    void Prepare();
    bool isPrepared() const { return prepared_; }
    // The last failure ("" when none).
    const std::string& error() const { return error_; }

    // Play prepares first when nothing is prepared and no preparation failed
    // (after a failure only Prepare() tries again), and starts as soon as the
    // file is ready. After the end of a video that does not loop, Play starts
    // from frame 0.
    void Play();
    void Pause();
    // Pauses and goes back to frame 0.
    void Stop();
    bool isPlaying() const { return prepared_ && playing_; }

    // At the end: with looping on, playback goes on from frame 0; with it off,
    // playback stops on the last frame. The end is the frame count, or the
    // first frame that cannot be grabbed or decoded, whichever comes first.
    bool isLooping() const { return looping_; }
    void setIsLooping(bool looping) { looping_ = looping; }

    // Index of the frame in texture(); -1 before the first. Setting it seeks
    // (also while paused): the index is clamped into [0, frameCount - 1], and
    // reading it gives the new index at once.
    int64_t frame() const;
    void setFrame(int64_t index);
    // A seek has been asked for and texture() does not show its frame yet.
    bool isSeeking() const { return pendingSeek_ >= 0; }

    // What the file reports, 0 while not prepared or when unknown. frameCount
    // is corrected downwards when the video ends before the count it reported.
    uint64_t frameCount() const { return frameCount_; }
    float frameRate() const { return frameRate_; }
    // frameCount / frameRate in seconds (0 when either is unknown).
    double length() const;
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // Factor on the nominal rate; negative values give 0, NaN is ignored.
    float playbackSpeed() const { return speed_; }
    void setPlaybackSpeed(float speed);

    // The current frame, RGBA32 of the video's size (rows bottom-up); null
    // until prepared.
    const Texture2D* texture() const { return texture_.get(); }

    // Notifications, run on the main thread from Update.
    std::function<void(VideoPlayer&)> prepareCompleted;
    std::function<void(VideoPlayer&)> loopPointReached;
    std::function<void(VideoPlayer&, const std::string&)> errorReceived;

    // Waits for the decoder whenever a frame is due; on under the headless
    // backend, off in a real window. Set it to force either.
    void SetAwaitDecoder(bool await) { awaitDecoder_ = await ? 1 : 0; }

    void Update() override;
    // Switching the component off closes the file; switching on again needs Prepare().
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Close();
    void Fail(const std::string& message);
    bool AwaitsDecoder() const;
    double Now() const;
    double PositionFrames() const;
    void Rebase(double frames);
    void RequestSeek(int64_t index);
    void FinishPreparing();
    void TakeFrames(bool await);

    std::unique_ptr<DecodeThread> decoder_;
    std::unique_ptr<Texture2D> texture_;
    std::string error_;
    bool preparing_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool playWhenPrepared_ = false;
    bool looping_ = false;
    bool ended_ = false;
    int awaitDecoder_ = -1;  // -1: follow the backend
    float speed_ = 1;
    int64_t shownFrame_ = -1;
    int64_t pendingSeek_ = -1;  // index of a seek not shown yet
    uint64_t frameCount_ = 0;
    float frameRate_ = 0;
    float paceRate_ = 25;  // frames a second at speed 1
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    // The play position in frames is baseFrames_ at baseTime_, moving at
    // paceRate_ x speed_ while playing.
    double baseFrames_ = 0;
    double baseTime_ = 0;
};

}  // namespace platform
