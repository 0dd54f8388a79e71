/*
 * Carries one input from its name to its records, its optional marked copy and its optional
 * summary. Run chains Open, Scan and Commit, stops at the first that fails and then goes through
 * Finish, which closes the input's place in the ordered records. The segments of a cut video run
 * as tasks, each with its own source, part file and SegmentScan. Their results are gathered after
 * all tasks have ended, when frame counts are added up and face ids made continuous.
 */
#include "app/cli/InputScan.h"

#include <algorithm>
#include <cstdio>

#include "app/cli/JsonRecords.h"
#include "app/cli/OrderedRecords.h"
#include "app/cli/OutputCommit.h"
#include "app/cli/ScanProgress.h"
#include "app/cli/ScanReport.h"
#include "app/cli/ScanSummary.h"
#include "app/cli/ScanTargets.h"
#include "app/cli/SegmentScan.h"
#include "detection/CaptureProvenance.h"
#include "platform/services/compute_pool.h"
#include "platform/services/log.h"
#include "platform/video/video_concat.h"
#include "platform/video/video_keyframes.h"
#include "platform/video/written_video.h"

namespace cli {
namespace fs = std::filesystem;

namespace {

// The record that stands in the place of an input that could not be scanned.
nlohmann::ordered_json ErrorRecord(const std::string& file, const std::string& error) {
    nlohmann::ordered_json record;
    PutFileName(record, file);
    record["error"] = error;
    return record;
}

}  // namespace

InputScan::InputScan(const ScanRun& run, size_t index, std::string input, std::string displayName,
                     std::optional<OutputTarget> fixedTarget)
    : run_(run), fixedTarget_(std::move(fixedTarget)) {
    info_.index = index;
    info_.path = std::move(input);
    info_.displayName = std::move(displayName);
    info_.limit = run.request.frames.value_or(0);
    if (run.progress)
        progress_ = std::make_unique<ProgressSlot>(*run.progress);
}

// Defined here because the header only forward-declares SegmentScan, ProgressSlot and ScanSummary,
// and unique_ptr needs the complete types to delete them.
InputScan::~InputScan() = default;

// Keeps and logs the first message only, so a follow-up failure cannot hide the cause. It returns
// false so that a step can end with return Fail(...).
bool InputScan::Fail(const std::string& message) {
    if (error_.empty()) {
        error_ = message;
        platform::LogError(message);
    }
    return false;
}

bool InputScan::Run() {
    bool ok = false;
    try {
        // An exception from a step becomes an ordinary failure, so Finish still runs. Without its
        // End call, the turn would stay at this input and the records of later ones would never be
        // written.
        ok = Open() && Scan() && Commit();
    } catch (const std::exception& e) {
        ok = Fail(info_.path + ": " + e.what());
    }
    return Finish(ok);
}

bool InputScan::NotScanned(const std::string& why) {
    return Finish(Fail(info_.path + ": " + why));
}

// The summary and error records are put before End, because ending a piece lets the turn move on
// and frees it. All go to the last piece, number pieces_ - 1, which is 0 for an uncut input.
bool InputScan::Finish(bool ok) {
    // ok is not asked here, so a failed scan still gets a summary of the frames its segments
    // counted. Frame numbers run on across segments: counts of 3 and 2 frames become frames 0 to
    // 4.
    if (summary_ && !scans_.empty()) {
        // The segments' face counts, in frame order.
        long frame = 0;
        for (const auto& scan : scans_) {
            for (int faces : scan->faceCounts()) summary_->AddFrame(frame++, faces);
        }
        if (run_.records)
            run_.records->Put(info_.index, pieces_ - 1, summary_->Record());
        else if (run_.progress)
            WriteSummary(*summary_, false, *run_.progress);
    }
    // Every segment but the last has ended its records in Scan().
    if (run_.records) {
        if (!ok)
            run_.records->Put(info_.index, pieces_ - 1, ErrorRecord(info_.displayName, error_));
        run_.records->End(info_.index, pieces_ - 1);
    }
    if (info_.report && ok)
        info_.report->Done();
    return ok;
}

bool InputScan::Open() {
    std::string error;
    if (!source_.Open(info_.path, error))
        return Fail(error);
    // Reading a frame now proves that the input decodes and gives its size, before any output is
    // begun. The source has then moved past it, so first_ keeps it for the first segment.
    if (!source_.Read(first_))
        return Fail(info_.path + ": no frame could be read");
    info_.kind = source_.isPicture() ? MediaKind::Picture : MediaKind::Video;
    info_.settings = info_.kind == MediaKind::Picture ? &run_.pictureSettings : &run_.videoSettings;
    info_.size = first_.size();
    info_.fps = source_.FramesPerSecond();
    if (run_.report)
        info_.report = &run_.report->Claim(info_.path, info_.kind, info_.fps);

    if (run_.writeFiles) {
        // A fixed target is taken as it is; otherwise one is planned from the path and kind. With
        // noClobber the target must also pass MayWriteTarget, before any folder or file is made.
        target_ = fixedTarget_ ? fixedTarget_ : run_.targets.Plan(info_.path, info_.kind, error);
        if (!target_ || (run_.request.noClobber && !MayWriteTarget(*target_, error)))
            return Fail(error);
        std::error_code folderError;
        // A bare name such as out.mp4 has an empty parent path, so there is no folder to create,
        // and "." stands for it below.
        if (!target_->path.parent_path().empty())
            fs::create_directories(target_->path.parent_path(), folderError);
        if (folderError)
            return Fail("cannot create output folder " + target_->path.parent_path().string() +
                        ": " + folderError.message());
        info_.output = target_->path.string();
        run_.targets.PrepareFolder(
            target_->path.parent_path().empty() ? fs::path(".") : target_->path.parent_path());
        // The video writer picks its container by the extension.
        if (!out_.Begin(target_->path,
                        target_->replace ? platform::Existing::Replace : platform::Existing::Keep,
                        info_.kind == MediaKind::Video ? OutputExtension(info_.kind) : ""))
            return Fail("cannot write " + target_->path.string() + ": " + out_.error());
    }

    expected_ = source_.EstimatedFrames();
    // A header count of 300 with a limit of 100 gives 100. An unknown count of 0 stays 0 whatever
    // the limit, which keeps Commit from warning about missing frames.
    if (info_.limit > 0)
        expected_ = std::min(expected_, info_.limit);
    // This single segment stays in place when no cut is asked for, the keyframes cannot be listed
    // or the plan comes back empty.
    segments_ = {VideoSegment{0, 0}};
    if (run_.segments > 1 && info_.kind == MediaKind::Video && !source_.isCamera()) {
        platform::VideoKeyframes list;
        if (!platform::ListVideoKeyframes(info_.path, list, error)) {
            platform::LogWarning(error + "; scanned in one segment");
        } else {
            // The frame count from the keyframe listing replaces the container's estimate, and the
            // limit is applied to it anew.
            expected_ = info_.limit > 0 ? std::min(list.frames, info_.limit) : list.frames;
            segments_ = PlanSegments(list.keyframes, expected_, run_.segments);
            if (segments_.empty())
                segments_ = {VideoSegment{0, 0}};
        }
    }
    if (run_.request.summary)
        summary_ = std::make_unique<ScanSummary>(info_.displayName, info_.kind == MediaKind::Video,
                                                 info_.fps);
    return segments_.size() == 1 || BeginParts();
}

// The files of a cut video's segments, beside the output.
bool InputScan::BeginParts() {
    // Parts are numbered like segments_, so ScanSegment can take parts_[i]. Without a target
    // parts_ stays empty.
    if (!target_)
        return true;
    for (size_t i = 0; i < segments_.size(); ++i) {
        auto part = std::make_unique<platform::WholeFile>();
        if (!part->Begin(target_->path, platform::Existing::Keep, OutputExtension(info_.kind)))
            return Fail("cannot write " + target_->path.string() + ": " + part->error());
        parts_.push_back(std::move(part));
    }
    return true;
}

// Called from several tasks at once. A task that finds another one updating skips its turn instead
// of waiting, so progress does not hold up the scan; a later frame brings a newer count.
void InputScan::ReportProgress(long frames) {
    std::unique_lock<std::mutex> lock(progressMutex_, std::try_to_lock);
    if (lock.owns_lock() && progress_)
        progress_->Update(frames, expected_);
}

bool InputScan::Scan() {
    // All the scans are built before a task starts, so scans_ does not grow while tasks index it.
    for (size_t i = 0; i < segments_.size(); ++i)
        scans_.push_back(std::make_unique<SegmentScan>(run_, info_, i, segments_[i]));
    auto frameDone = [this] { ReportProgress(++framesDone_); };
    if (segments_.size() == 1) {
        const bool ok = scans_[0]->Run(source_, first_, target_ ? &out_ : nullptr, frameDone);
        scanned_ = scans_[0]->frames();
        return ok || Fail(scans_[0]->error().empty() ? info_.path + ": the scan failed"
                                                     : scans_[0]->error());
    }

    // Each segment on a source and a file of its own; the first one's source
    // is open already. A segment's records end with it, so the next one's
    // follow at once.
    pieces_ = segments_.size();
    // Has to come before the tasks put or end records, since OrderedRecords throws on a piece it
    // does not have. pieces_ also tells Finish which piece is the last.
    if (run_.records)
        run_.records->SetPieces(info_.index, pieces_);
    // Each task writes only its own slot, so no lock is needed. Fail, which changes the shared
    // error_, is called after the wait.
    std::vector<std::string> errors(segments_.size());
    auto scanSegment = [&](size_t i) {
        std::string& error = errors[i];
        try {
            // Exceptions are caught per segment, so the End call below is still reached.
            ScanSegment(i, error);
        } catch (const std::exception& e) {
            error = info_.path + ": " + e.what();
        }
        // ids() says how far the face ids of the following pieces must be shifted. The last piece
        // stays open so that Finish can still add to it.
        if (run_.records && i + 1 < segments_.size())
            run_.records->End(info_.index, i, scans_[i]->ids());
    };
    {
        platform::TaskGroup group;
        // i is captured by value because the loop goes on while tasks run. Segment 0 runs on the
        // calling thread, and Wait comes before errors and the lambdas go out of scope.
        for (size_t i = 1; i < segments_.size(); ++i) group.Run([&, i] { scanSegment(i); });
        scanSegment(0);
        group.Wait();
    }
    for (size_t i = 0; i < segments_.size(); ++i) {
        scanned_ += scans_[i]->frames();
        // The failure reported is that of the lowest-numbered segment, whichever one failed first
        // in time.
        if (!errors[i].empty())
            return Fail(errors[i]);
    }
    return true;
}

// Scans segment `i` of a cut video into its own file; `error` says why it failed.
void InputScan::ScanSegment(size_t i, std::string& error) {
    auto frameDone = [this] { ReportProgress(++framesDone_); };
    FrameSource own;
    FrameSource* source = &source_;
    // Segment 0 goes on with source_, whose first frame is passed along as first_. The others open
    // the input again, seek to their first frame and pass an empty Mat.
    if (i > 0) {
        source = &own;
        if (own.Open(info_.path, error) && !own.SeekTo(segments_[i].first))
            error = info_.path + ": cannot go to frame " + std::to_string(segments_[i].first);
    }
    platform::WholeFile* part = target_ ? parts_[i].get() : nullptr;
    // error doubles as the state: each step runs only while it is still empty, so the first cause
    // is the one returned.
    if (error.empty() && !scans_[i]->Run(*source, i == 0 ? first_ : cv::Mat(), part, frameDone))
        error = scans_[i]->error().empty() ? info_.path + ": a segment failed" : scans_[i]->error();
    if (error.empty() && part) {
        // Each segment's file is read back here, side by side with the others.
        const std::string check =
            platform::WrittenVideoCheck(scans_[i]->frames())(part->TemporaryPath());
        if (!check.empty())
            error = "cannot write " + target_->path.string() + ": " + check;
    }
}

bool InputScan::Commit() {
    // A file that ends before the frames its header announces (or before the
    // --frames limit, when that is smaller) is damaged or truncated.
    if (info_.kind == MediaKind::Video && !source_.isCamera() && expected_ > scanned_) {
        // This is only a warning, and the frames that were read still make an output. With 300
        // expected, 280 scanned warns; an unknown count of 0 never does.
        platform::LogWarning(info_.path + ": the video ended after " + std::to_string(scanned_) +
                             " of " + std::to_string(expected_) +
                             " frames (damaged or truncated file?)");
    }
    if (!target_)
        return true;
    platform::WholeFile::Check check;
    if (info_.kind == MediaKind::Video) {
        check = platform::WrittenVideoCheck(scanned_);
        // The parts are joined in segment order into the temporary file of out_. They are given up
        // only after the join has read them, and the joined file gets a check of its own.
        if (!parts_.empty()) {
            std::vector<fs::path> files;
            for (const auto& part : parts_) files.push_back(part->TemporaryPath());
            long joined = 0;
            std::string error;
            if (!platform::ConcatenateVideos(files, out_.TemporaryPath(), joined, error))
                return Fail("cannot write " + target_->path.string() + ": " + error);
            for (auto& part : parts_) part->Abandon();
            check = platform::JoinedVideoCheck(scanned_);
        }
    }
    std::string error;
    if (!CommitScanOutput(out_, *target_, info_.path, info_.kind, check, run_.targets,
                          !fixedTarget_, error))
        return Fail(error);
    if (info_.kind == MediaKind::Video) {
        // The faces of every segment, their ids shifted as in the records.
        auto provenance = CaptureProvenance(*info_.settings, info_.path, true, {});
        // The shift is the sum of the ids of the earlier segments: after segments with 3 and 2
        // ids, face 1 of the third becomes 6.
        int shift = 0;
        for (const auto& scan : scans_) {
            for (auto face : scan->faces()) {
                face.trackerId += shift;
                provenance.faces.push_back(face);
            }
            shift += scan->ids();
        }
        // Uses the output's final name, so it has to follow the commit.
        WriteVideoProvenance(target_->path.string(), provenance);
    }
    // With JSON the line appears only when an output was named, and quiet suppresses it in both
    // modes. The progress line is cleared first so that the two do not run together.
    if ((!run_.request.json || run_.request.output) && !run_.request.quiet) {
        if (run_.progress)
            run_.progress->Clear();
        std::fprintf(stderr, "%s -> %s\n", info_.displayName.c_str(), target_->path.c_str());
    }
    // Finish turns the summary into its record or text later, so the output name must be set by
    // now.
    if (summary_)
        summary_->SetOutput(target_->path.string());
    return true;
}

}  // namespace cli
