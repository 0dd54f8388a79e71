/*
 * Begin() opens the temporary file, the recorder's thread reports each frame through NoteFaces()
 * and FrameWritten(), and Commit() or Abandon() ends it. The frames counted on the way are what
 * Commit() has the finished video checked against. Nothing here locks frames_ or provenance_, so
 * the recorder's thread must have ended before either closing call.
 */
#include "screens/camera/RecordingFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "detection/CaptureProvenance.h"
#include "platform/services/log.h"
#include "platform/video/avi_rate.h"
#include "platform/video/written_video.h"

namespace {

// Read on the recorder's thread.
std::atomic<int> g_failFrame{0};
std::atomic<int> g_failError{0};

}  // namespace

bool RecordingFile::Begin(const std::string& path, std::string& error) {
    frames_ = 0;
    const std::filesystem::path target(path);
    // Temporary files of a run that was killed while recording go first.
    platform::RemoveStaleTemporaries(target.parent_path());
    // The writer picks its container by the temporary file's extension.
    if (!file_.Begin(target, platform::Existing::Keep, target.extension().string())) {
        error = file_.error();
        return false;
    }
    return true;
}

void RecordingFile::SetProvenance(tlx::FileBrowser::TLX_Provenance provenance) {
    // Begin() keeps the previous provenance, so each recording sets its own, before the recorder's
    // thread starts adding faces to it.
    provenance_ = std::move(provenance);
}

void RecordingFile::NoteFaces(const std::vector<TrackedRect>& faces) {
    NoteNewFaces(provenance_, faces);
}

bool RecordingFile::FrameWritten(std::string& error) {
    ++frames_;
    // With g_failFrame at 3, frames 1 and 2 pass this test and the third fails.
    if (g_failFrame > 0 && frames_ >= g_failFrame) {
        error = std::strerror(g_failError);
        return false;
    }
    if (!file_.CanGrow()) {
        error = file_.error();
        return false;
    }
    return true;
}

bool RecordingFile::Commit(double fps, std::string& path, std::string& error) {
    if (fps > 0) {
        // A file that keeps its first rate still plays; only the speed is off.
        std::string why;
        if (!platform::SetAviFrameRate(file_.TemporaryPath().string(), fps, why))
            platform::LogWarning("recording: the frame rate cannot be corrected: " + why);
    }
    bool committed = file_.Commit(platform::WrittenVideoCheck(frames_), false);
    const std::filesystem::path first(path);
    // Only a taken name is retried, up to the suffix 99: for "a.avi" the next tries are "a_2.avi"
    // and "a_3.avi". They are built from `first`, not from the changing `path`, so suffixes do not
    // pile up.
    for (int n = 2; !committed && file_.errorNumber() == EEXIST && n < 100; ++n) {
        path = (first.parent_path() /
                (first.stem().string() + "_" + std::to_string(n) + first.extension().string()))
                   .string();
        file_.Retarget(path);
        committed = file_.Commit();
    }
    if (!committed) {
        error = file_.error();
        file_.Abandon();
        return false;
    }
    // The sidecar is named after `path` as it stands now, so it follows a recording that got a
    // suffix.
    std::string why;
    if (!tlx::FileBrowser::WriteProvenanceSidecar(path, provenance_, why))
        platform::LogWarning("recording: '" + tlx::FileBrowser::ProvenanceSidecar(path) +
                             "' not written: " + why);
    return true;
}

void RecordingFile::Abandon() {
    file_.Abandon();
}

namespace recording_testing {

void FailFromFrame(int frame, int errorNumber) {
    g_failFrame = frame;
    g_failError = errorNumber;
}

}  // namespace recording_testing
