/*
 * Hands out video frames from an OpenCV capture or the engine's player; open() sets isUseCV, and
 * most methods branch on it. In capture mode the caller's polling drives the video: getFrame()
 * grabs at most one frame per 1 / fps seconds and records a failed grab in captureEnded_. Update()
 * turns that record, or a position at the frame count, into a loop or a stop. Play() has to follow
 * open(), because it derives the pace from the open file's rate.
 */
#include "screens/video/TLX_VideoPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/services/log.h"
#include "platform/video/frame_rate.h"
#include "platform/video/video_player.h"
#include "screens/video/VideoScreenParts.h"
#include "tlx/FileBrowser/model/TLX_File.h"

namespace tlx::Video {
namespace {

constexpr float kFallbackRate = 25;
constexpr float kMinEngineSpeed = 0.1f;
constexpr float kMaxEngineSpeed = 10;

// A capture property converted toward zero into T: NaN gives 0, values
// outside T's range its nearest end (so a negative count is 0).
template <typename T>
T Truncate(double value) {
    // NaN would fail both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return T{0};
    const double t = std::trunc(value);
    if (t <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    // The largest 64-bit values have no exact double: uint64_t's maximum becomes 2^64, one past
    // the range. Testing with >= keeps that value from the cast.
    if (t >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(t);
}

std::string Lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which plain
    // char can give for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsCaptureExtension(const std::string& ext) {
    const std::string lower = Lower(ext);
    return lower == "avi" || lower == "mov" || lower == "mjpeg";
}

}  // namespace

TLX_VideoPlayer::TLX_VideoPlayer()
    : videoFrame(std::make_unique<platform::Texture2D>(2, 2, platform::TextureFormat::RGBA32)) {}

TLX_VideoPlayer::~TLX_VideoPlayer() = default;

void TLX_VideoPlayer::Awake() {
    if (!curPlayer && scene())
        curPlayer = scene()->FindComponent<platform::VideoPlayer>();
}

void TLX_VideoPlayer::open(const std::string& fileName) {
    platform::LogInfo("Open video file: " + fileName);
    std::string name = fileName;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Repeats the lookup in case no engine player was found before; one already set is kept.
    Awake();
    isPlay = false;
    captureEnded_ = false;
    // A shortened count left from the previous file would override the new file's own count in
    // frameCount().
    decodedCount_ = 0;
    nextInSequence_ = 0;

    if (IsCaptureExtension(tlx::FileBrowser::TLX_File::getFileExt(name))) {
        isUseCV = true;
        try {
            if (curPlayer)
                curPlayer->SetEnabled(false);
            // With an error code, a path that cannot be examined gives false instead of throwing,
            // and so ends in the release below.
            std::error_code ec;
            // Only files: FFmpeg would also follow protocol addresses.
            if (std::filesystem::is_regular_file(name, ec)) {
                capture.open(name, cv::CAP_FFMPEG);
            } else {
                // Drops the file opened before, or isOpen() would go on answering for the old
                // video.
                capture.release();
            }
        } catch (const std::exception& e) {
            platform::LogWarning("Exception on load video: '" + name + "'\n" + e.what());
            capture.release();
            return;
        }
        if (!capture.isOpened())
            platform::LogWarning("Cannot open video file: '" + name + "'");
        return;
    }

    isUseCV = false;
    capture.release();
    if (!curPlayer) {
        platform::LogWarning("No engine video player for: '" + name + "'");
        return;
    }
    curPlayer->SetEnabled(true);
    curPlayer->url = name;
    // The engine player loops by itself, so it needs the flag here; Update() handles the end in
    // capture mode only.
    curPlayer->setIsLooping(isLoop);
    curPlayer->Prepare();
}

bool TLX_VideoPlayer::isOpen() const {
    if (isUseCV)
        return capture.isOpened();
    return curPlayer && curPlayer->isPrepared();
}

void TLX_VideoPlayer::Play() {
    const float rate =
        static_cast<float>(platform::BelievableFrameRate(frameRate(), kFallbackRate));
    isPlay = true;
    fps = MidFps = rate;
    if (!isUseCV && curPlayer)
        curPlayer->Play();
}

void TLX_VideoPlayer::Pause() {
    isPlay = false;
    if (!isUseCV && curPlayer)
        curPlayer->Pause();
}

void TLX_VideoPlayer::Stop() {
    isPlay = false;
    if (!isUseCV && curPlayer)
        curPlayer->Stop();
}

bool TLX_VideoPlayer::getFrame(cv::Mat& rgbMat) {
    if (isUseCV) {
        // No pace (before Play, or at speed 0): no frame rather than a pace of 1 / 0.
        if (!(fps > 0))
            return false;
        const float now = static_cast<float>(platform::Time::time());
        if (now < nextTimeCapturaFrame)
            return false;
        bool decoded = false;
        // Read before the grab, which moves the position on.
        const int64_t at = frame();
        try {
            decoded = capture.grab();
            if (decoded) {
                // Counted from now, not from the time the frame was due, so a late call delays
                // later frames instead of causing a burst. At 25 frames a second, a grab at 2.05 s
                // allows the next at 2.09 s.
                nextTimeCapturaFrame = now + 1.0f / fps;
                decoded = VideoScreenParts::RetrieveRgb(capture, rgbMat);
            }
        } catch (const cv::Exception& e) {
            platform::LogWarning(std::string("Video frame cannot be decoded: ") + e.what());
            decoded = false;
        }
        // Update() acts on the flag later. If a file claims 100 frames and a sequential grab fails
        // at index 80, decodedCount_ becomes 80 and frameCount() answers 80 from then on.
        if (!decoded && capture.isOpened()) {
            captureEnded_ = true;
            // A file cut short still claims the count of its header: read in
            // sequence (not right after a seek, which may aim past the true
            // end), the frames before the first that cannot be had are all
            // there are.
            if (at > 0 && at == nextInSequence_ &&
                (frameCount() == 0 || static_cast<uint64_t>(at) < frameCount()))
                decodedCount_ = static_cast<uint64_t>(at);
        }
        // After a failure, -1 matches no position, so the count is not lowered again until a frame
        // decodes or the video restarts at 0.
        nextInSequence_ = decoded ? at + 1 : -1;
        return decoded;
    }

    if (!curPlayer || !curPlayer->texture())
        return false;
    if (rgbaMat.empty())
        rgbaMat.create(static_cast<int>(height()), static_cast<int>(width()), CV_8UC4);
    OnNewFrame(curPlayer);
    platform::TextureToMat(*videoFrame, rgbaMat);
    cv::cvtColor(rgbaMat, rgbMat, cv::COLOR_RGBA2RGB);
    return true;
}

void TLX_VideoPlayer::OnNewFrame(platform::VideoPlayer* source) {
    if (!source)
        return;
    const platform::Texture2D* picture = source->texture();
    if (!picture)
        return;
    // The texture is replaced only when size or format changes, so frames of the same shape reuse
    // one allocation.
    if (videoFrame->width() != picture->width() || videoFrame->height() != picture->height() ||
        videoFrame->format() != picture->format()) {
        videoFrame = std::make_unique<platform::Texture2D>(picture->width(), picture->height(),
                                                           picture->format());
    }
    videoFrame->rows() = picture->rows();
    videoFrame->Apply();
}

void TLX_VideoPlayer::SetEngineSpeed(float speed, float fallbackFactor) {
    if (!curPlayer)
        return;
    // Without a nominal rate there is no ratio to set, so the engine's current speed is scaled
    // instead: 1 becomes 0.5 on a slow step.
    curPlayer->setPlaybackSpeed(MidFps != 0 ? speed : curPlayer->playbackSpeed() * fallbackFactor);
    if (curPlayer->playbackSpeed() < kMinEngineSpeed)
        curPlayer->setPlaybackSpeed(kMinEngineSpeed);
    if (curPlayer->playbackSpeed() > kMaxEngineSpeed)
        curPlayer->setPlaybackSpeed(kMaxEngineSpeed);
}

void TLX_VideoPlayer::StepPlaySlow() {
    // From 25 the steps go 12.5, 6.25, 3.125, 1.5625 and then 1, as 0.78 is below MinFps. Doubling
    // from there gives 2, 4, 8, not the earlier values.
    fps *= 0.5f;
    if (fps < MinFps)
        fps = MinFps;
    // The 0 passed without a nominal rate is never used; SetEngineSpeed() then takes the factor.
    if (!isUseCV)
        SetEngineSpeed(MidFps != 0 ? fps / MidFps : 0.0f, 0.5f);
}

void TLX_VideoPlayer::StepPlayFaster() {
    fps *= 2.0f;
    if (fps > MaxFps)
        fps = MaxFps;
    if (!isUseCV)
        SetEngineSpeed(MidFps != 0 ? fps / MidFps : 0.0f, 2.0f);
}

void TLX_VideoPlayer::Update() {
    if (!isUseCV || !capture.isOpened())
        return;
    const auto count = static_cast<double>(frameCount());
    // A count of 0 is unknown (raw streams): only a failed grab ends those.
    const bool atCount = count > 0 && CaptureProperty(cv::CAP_PROP_POS_FRAMES) >= count;
    if (!atCount && !captureEnded_)
        return;
    // Cleared so that one failed grab causes a single loop or stop.
    captureEnded_ = false;
    if (isLoop) {
        setFrame(0);
    } else {
        // The position stays at the end, so a video that ended at its count needs a seek before
        // Play(), or the next Update() stops it again.
        Stop();
    }
}

double TLX_VideoPlayer::CaptureProperty(int property) const {
    try {
        return capture.get(property);
    } catch (const cv::Exception&) {
        // Callers treat 0 as unknown: no size, no rate, no count.
        return 0;
    }
}

bool TLX_VideoPlayer::isLooping() const {
    return isLoop;
}

void TLX_VideoPlayer::setIsLooping(bool looping) {
    isLoop = looping;
    if (curPlayer)
        curPlayer->setIsLooping(looping);
}

uint32_t TLX_VideoPlayer::width() const {
    if (isUseCV)
        return Truncate<uint32_t>(CaptureProperty(cv::CAP_PROP_FRAME_WIDTH));
    return curPlayer ? curPlayer->width() : 0;
}

uint32_t TLX_VideoPlayer::height() const {
    if (isUseCV)
        return Truncate<uint32_t>(CaptureProperty(cv::CAP_PROP_FRAME_HEIGHT));
    return curPlayer ? curPlayer->height() : 0;
}

float TLX_VideoPlayer::frameRate() const {
    if (isUseCV)
        return static_cast<float>(CaptureProperty(cv::CAP_PROP_FPS));
    return curPlayer ? curPlayer->frameRate() : 0.0f;
}

uint64_t TLX_VideoPlayer::frameCount() const {
    if (isUseCV)
        return decodedCount_ > 0 ? decodedCount_
                                 : Truncate<uint64_t>(CaptureProperty(cv::CAP_PROP_FRAME_COUNT));
    return curPlayer ? curPlayer->frameCount() : 0;
}

int64_t TLX_VideoPlayer::frame() const {
    if (isUseCV)
        return Truncate<int64_t>(CaptureProperty(cv::CAP_PROP_POS_FRAMES));
    return curPlayer ? curPlayer->frame() : -1;
}

void TLX_VideoPlayer::setFrame(int64_t index) {
    if (isUseCV) {
        // An end noted before the seek would make the next Update() loop or stop at the new
        // position.
        captureEnded_ = false;
        nextInSequence_ = index == 0 ? 0 : -1;
        try {
            capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index));
        } catch (const cv::Exception& e) {
            platform::LogWarning(std::string("Video seek failed: ") + e.what());
        }
        return;
    }
    if (curPlayer)
        curPlayer->setFrame(index);
}

double TLX_VideoPlayer::length() const {
    if (!isUseCV)
        return curPlayer ? curPlayer->length() : 0.0;
    const float rate = frameRate();
    // Uses the lowered count once there is one: 250 frames at 25 a second last 10 s.
    return rate > 0 ? static_cast<double>(frameCount()) / rate : 0.0;
}

bool TLX_VideoPlayer::isPlaying() const {
    if (isUseCV)
        return isPlay;
    return curPlayer && curPlayer->isPlaying();
}

float TLX_VideoPlayer::playbackSpeed() const {
    if (isUseCV)
        return MidFps == 0 ? 0.0f : fps / MidFps;
    return curPlayer ? curPlayer->playbackSpeed() : 0.0f;
}

void TLX_VideoPlayer::setPlaybackSpeed(float speed) {
    // Not held to MinFps and MaxFps as the steps are. A speed of 0 makes fps 0, and getFrame()
    // then yields nothing in capture mode.
    fps = MidFps * speed;
    if (!isUseCV && curPlayer)
        curPlayer->setPlaybackSpeed(speed);
}

}  // namespace tlx::Video
