/*
 * Finds the stretches of a video in which faces appear, keeps them in a cache file, and offers
 * them as slider marks and jump targets. The constructor looks for a cached record first; without
 * one it starts a thread that decodes the video frame by frame, counts faces and publishes the
 * growing list under mutex_. The playing screen calls Step, which uses PlaybackGauge to notice
 * playback falling behind and then moves pausedUntil_ forward; the scan checks that time before
 * each frame. A scan that runs to its end is saved for the next time. ShowMoments and
 * MomentToJumpTo work on copies of the list, so they can be used while the scan is still running.
 */
#include "screens/video/FaceMoments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "detection/FaceScan.h"
#include "platform/services/compute_pool.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/sha256.h"
#include "platform/services/whole_file.h"
#include "platform/ui/slider.h"
#include "platform/ui/widget.h"
#include "screens/video/VideoScreenParts.h"

namespace fs = std::filesystem;

namespace {

// Compared exactly when loading, so a change to the file layout needs a new text here to make
// existing cache files be ignored.
constexpr const char* kHeader = "umbrascan-face-moments 1";

// Seventeen significant digits bring a double back unchanged when it is read, so 0.1 is written as
// 0.10000000000000001. The key's hash and the saved frame rate both depend on this.
std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Hash(const std::string& text) {
    platform::Sha256 sha;
    sha.Update(text);
    return sha.HexDigest();
}

// Every field of the key, in one unambiguous string.
std::string KeyText(const FaceMomentsKey& key) {
    std::string text = key.path;
    text += '\0';
    // Without the separators, size 12 with time 3 and size 1 with time 23 would give the same
    // text.
    text += std::to_string(key.size) + '\0' + std::to_string(key.modifiedNs) + '\0' +
            std::to_string(key.detector) + '\0' + Number(key.sensitivity);
    return text;
}

// The record of `text`, when it is a whole cache file written for `keyHash`.
std::optional<FaceMomentsRecord> ParseRecord(const std::string& text, const std::string& keyHash) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return std::nullopt;
    std::string word, hash;
    FaceMomentsRecord record;
    size_t count = 0;
    // The hash covers the video's size and modification time, which the cache file's name leaves
    // out, so the record of a changed video is refused here.
    if (!(in >> word >> hash) || word != "key" || hash != keyHash)
        return std::nullopt;
    if (!(in >> word >> record.framesPerSecond) || word != "fps" ||
        !std::isfinite(record.framesPerSecond) || record.framesPerSecond <= 0)
        return std::nullopt;
    if (!(in >> word >> record.frames) || word != "frames" || record.frames < 0)
        return std::nullopt;
    // Stretches do not overlap and hold at least one frame each, so there cannot be more of them
    // than frames. The test also stops an absurd count before the loop.
    if (!(in >> word >> count) || word != "stretches" || count > static_cast<size_t>(record.frames))
        return std::nullopt;
    long after = -1;
    for (size_t i = 0; i < count; ++i) {
        FaceStretch s;
        if (!(in >> s.firstFrame >> s.lastFrame >> s.mostFaces))
            return std::nullopt;
        // Stretches must be in order and inside the video. After one covering frames 0 to 9, a
        // start at 9 is refused and 10 is accepted; with 100 frames the last one may be 99.
        // `after` starts at -1 so that a stretch can begin at frame 0.
        if (s.firstFrame <= after || s.lastFrame < s.firstFrame || s.lastFrame >= record.frames ||
            s.mostFaces < 1)
            return std::nullopt;
        after = s.lastFrame;
        record.stretches.push_back(s);
    }
    // The closing word shows that the file was not cut short, and nothing may follow it.
    if (!(in >> word) || word != "end" || (in >> word))
        return std::nullopt;
    return record;
}

}  // namespace

std::optional<FaceMomentsKey> FaceMomentsKey::Of(const fs::path& path, int detector,
                                                 double sensitivity) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // A file that cannot be examined gets no key; the constructor then neither loads nor saves a
    // record, but can still scan.
    if (error)
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(absolute, error);
    if (error)
        return std::nullopt;
    const fs::file_time_type modified = fs::last_write_time(absolute, error);
    if (error)
        return std::nullopt;
    FaceMomentsKey key;
    // Absolute and normalised, so that different spellings such as "a/../b.mp4" and "b.mp4" lead
    // to the same record.
    key.path = absolute.lexically_normal().string();
    key.size = size;
    key.modifiedNs = static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
    key.detector = detector;
    key.sensitivity = sensitivity;
    return key;
}

bool FaceMomentsKey::operator==(const FaceMomentsKey& other) const {
    // Compares the same text that is hashed for the cache, so equality and the matching of records
    // follow one rule.
    return KeyText(*this) == KeyText(other);
}

fs::path FaceMomentsCachePath(const FaceMomentsKey& key) {
    // One file per video and detector: a changed file's stale record is
    // replaced rather than left beside the new one.
    const std::string name =
        key.path + '\0' + std::to_string(key.detector) + '\0' + Number(key.sensitivity);
    // Hashing keeps the path's separators out of the file name; 32 hex digits are 128 bits of the
    // hash.
    return platform::CacheDir() / ("moments-" + Hash(name).substr(0, 32) + ".txt");
}

std::optional<FaceMomentsRecord> LoadFaceMoments(const FaceMomentsKey& key) {
    std::ifstream file(FaceMomentsCachePath(key), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return ParseRecord(bytes.str(), Hash(KeyText(key)));
}

bool SaveFaceMoments(const FaceMomentsKey& key, const FaceMomentsRecord& record) {
    const fs::path target = FaceMomentsCachePath(key);
    std::error_code error;
    // The error is not looked at: if the folder could not be made, the write below fails and
    // reports it.
    fs::create_directories(target.parent_path(), error);
    // ParseRecord reads these fields in exactly this order, so the two have to be changed
    // together.
    std::string text = std::string(kHeader) + "\nkey " + Hash(KeyText(key)) + "\nfps " +
                       Number(record.framesPerSecond) + "\nframes " +
                       std::to_string(record.frames) + "\nstretches " +
                       std::to_string(record.stretches.size()) + "\n";
    for (const FaceStretch& s : record.stretches)
        text += std::to_string(s.firstFrame) + " " + std::to_string(s.lastFrame) + " " +
                std::to_string(s.mostFaces) + "\n";
    text += "end\n";
    platform::WriteFailure failure;
    if (!platform::WriteWholeFile(target, text, platform::Existing::Replace, failure)) {
        platform::LogWarning("cannot write the face moments cache " + target.string() + ": " +
                             failure.reason);
        return false;
    }
    return true;
}

std::optional<long> PreviousStretchStart(const std::vector<FaceStretch>& stretches, long shownFrame,
                                         long graceFrames) {
    // The list is ascending, so the last match is the nearest earlier start. With starts at 100
    // and 300 and frame 310 shown, a grace of 25 gives 100, because 300 is not below 285; without
    // grace the result is 300.
    std::optional<long> found;
    for (const FaceStretch& s : stretches)
        if (s.firstFrame < shownFrame - std::max(0L, graceFrames))
            found = s.firstFrame;
    return found;
}

std::optional<long> NextStretchStart(const std::vector<FaceStretch>& stretches, long shownFrame) {
    // Strictly greater, so a jump made from the first frame of a stretch goes on to the next
    // stretch.
    for (const FaceStretch& s : stretches)
        if (s.firstFrame > shownFrame)
            return s.firstFrame;
    return std::nullopt;
}

bool PlaybackGauge::Step(int64_t shownFrame, bool playing, double framesPerSecond,
                         Clock::time_point now) {
    // A screen steps at up to 60 Hz: at a higher rate (a fast speed) frames
    // are skipped by design, and only a stall counts.
    constexpr double kShowableRate = 60;
    bool behind = false;
    // The previous step must have been playing too, or the length of a pause would count as a
    // stall.
    if (playing && lastPlaying_ && framesPerSecond > 0) {
        const double seconds = std::chrono::duration<double>(now - lastTime_).count();
        // At 25 frames per second a step longer than 0.08 s counts as a stall. An advance of 2 to
        // 25 frames counts as dropped frames, while 26 or more is taken for a seek.
        const int64_t advanced = shownFrame - lastFrame_;
        // A step much longer than a frame stalls the picture; a frame
        // skipped was dropped. A jump of more than a second is a seek.
        if (seconds > 2.0 / framesPerSecond)
            behind = true;
        if (lastFrame_ >= 0 && advanced > 1 && framesPerSecond <= kShowableRate &&
            static_cast<double>(advanced) <= std::max(2.0, framesPerSecond))
            behind = true;
    }
    // Remembered while paused as well, so that the first step after resuming has a fresh starting
    // point.
    lastFrame_ = shownFrame;
    lastPlaying_ = playing;
    lastTime_ = now;
    return behind;
}

FaceMoments::Clock::duration FaceMoments::PauseAfter(int times) {
    // Doubles from 0.5 s per repetition and stops growing at the fifth: 1 gives 0.5 s, 2 gives 1
    // s, 3 gives 2 s, and 5 or more give 8 s.
    const int doublings = std::clamp(times - 1, 0, 4);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(500)) *
           (1 << doublings);
}

FaceMoments::FaceMoments(const std::string& path, int rows, int cols,
                         const DetectorSettings& settings)
    : path_(path) {
    if (auto key = FaceMomentsKey::Of(path, static_cast<int>(settings.type), settings.threshold)) {
        key_ = *key;
        haveKey_ = true;
        if (auto record = LoadFaceMoments(key_)) {
            // These fields are set without the lock because no scan thread has been started at
            // this point.
            stretches_ = std::move(record->stretches);
            fps_ = record->framesPerSecond;
            framesScanned_ = record->frames;
            done_ = true;
            return;
        }
    }
    std::unique_ptr<UB_FaceDetector> detector = MakeFaceDetector(rows, cols, settings);
    if (!detector->hasFaceFinder())
        return;  // it has said which model is missing
    scanned_ = true;
    thread_ = std::thread(
        [this, d = std::move(detector), rows, cols]() mutable { Scan(std::move(d), rows, cols); });
}

FaceMoments::~FaceMoments() {
    {
        // Set under the mutex so that the scan cannot miss it between testing stop_ and going to
        // sleep. The join then lasts until the frame in work is finished, and an interrupted scan
        // is not saved.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void FaceMoments::Scan(std::unique_ptr<UB_FaceDetector> detector, int rows, int cols) {
    platform::BackgroundCompute background;
    cv::VideoCapture capture;
    try {
        capture.open(path_, cv::CAP_FFMPEG);
    } catch (const cv::Exception& e) {
        platform::LogWarning(path_ + ": the face moments scan cannot open it: " + e.what());
        return;
    }
    if (!capture.isOpened())
        return;
    const double fps = VideoScreenParts::PlausibleRate(capture.get(cv::CAP_PROP_FPS));
    {
        // Published before the first frame, because MomentToJumpTo needs the rate while the scan
        // is still going on.
        std::lock_guard<std::mutex> lock(mutex_);
        fps_ = fps;
    }
    FaceStretchBuilder builder(fps);
    cv::Mat rgb;
    long index = 0;
    for (;;) {
        {
            // Waiting releases the mutex, so Step and the readers are not held up. The loop tests
            // the time again after each wake-up, because Step may have extended or cancelled the
            // pause meanwhile.
            std::unique_lock<std::mutex> lock(mutex_);
            while (!stop_ && Clock::now() < pausedUntil_) wake_.wait_until(lock, pausedUntil_);
            if (stop_)
                return;
        }
        bool decoded = false;
        try {
            decoded = capture.grab() && VideoScreenParts::RetrieveRgb(capture, rgb);
        } catch (const cv::Exception& e) {
            platform::LogWarning(path_ + ": frame " + std::to_string(index) +
                                 " cannot be decoded: " + e.what());
        }
        // The end of the file, or the first frame that cannot be read.
        if (!decoded)
            break;
        // The detector was made for rows x cols, so a frame of another size is scaled to that
        // first.
        if (rgb.rows != rows || rgb.cols != cols)
            cv::resize(rgb, rgb, cv::Size(cols, rows));
        // Stays 0 when the scan of this frame throws. The frame is still added, which keeps index
        // equal to the frame's number in the video.
        int faces = 0;
        try {
            faces = static_cast<int>(ScanFrame(*detector, rgb).faces.size());
        } catch (const std::exception& e) {
            platform::LogWarning(path_ + ": frame " + std::to_string(index) +
                                 " could not be scanned: " + e.what());
        }
        builder.Add(index, faces);
        ++index;
        // The list is replaced after every frame, so marks and jumps grow along with the scan.
        std::lock_guard<std::mutex> lock(mutex_);
        stretches_ = builder.Stretches();
        framesScanned_ = index;
    }
    // Saved before done_ is set, so the attempt to write the cache is over by the time
    // WaitUntilDone returns true. `index` is now the number of frames read, one more than the last
    // frame's number.
    FaceMomentsRecord record{fps, index, builder.Stretches()};
    if (haveKey_)
        SaveFaceMoments(key_, record);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
}

bool FaceMoments::WaitUntilDone(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once if the result came from the cache; when the limit runs out, the value of
    // done_ at that moment is returned.
    return wake_.wait_for(lock, limit, [&] { return done_; });
}

std::vector<FaceStretch> FaceMoments::Stretches() const {
    // Returns a copy made under the lock, since the scan thread replaces the vector while callers
    // use theirs.
    std::lock_guard<std::mutex> lock(mutex_);
    return stretches_;
}

double FaceMoments::framesPerSecond() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fps_;
}

bool FaceMoments::done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

long FaceMoments::framesScanned() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesScanned_;
}

void FaceMoments::Step(int64_t shownFrame, bool playing, double framesPerSecond,
                       Clock::time_point now) {
    if (!playing) {
        // No playback to give way to: the scan goes on at once.
        gauge_.Step(shownFrame, playing, framesPerSecond, now);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The pause is already over, so the scan need not be woken in every idle frame.
            if (pausedUntil_ <= now)
                return;
            pausedUntil_ = {};
        }
        wake_.notify_all();
        return;
    }
    if (!gauge_.Step(shownFrame, playing, framesPerSecond, now))
        return;
    // Playback fell behind again soon after the last time: pause longer.
    behindTimes_ = now - lastBehind_ < std::chrono::seconds(10) ? behindTimes_ + 1 : 1;
    // The lock below is for pausedUntil_, which the scan thread reads; it does not read
    // behindTimes_ or lastBehind_. Falling behind at 0 s pauses for 0.5 s and again at 3 s for 1
    // s, while a gap of 10 s or more starts over at 0.5 s.
    lastBehind_ = now;
    std::lock_guard<std::mutex> lock(mutex_);
    // The maximum keeps a new, shorter pause from cutting short one that is still running.
    pausedUntil_ = std::max(pausedUntil_, now + PauseAfter(behindTimes_));
}

bool FaceMoments::paused(Clock::time_point now) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return now < pausedUntil_;
}

bool ShowMoments(const FaceMoments* moments, platform::ui::Slider* bar,
                 platform::ui::Widget* previous, platform::ui::Widget* next) {
    // Null moments count as an empty list, which clears the marks and hides both buttons.
    const std::vector<FaceStretch> stretches =
        moments ? moments->Stretches() : std::vector<FaceStretch>{};
    if (bar) {
        bar->marks.clear();
        // The end is one past the last frame, so frames 10 to 19 are marked from 10 to 20 and a
        // single frame still has a width.
        for (const FaceStretch& s : stretches)
            bar->marks.emplace_back(static_cast<float>(s.firstFrame),
                                    static_cast<float>(s.lastFrame + 1));
    }
    bool changed = false;
    for (platform::ui::Widget* button : {previous, next}) {
        // True when the button's state is the opposite of what is wanted, so the result reports
        // real changes only.
        if (button && button->active() == stretches.empty()) {
            button->SetActive(!stretches.empty());
            changed = true;
        }
    }
    return changed;
}

std::optional<long> MomentToJumpTo(const FaceMoments& moments, int64_t shownFrame, bool next,
                                   bool playing) {
    const std::vector<FaceStretch> stretches = moments.Stretches();
    // Every negative frame becomes -1, from which the next jump can still reach a stretch starting
    // at frame 0.
    const long shown = static_cast<long>(std::max<int64_t>(shownFrame, -1));
    if (next)
        return NextStretchStart(stretches, shown);
    // While playing, the picture moves past a start right after the jump to it. One second of
    // grace, 25 frames at 25 per second, lets a repeated press reach the stretch before instead of
    // the same start again.
    const long grace = playing ? std::lround(moments.framesPerSecond()) : 0;
    return PreviousStretchStart(stretches, shown, grace);
}
