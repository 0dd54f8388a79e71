/*
 * Drives watch mode: Frame hands each camera frame to the clip and then to watch_, which tells
 * when there is a sighting to log; LogSighting saves a photo if one is asked for, starts or
 * continues a clip and appends a line to the log. Frame does nothing unless Start has switched the
 * mode on. Clips and log each have a failure flag, so that Fail reports a run of failures once.
 */
#include "screens/camera/CameraWatch.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include "detection/CaptureProvenance.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "screens/camera/WatchLog.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_Locale.h"

namespace {

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The loaded table's pattern `field` with {0} = `value`, or the built-in one.
std::string Text(std::string UB_Locale::*field, const std::string& value) {
    static const UB_LocaleDft builtIn;
    const std::string none;
    const std::string pattern = tlx::TextOrBuiltIn(
        UB_Options::curLocale ? (*UB_Options::curLocale).*field : none, builtIn.*field);
    std::string text;
    // A pattern that cannot be formatted still yields the bare value, so an error's reason is not
    // lost.
    if (!tlx::TryFormat(pattern, tlx::FormatArgs({value}), text))
        text = value;
    return text;
}

}  // namespace

CameraWatch::CameraWatch(SavePhoto savePhoto, Report report, Clock now)
    : savePhoto_(std::move(savePhoto)),
      report_(std::move(report)),
      now_(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); })),
      clip_(WatchClip::kBeforeSeconds + WatchMode::kStaySeconds) {}

void CameraWatch::Start() {
    watch_.Start();
    clip_.Reset();
    logFailing_ = clipFailing_ = false;
    platform::LogInfo("watch mode on");
}

void CameraWatch::Stop() {
    if (!watch_.on())
        return;
    CloseClip();
    clip_.Reset();
    watch_.Stop();
    platform::LogInfo("watch mode off after " + std::to_string(watch_.sightings()) + " sightings");
}

void CameraWatch::SetClips(bool on) {
    // Setting the same value again must not disturb a clip that is open.
    if (clips_ == on)
        return;
    clips_ = on;
    if (!on) {
        CloseClip();
        clip_.Reset();
    }
}

void CameraWatch::Frame(double time, const cv::Mat& frame, const std::vector<TrackedRect>& faces,
                        const std::string& camera) {
    if (!watch_.on())
        return;
    // After a gap in the frames the open clip is closed before the new frame is added, so that it
    // does not run on across the gap.
    if (clip_.open() && time - clip_.lastFrameTime() > kClipGapSeconds)
        CloseClip();
    if (clips_) {
        std::string error;
        // A true result with an error text counts as a problem the clip survives: it is logged,
        // but not reported through Fail.
        if (!clip_.AddFrame(time, frame, error))
            Fail(clipFailing_, Text(&UB_Locale::Error_SaveVideo, error));
        else if (!error.empty())
            platform::LogWarning("watch clip: " + error);
    }
    WatchMode::Sighting sighting;
    if (watch_.Feed(time, faces, sighting))
        LogSighting(sighting, time, frame, camera);
    // Checked last, so that a sighting on this very frame reaches the open clip before the clip
    // may be closed.
    if (clip_.complete())
        CloseClip();
}

void CameraWatch::LogSighting(const WatchMode::Sighting& sighting, double time,
                              const cv::Mat& frame, const std::string& camera) {
    // Only the difference of two camera times is taken off the clock, so the two need no common
    // start: a face that appeared at 12.0 and was confirmed at 12.5 is logged half a second before
    // now.
    WatchRecord record;
    // The face appeared this long before the frame that confirmed it.
    record.time = now_() - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<double>(time - sighting.appeared));
    record.faces = sighting.faces;
    const auto made = CaptureProvenance(detector_, camera, true, {});
    record.detector = made.detector;
    record.sensitivity = made.sensitivity;
    if (sighting.photo)
        record.photo = FileName(savePhoto_(frame));
    if (clips_) {
        std::string error;
        // A sighting during an open clip joins it, so several log lines can name the same file; a
        // new path and its folders are needed only when none is open.
        const std::string path = clip_.open() ? clip_.path() : UB_Options::getNewFileNameForVideo();
        if (!clip_.open())
            tlx::FileBrowser::TLX_PathCategoris::makeDirs(path);
        // A clip that cannot start does not hold back the log line, which is then written without
        // a clip name being set.
        if (clip_.Sighting(sighting.appeared, path, made, sighting.faces, error)) {
            record.clip = FileName(path);
            clipFailing_ = false;
        } else {
            platform::LogError("watch clip not started: '" + path + "': " + error);
            Fail(clipFailing_, Text(&UB_Locale::Error_SaveVideo, error));
        }
    }
    // The log file is chosen by the time the face appeared, not by the time of writing.
    const auto file = WatchLog::FileFor(platform::DataDir(), record.time);
    std::string error;
    if (!WatchLog::Append(file, WatchLog::Line(record), error)) {
        platform::LogError("watch log: '" + file.string() + "': " + error);
        Fail(logFailing_, Text(&UB_Locale::Error_WatchLog, error));
        return;
    }
    logFailing_ = false;
    platform::LogInfo("sighting logged: '" + file.string() + "'");
}

void CameraWatch::CloseClip() {
    if (!clip_.open())
        return;
    std::string path, error;
    int frames = 0;
    if (!clip_.Close(path, frames, error)) {
        platform::LogError("watch clip not saved: '" + path + "': " + error);
        Fail(clipFailing_, Text(&UB_Locale::Error_SaveVideo, error));
        return;
    }
    platform::LogInfo("watch clip saved: '" + path + "', " + std::to_string(frames) + " frames");
}

std::string CameraWatch::CountText() const {
    return Text(&UB_Locale::Info_WatchCount, std::to_string(watch_.sightings()));
}

// The caller passes the flag of its own kind of failure, so a failing log does not silence a
// failing clip. The flag stays set until Start, a successful clip sighting or a written log line
// clears it.
void CameraWatch::Fail(bool& failing, const std::string& text) {
    if (failing)
        return;
    failing = true;
    if (report_)
        report_(text);
}
