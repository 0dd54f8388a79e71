/*
 * Plays a video into a texture by comparing a clock with the frames a DecodeThread delivers.
 * Prepare starts the decoder, and Update, called repeatedly, first completes the preparation and
 * from then on takes at most one new frame a call. The position is a base frame plus the time
 * since the base was set, so changes of pace, pauses and seeks set a new base. Seeks go through
 * RequestSeek, and pendingSeek_ stays set until the decoder has answered.
 */
#include "platform/video/video_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/services/log.h"
#include "platform/video/decode_thread.h"

namespace platform {
namespace {

// One switch for all players, consulted in Prepare; changing it does not stop a video already
// open.
std::atomic<bool> g_supported{true};

constexpr float kUnknownRatePace = 25;
// How long the headless main thread waits for one answer of the decoder
// before it gives up on waiting (a safety net; a frame takes milliseconds).
constexpr auto kAwaitLimit = std::chrono::seconds(30);

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    Close();
}

void VideoPlayer::SetSupported(bool supported) {
    g_supported = supported;
}

bool VideoPlayer::IsSupported() {
    return g_supported;
}

void VideoPlayer::Prepare() {
    Close();
    // Close leaves the last error standing, so a new attempt clears it here.
    error_.clear();
    if (!IsSupported()) {
        Fail("video playback is switched off");
        return;
    }
    if (url.empty()) {
        Fail("no video file given");
        return;
    }
    decoder_ = std::make_unique<DecodeThread>(url);
    preparing_ = true;
}

void VideoPlayer::Close() {
    // Joins the decoder's thread, so this can block until an opening or a decode in progress is
    // done.
    decoder_.reset();
    texture_.reset();
    preparing_ = prepared_ = playing_ = playWhenPrepared_ = ended_ = false;
    shownFrame_ = pendingSeek_ = -1;
    frameCount_ = 0;
    frameRate_ = 0;
    width_ = height_ = 0;
    baseFrames_ = 0;
}

void VideoPlayer::Fail(const std::string& message) {
    error_ = message;
    LogWarning("video player: " + message);
    if (errorReceived)
        errorReceived(*this, message);
}

// Before preparation is done this just records the wish, and FinishPreparing starts playback.
// After a failure it does not try again by itself: error_ is set until Prepare is called.
void VideoPlayer::Play() {
    if (!prepared_) {
        if (!preparing_ && error_.empty())
            Prepare();
        playWhenPrepared_ = preparing_;
        return;
    }
    if (playing_)
        return;
    if (ended_)
        RequestSeek(0);
    playing_ = true;
    // frame() gives the target of a pending seek, so after an ended video the clock restarts at 0.
    Rebase(static_cast<double>(frame()));
}

void VideoPlayer::Pause() {
    playWhenPrepared_ = false;
    if (!playing_)
        return;
    // Must come before playing_ is cleared: PositionFrames then returns the old base, and the time
    // played since would be lost.
    Rebase(PositionFrames());
    playing_ = false;
}

void VideoPlayer::Stop() {
    playWhenPrepared_ = false;
    playing_ = false;
    if (prepared_)
        RequestSeek(0);
}

int64_t VideoPlayer::frame() const {
    return pendingSeek_ >= 0 ? pendingSeek_ : shownFrame_;
}

// With 100 frames, 250 becomes 99 and -5 becomes 0. While the count is unknown there is no upper
// bound, and the decoder answers a target too far with an end.
void VideoPlayer::setFrame(int64_t index) {
    if (!prepared_)
        return;
    if (frameCount_ > 0)
        index = std::min(index, static_cast<int64_t>(frameCount_) - 1);
    RequestSeek(std::max<int64_t>(index, 0));
}

double VideoPlayer::length() const {
    return frameRate_ > 0 ? static_cast<double>(frameCount_) / frameRate_ : 0.0;
}

void VideoPlayer::setPlaybackSpeed(float speed) {
    if (std::isnan(speed))
        return;
    // Settles the time played at the old speed first. Ten seconds at 25 frames per second stand at
    // frame 250; doubling the speed without this would jump to 500.
    if (playing_)
        Rebase(PositionFrames());
    speed_ = std::max(speed, 0.0f);
}

void VideoPlayer::OnDisable() {
    Close();
}

void VideoPlayer::OnDestroy() {
    Close();
}

// A negative awaitDecoder_ leaves the choice to the backend, 1 forces waiting, and other values
// from 0 up forbid it.
bool VideoPlayer::AwaitsDecoder() const {
    if (awaitDecoder_ >= 0)
        return awaitDecoder_ == 1;
    return Engine::HasBackend() && Engine::Get().backend().isHeadless();
}

double VideoPlayer::Now() const {
    return Time::time();
}

double VideoPlayer::PositionFrames() const {
    if (!playing_)
        return baseFrames_;
    // From base 50, two seconds at a pace of 25 and speed 1 give 100.
    return baseFrames_ + (Now() - baseTime_) * paceRate_ * speed_;
}

void VideoPlayer::Rebase(double frames) {
    baseFrames_ = frames;
    baseTime_ = Now();
}

// Needs a decoder. The fields change under one lock, so the thread sees the whole request:
// generation voids the frame it is working on, and slotFull voids the one waiting. skipTo is set
// back as well, or after a backward seek the decoder would run on to the old, higher mark.
void VideoPlayer::RequestSeek(int64_t index) {
    {
        std::lock_guard<std::mutex> lock(decoder_->mutex);
        ++decoder_->generation;
        decoder_->seekPending = true;
        decoder_->seekTarget = index;
        decoder_->skipTo = index;
        decoder_->slotFull = false;
    }
    decoder_->toDecoder.notify_all();
    pendingSeek_ = index;
    ended_ = false;
    Rebase(static_cast<double>(index));
}

void VideoPlayer::Update() {
    if (!decoder_)
        return;
    const bool await = AwaitsDecoder();
    if (preparing_) {
        std::unique_lock<std::mutex> lock(decoder_->mutex);
        if (await)
            decoder_->toMain.wait_for(lock, kAwaitLimit, [&] { return decoder_->openDone; });
        if (!decoder_->openDone)
            return;
        lock.unlock();
        FinishPreparing();
        // The opening may have failed, or the prepareCompleted handler may have closed the player.
        if (!prepared_)
            return;
    }
    TakeFrames(await);
}

void VideoPlayer::FinishPreparing() {
    preparing_ = false;
    DecodeThread& d = *decoder_;
    if (!d.openError.empty()) {
        // Copied because Close destroys the decoder that holds it. Close comes before Fail, so an
        // errorReceived handler can call Prepare again without having it undone.
        const std::string message = d.openError;
        Close();
        Fail(message);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        width_ = static_cast<uint32_t>(d.width);
        height_ = static_cast<uint32_t>(d.height);
        frameCount_ = d.count;
        frameRate_ = d.rate;
        texture_ = std::make_unique<Texture2D>(d.width, d.height, TextureFormat::RGBA32);
        // The texture gets frame 0 and the slot gets the texture's buffer, which the decoder fills
        // later.
        std::swap(texture_->rows(), d.slotPixels);
        d.slotFull = false;
    }
    d.toDecoder.notify_all();
    texture_->Apply();
    // frameRate_ stays 0 for an unknown rate, and length() is then 0; playback still needs a pace.
    paceRate_ = frameRate_ > 0 ? frameRate_ : kUnknownRatePace;
    shownFrame_ = 0;
    prepared_ = true;
    Rebase(0);
    if (playWhenPrepared_) {
        playWhenPrepared_ = false;
        playing_ = true;
    }
    if (prepareCompleted)
        prepareCompleted(*this);
}

// Shows the answer of a pending seek, or the frame that is due now, or
// handles the end of the video. At most one new frame per call. Waiting for
// the decoder, a frame decoded ahead before the clock jumped is passed over
// for the one that is due; not waiting, it is shown and the decoder catches up.
void VideoPlayer::TakeFrames(bool await) {
    DecodeThread& d = *decoder_;
    std::unique_lock<std::mutex> lock(d.mutex);
    const bool seeking = pendingSeek_ >= 0;
    int64_t due = shownFrame_;
    if (!seeking) {
        if (!playing_)
            return;
        // The small addition keeps rounding errors from holding a frame back: 2.9999999 counts as
        // 3.
        due = static_cast<int64_t>(std::floor(PositionFrames() + 1e-6));
        if (due <= shownFrame_)
            return;
        d.skipTo = std::max(d.skipTo, due);
    }
    while (true) {
        if (await)
            d.toMain.wait_for(lock, kAwaitLimit, [&] { return d.slotFull; });
        if (!d.slotFull)
            return;
        if (seeking || d.slotEnd || d.slotIndex >= due || !await)
            break;
        // With frame 10 due and 7 in the slot, 7 is discarded and the decoder goes on to skipTo.
        d.slotFull = false;
        d.toDecoder.notify_all();
    }
    if (!seeking && d.slotIndex > due)
        return;  // decoded ahead; not due yet
    d.slotFull = false;
    // Copied under the lock, since the decoder may refill the slot as soon as it is released.
    const bool end = d.slotEnd;
    const bool fromSeek = d.slotFromSeek;
    const int64_t index = d.slotIndex;
    if (!end)
        std::swap(texture_->rows(), d.slotPixels);
    lock.unlock();
    d.toDecoder.notify_all();

    pendingSeek_ = -1;
    if (!end) {
        texture_->Apply();
        shownFrame_ = index;
        // The clock starts when the sought frame arrives, so the time spent seeking does not count
        // as playing time.
        if (seeking)
            Rebase(static_cast<double>(index));
        return;
    }
    // The end: a frame that cannot be had. Found in sequence, it gives the
    // true count, and a looping video goes on from frame 0; a seek past the
    // end stops.
    if (!fromSeek && (frameCount_ == 0 || static_cast<uint64_t>(index) < frameCount_))
        frameCount_ = static_cast<uint64_t>(index);
    if (looping_ && playing_ && !fromSeek) {
        RequestSeek(0);
        if (loopPointReached)
            loopPointReached(*this);
        // Now a seek is pending, so this call takes frame 0 if it is there. Should that seek end
        // in an end too, slotFromSeek is set and the looping branch is not entered again.
        TakeFrames(await);
        return;
    }
    playing_ = false;
    ended_ = true;
    // Holds the clock at the last frame shown; ended_ makes the next Play begin at 0.
    Rebase(static_cast<double>(shownFrame_));
    if (loopPointReached)
        loopPointReached(*this);
}

}  // namespace platform
