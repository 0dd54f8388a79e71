#include "platform/video/video_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/engine/engine.h"
#include "platform/services/log.h"
#include "platform/video/frame_rate.h"

namespace platform {
namespace {

std::atomic<bool> g_supported{true};

constexpr float kUnknownRatePace = 25;
// How long the headless main thread waits for one answer of the decoder
// before it gives up on waiting (a safety net; a frame takes milliseconds).
constexpr auto kAwaitLimit = std::chrono::seconds(30);

uint64_t CountFromCapture(double value) {
    return std::isfinite(value) && value >= 1 && value < 1e15 ? static_cast<uint64_t>(value) : 0;
}


}  // namespace

// The decoding thread and the slot it shares with the main thread. The slot
// holds at most one answer: a frame (RGBA, rows bottom-up) or the end of the
// video. The three pixel buffers (decoder's, slot's, texture's) are swapped
// round, never reallocated.
struct VideoPlayer::Decoder {
    explicit Decoder(std::string file) : url(std::move(file)) {
        thread = std::thread([this] { Run(); });
    }
    ~Decoder() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        toDecoder.notify_all();
        thread.join();
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    const std::string url;
    std::mutex mutex;
    std::condition_variable toDecoder;
    std::condition_variable toMain;
    bool quit = false;

    // The opening's answer.
    bool openDone = false;
    std::string openError;
    int width = 0;
    int height = 0;
    uint64_t count = 0;
    float rate = 0;

    // Requests of the main thread.
    uint64_t generation = 0;  // moves on with every seek; older answers are dropped
    bool seekPending = false;
    int64_t seekTarget = 0;
    int64_t skipTo = 0;  // frames before this one are grabbed but not converted

    // The slot.
    bool slotFull = false;
    bool slotEnd = false;
    bool slotFromSeek = false;
    int64_t slotIndex = 0;
    std::vector<uint8_t> slotPixels;

    std::thread thread;

  private:
    void Run();
    bool Open(cv::VideoCapture& capture, std::vector<uint8_t>& first);
    bool DecodeNext(cv::VideoCapture& capture, std::vector<uint8_t>& out);

    cv::Mat decoded_;
    cv::Mat flipped_;
};

bool VideoPlayer::Decoder::Open(cv::VideoCapture& capture, std::vector<uint8_t>& first) {
    std::error_code ec;
    // Only files: FFmpeg would also follow protocol addresses.
    if (!std::filesystem::is_regular_file(url, ec)) {
        openError = "no video file '" + url + "'";
        return false;
    }
    try {
        capture.open(url, cv::CAP_FFMPEG);
    } catch (const cv::Exception& e) {
        openError = "cannot open video file '" + url + "': " + e.what();
        return false;
    }
    if (!capture.isOpened()) {
        openError = "cannot open video file '" + url + "'";
        return false;
    }
    count = CountFromCapture(capture.get(cv::CAP_PROP_FRAME_COUNT));
    rate = static_cast<float>(BelievableFrameRate(capture.get(cv::CAP_PROP_FPS), 0));
    width = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH));
    height = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    if (!DecodeNext(capture, first)) {
        openError = "no picture can be decoded from '" + url + "'";
        return false;
    }
    return true;
}

// Grabs and decodes the next frame into `out`; false at the end of the file
// or when the frame cannot be decoded. The first frame fixes the size.
bool VideoPlayer::Decoder::DecodeNext(cv::VideoCapture& capture, std::vector<uint8_t>& out) {
    try {
        if (!capture.grab() || !capture.retrieve(decoded_) || decoded_.empty() ||
            decoded_.depth() != CV_8U) {
            return false;
        }
        if (out.empty()) {
            width = decoded_.cols;
            height = decoded_.rows;
        }
        if (decoded_.cols != width || decoded_.rows != height)
            cv::resize(decoded_, decoded_, cv::Size(width, height));
        cv::flip(decoded_, flipped_, 0);
        out.resize(static_cast<size_t>(width) * height * 4);
        cv::Mat rgba(height, width, CV_8UC4, out.data());
        switch (flipped_.channels()) {
            case 1:
                cv::cvtColor(flipped_, rgba, cv::COLOR_GRAY2RGBA);
                break;
            case 3:
                cv::cvtColor(flipped_, rgba, cv::COLOR_BGR2RGBA);
                break;
            case 4:
                cv::cvtColor(flipped_, rgba, cv::COLOR_BGRA2RGBA);
                break;
            default:
                return false;
        }
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}

void VideoPlayer::Decoder::Run() {
    cv::VideoCapture capture;
    std::vector<uint8_t> work;
    const bool opened = Open(capture, work);
    {
        std::lock_guard<std::mutex> lock(mutex);
        openDone = true;
        if (opened) {
            slotFull = true;
            slotIndex = 0;
            std::swap(work, slotPixels);
            work.resize(slotPixels.size());
        }
    }
    toMain.notify_all();
    if (!opened)
        return;

    int64_t next = 1;  // index of the frame the capture gives next
    bool atEnd = false;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        toDecoder.wait(lock, [&] { return quit || seekPending || (!slotFull && !atEnd); });
        if (quit)
            return;
        const uint64_t myGeneration = generation;
        const bool isSeek = seekPending;
        int64_t index = isSeek ? seekTarget : std::max(next, skipTo);
        seekPending = false;
        const uint64_t knownCount = count;
        lock.unlock();

        bool ok = knownCount == 0 || static_cast<uint64_t>(index) < knownCount;
        if (ok && isSeek) {
            try {
                ok = capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index));
            } catch (const cv::Exception&) {
                ok = false;
            }
            next = index;
        }
        if (ok) {
            // Frames skipped to catch up are only grabbed; the end can come early.
            while (next < index && capture.grab()) ++next;
            if (next < index)
                index = next;
            ok = next == index && DecodeNext(capture, work);
        }
        if (ok)
            next = index + 1;

        lock.lock();
        if (myGeneration != generation)
            continue;  // a seek came in meanwhile
        slotFull = true;
        slotEnd = !ok;
        slotFromSeek = isSeek;
        slotIndex = index;
        if (ok)
            std::swap(work, slotPixels);
        atEnd = !ok;
        toMain.notify_all();
    }
}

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
    error_.clear();
    if (!IsSupported()) {
        Fail("video playback is switched off");
        return;
    }
    if (url.empty()) {
        Fail("no video file given");
        return;
    }
    decoder_ = std::make_unique<Decoder>(url);
    preparing_ = true;
}

void VideoPlayer::Close() {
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
    Rebase(static_cast<double>(frame()));
}

void VideoPlayer::Pause() {
    playWhenPrepared_ = false;
    if (!playing_)
        return;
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
    return baseFrames_ + (Now() - baseTime_) * paceRate_ * speed_;
}

void VideoPlayer::Rebase(double frames) {
    baseFrames_ = frames;
    baseTime_ = Now();
}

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
        if (!prepared_)
            return;
    }
    TakeFrames(await);
}

void VideoPlayer::FinishPreparing() {
    preparing_ = false;
    Decoder& d = *decoder_;
    if (!d.openError.empty()) {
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
        std::swap(texture_->pixels(), d.slotPixels);
        d.slotFull = false;
    }
    d.toDecoder.notify_all();
    texture_->Apply();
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
    Decoder& d = *decoder_;
    std::unique_lock<std::mutex> lock(d.mutex);
    const bool seeking = pendingSeek_ >= 0;
    int64_t due = shownFrame_;
    if (!seeking) {
        if (!playing_)
            return;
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
        d.slotFull = false;
        d.toDecoder.notify_all();
    }
    if (!seeking && d.slotIndex > due)
        return;  // decoded ahead; not due yet
    d.slotFull = false;
    const bool end = d.slotEnd;
    const bool fromSeek = d.slotFromSeek;
    const int64_t index = d.slotIndex;
    if (!end)
        std::swap(texture_->pixels(), d.slotPixels);
    lock.unlock();
    d.toDecoder.notify_all();

    pendingSeek_ = -1;
    if (!end) {
        texture_->Apply();
        shownFrame_ = index;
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
        TakeFrames(await);
        return;
    }
    playing_ = false;
    ended_ = true;
    Rebase(static_cast<double>(shownFrame_));
    if (loopPointReached)
        loopPointReached(*this);
}

}  // namespace platform
