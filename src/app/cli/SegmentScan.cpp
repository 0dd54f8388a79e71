/*
 * Runs the read, scan, record and write steps for one piece of an input, one frame at a time on
 * the calling thread. Each frame is converted to RGBA, marked in place by ScanFrame, and that same
 * image then feeds the report and the output. The frame count, face counts, tracker ids and first
 * error stay in the object for the caller to read after Run. Run adds to these members without
 * resetting them, so an object serves one run.
 */
#include "app/cli/SegmentScan.h"

#include <memory>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/cli/JsonRecords.h"
#include "app/cli/OrderedRecords.h"
#include "app/cli/OutputCommit.h"
#include "app/cli/ScanReport.h"
#include "detection/CaptureProvenance.h"
#include "detection/FaceScan.h"
#include "platform/services/log.h"

namespace cli {
SegmentScan::SegmentScan(const ScanRun& run, const InputInfo& input, size_t piece,
                         VideoSegment range)
    : run_(run), input_(input), piece_(piece), range_(range) {}

// Keeps the first message only, so a later failure cannot hide its cause; returning false lets
// callers write `return Fail(...)` or `ok = Fail(...)`.
bool SegmentScan::Fail(const std::string& message) {
    if (error_.empty())
        error_ = message;
    return false;
}

bool SegmentScan::Run(FrameSource& source, cv::Mat first, platform::WholeFile* out,
                      const std::function<void()>& frameDone) {
    const cv::Size size = input_.size;
    const bool picture = input_.kind == MediaKind::Picture;
    const DetectorSettings& settings = *input_.settings;
    std::unique_ptr<UB_FaceDetector> detector = MakeFaceDetector(size.height, size.width, settings);

    cv::VideoWriter writer;
    if (out && !picture) {
        // OpenCV's own Motion-JPEG writer: no other backend is tried behind our back.
        writer.open(out->TemporaryPath().string(), cv::CAP_OPENCV_MJPEG,
                    cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), input_.fps, size, true);
        if (!writer.isOpened())
            return Fail("cannot write " + out->Target().string() +
                        ": the video writer did not open");
    }

    cv::Mat frame = std::move(first);
    if (frame.empty() && !source.Read(frame))
        return Fail(input_.path + ": frame " + std::to_string(range_.first) + " could not be read");
    // A range with a count wins over the input's limit; if both are 0 the loop runs until the
    // source ends. With first 300 and count 150, frames 300 to 449 are scanned.
    const long end = range_.count > 0 ? range_.count : input_.limit;
    cv::Mat rgba, bgr;
    bool resizedWarned = false;
    bool ok = true;
    do {
        const long index = range_.first + frames_;
        if (frame.size() != size) {
            // The writer and the tracker need one size per stream.
            if (!resizedWarned) {
                platform::LogWarning(
                    input_.path + ": frame size changed mid-stream; later frames are scaled to " +
                    std::to_string(size.width) + " x " + std::to_string(size.height));
                resizedWarned = true;
            }
            cv::resize(frame, frame, size);
        }
        cv::cvtColor(frame, rgba, frame.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
        FrameScan scan;
        // A frame that throws leaves `scan` empty but still goes through the steps below, so it
        // counts as 0 faces and the frame numbers stay in step with the records and the video.
        try {
            scan = ScanFrame(*detector, rgba);
        } catch (const std::exception& e) {
            platform::LogWarning(input_.path + ": frame " + std::to_string(index) +
                                 " could not be scanned: " + e.what());
        }
        // The report's part is fed in frame order: a run with --report scans
        // each video in one piece.
        if (input_.report)
            input_.report->AddFrame(index, scan.faces, rgba);
        faceCounts_.push_back(static_cast<int>(scan.faces.size()));
        if (run_.records) {
            nlohmann::ordered_json record =
                FrameRecord(input_.displayName, index, size.width, size.height,
                            DetectorName(settings.type), scan.faces, scan.points);
            if (!input_.output.empty())
                PutName(record, "output", input_.output);
            run_.records->Put(input_.index, piece_, record);
            if (!run_.records->ok())
                ok = Fail(run_.records->error());
        }
        if (out) {
            cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
            if (picture) {
                ok = WritePicture(*out, settings, input_.path, bgr, scan.faces, error_) && ok;
            } else {
                // The writer reports nothing: the file must still be able to grow.
                writer.write(bgr);
                NoteNewFaces(seen_, scan.faces);
                if (!out->CanGrow())
                    ok = Fail("cannot write " + out->Target().string() + ": " + out->error());
            }
        }
        ++frames_;
        frameDone();
        // Tested before the loop condition reads again, so no frame past the end of the range is
        // taken from the source.
        if (end > 0 && frames_ >= end)
            break;
        if (run_.interrupted)
            break;
    } while (ok && source.Read(frame));
    // Closes the video file before Run returns, so the caller gets it finished.
    writer.release();
    ids_ = detector->rectangleTracker.idsGiven();
    // Stopping is the normal way to end a camera scan, so its result stands; for other inputs a
    // partial scan counts as a failure.
    if (run_.interrupted && !source.isCamera())
        return Fail(input_.path + ": interrupted; no output was written");
    return ok;
}

}  // namespace cli
