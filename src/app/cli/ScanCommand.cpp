#include "app/cli/ScanCommand.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/cli/JsonRecords.h"
#include "app/cli/ScanInputs.h"
#include "app/cli/ScanOutput.h"
#include "app/cli/ScanProgress.h"
#include "app/cli/ScanSummary.h"
#include "detection/CaptureProvenance.h"
#include "detection/UB_FaceDetector.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/picture_file.h"
#include "platform/video/written_video.h"
#include "platform/whole_file.h"

namespace cli {
namespace fs = std::filesystem;
namespace {

std::atomic<bool> g_interrupted{false};

// The first Ctrl-C lets the scan end at the next frame (a camera's output is
// still written); a second one removes the temporary files and ends at once.
extern "C" void OnInterrupt(int) {
    if (g_interrupted) {
        platform::RemoveTemporariesNow();
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    g_interrupted = true;
}

// Frames of one input: a picture (one frame), a video file or a camera.
class FrameSource {
  public:
    bool OpenPicture(const cv::Mat& picture) {
        picture_ = picture;
        return true;
    }
    bool OpenCapture(cv::VideoCapture&& capture, bool camera) {
        capture_ = std::move(capture);
        camera_ = camera;
        return capture_.isOpened();
    }
    bool isPicture() const { return !picture_.empty(); }
    bool isCamera() const { return camera_; }

    // The next frame in BGR order; false at the end.
    bool Read(cv::Mat& frame) {
        if (isPicture()) {
            if (pictureRead_)
                return false;
            pictureRead_ = true;
            frame = picture_;
            return true;
        }
        try {
            return capture_.read(frame) && !frame.empty();
        } catch (const cv::Exception& e) {
            platform::LogWarning(std::string("decoding stopped: ") + e.what());
            return false;
        }
    }

    double FramesPerSecond() {
        double fps = capture_.isOpened() ? capture_.get(cv::CAP_PROP_FPS) : 0.0;
        return std::isfinite(fps) && fps >= 1.0 && fps <= 1000.0 ? fps : 30.0;
    }
    // The container's frame count: an estimate, 0 when unknown.
    long EstimatedFrames() {
        if (isPicture())
            return 1;
        double count = capture_.isOpened() ? capture_.get(cv::CAP_PROP_FRAME_COUNT) : 0.0;
        return std::isfinite(count) && count > 0 ? static_cast<long>(count) : 0;
    }

  private:
    cv::Mat picture_;
    bool pictureRead_ = false;
    cv::VideoCapture capture_;
    bool camera_ = false;
};

// Opens `input` as a picture, a video or a camera; false with `error` set.
bool OpenInput(const std::string& input, FrameSource& source, std::string& error) {
    if (input.rfind("camera:", 0) == 0) {
        std::string index = input.substr(7);
        if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos) {
            error = input + ": a camera is named camera:N with N a device number";
            return false;
        }
        cv::VideoCapture capture(std::stoi(index), cv::CAP_V4L2);
        if (!source.OpenCapture(std::move(capture), true)) {
            error = input + ": the camera cannot be opened";
            return false;
        }
        return true;
    }
    std::error_code ec;
    if (!fs::exists(input, ec)) {
        error = input + ": no such file";
        return false;
    }
    if (fs::is_directory(input, ec)) {
        error = input + ": a folder without pictures or videos";
        return false;
    }
    if (!fs::is_regular_file(input, ec)) {
        error = input + ": not a file";
        return false;
    }
    if (::access(input.c_str(), R_OK) != 0) {
        error = input + ": cannot be read (permission denied)";
        return false;
    }
    bool looksLikePicture = false;
    try {
        looksLikePicture = cv::haveImageReader(input);
    } catch (const cv::Exception&) {
    }
    if (looksLikePicture) {
        cv::Mat picture;
        try {
            picture = platform::ReadPicture(input, cv::IMREAD_COLOR);
        } catch (const cv::Exception&) {
        }
        if (picture.empty()) {
            error = input + ": the picture is damaged or cannot be decoded";
            return false;
        }
        return source.OpenPicture(picture);
    }
    cv::VideoCapture capture;
    try {
        capture.open(input, cv::CAP_FFMPEG);
    } catch (const cv::Exception&) {
    }
    if (!source.OpenCapture(std::move(capture), false)) {
        error = input + ": neither a picture nor a video that can be read";
        return false;
    }
    return true;
}

struct ScanContext {
    const ScanRequest& request;
    OutputPlanner& planner;
    bool writeFiles;
    ScanProgress& progress;
    std::set<fs::path> cleanedFolders;  // output folders cleared of stale temporaries
};

// The provenance of a picture made from `input`, with the hash of its pixels.
tlx::FileBrowser::TLX_Provenance PictureProvenance(const std::string& input,
                                                   const std::vector<TrackedRect>& faces,
                                                   const cv::Mat& picture) {
    auto provenance = CaptureProvenance(input, true, faces);
    provenance.pixelHash = tlx::FileBrowser::PixelHash(picture);
    return provenance;
}

// Commits the provenance sidecar of a written video; the video stays when
// that fails.
void WriteVideoProvenance(const std::string& video,
                          const tlx::FileBrowser::TLX_Provenance& provenance) {
    std::string error;
    if (!tlx::FileBrowser::WriteProvenanceSidecar(video, provenance, error))
        platform::LogWarning(tlx::FileBrowser::ProvenanceSidecar(video) + ": " + error);
}

// Gives the written output its final name. Without -o a name taken meanwhile
// is kept, and the output goes to the next free name.
bool CommitScanOutput(platform::WholeFile& out, OutputTarget& target, const std::string& input,
                      MediaKind kind, long frames, ScanContext& context, bool planned) {
    bool committed = out.Commit(kind == MediaKind::Video ? platform::WrittenVideoCheck(frames)
                                                         : platform::WholeFile::Check{},
                                false);
    for (int tries = 0; !committed && planned && out.errorNumber() == EEXIST && tries < 100;
         ++tries) {
        std::string error;
        std::optional<OutputTarget> next = context.planner.Plan(input, kind, error);
        if (!next)
            break;
        target = *next;
        out.Retarget(target.path);
        committed = out.Commit();
    }
    if (!committed) {
        platform::LogError("cannot write " + target.path.string() + ": " + out.error());
        out.Abandon();
    }
    return committed;
}

// Scans one input; true when it was scanned (and its output written).
bool ScanInput(const std::string& input, const std::string& displayName, ScanContext& context,
               std::optional<OutputTarget> fixedTarget) {
    ProgressSlot progress(context.progress);
    std::string error;
    FrameSource source;
    if (!OpenInput(input, source, error)) {
        platform::LogError(error);
        return false;
    }
    cv::Mat frame;
    if (!source.Read(frame)) {
        platform::LogError(input + ": no frame could be read");
        return false;
    }
    const MediaKind kind = source.isPicture() ? MediaKind::Picture : MediaKind::Video;

    std::optional<OutputTarget> target;
    platform::WholeFile out;
    if (context.writeFiles) {
        target = fixedTarget ? fixedTarget : context.planner.Plan(input, kind, error);
        if (!target || (context.request.noClobber && !MayWriteTarget(*target, error))) {
            platform::LogError(error);
            return false;
        }
        std::error_code folderError;
        if (!target->path.parent_path().empty())
            fs::create_directories(target->path.parent_path(), folderError);
        if (folderError) {
            platform::LogError("cannot create output folder " +
                               target->path.parent_path().string() + ": " + folderError.message());
            return false;
        }
        fs::path folder =
            target->path.parent_path().empty() ? fs::path(".") : target->path.parent_path();
        if (context.cleanedFolders.insert(folder).second)
            platform::RemoveStaleTemporaries(folder);
        // The video writer picks its container by the extension.
        if (!out.Begin(target->path,
                       target->replace ? platform::Existing::Replace : platform::Existing::Keep,
                       kind == MediaKind::Video ? OutputExtension(kind) : "")) {
            platform::LogError("cannot write " + target->path.string() + ": " + out.error());
            return false;
        }
    }

    const cv::Size size = frame.size();
    UB_FaceDetector detector;
    detector.extendForehead = UB_Options::extendForehead;
    detector.displayFaceRects = UB_Options::displayFaceRects;
    detector.stillPicture = kind == MediaKind::Picture;
    detector.init(static_cast<float>(size.width), static_cast<float>(size.height), size.height,
                  size.width);

    cv::VideoWriter writer;
    if (target && kind == MediaKind::Video) {
        // OpenCV's own Motion-JPEG writer: no other backend is tried behind our back.
        writer.open(out.TemporaryPath().string(), cv::CAP_OPENCV_MJPEG,
                    cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), source.FramesPerSecond(), size,
                    true);
        if (!writer.isOpened()) {
            platform::LogError("cannot write " + target->path.string() +
                               ": the video writer did not open");
            return false;
        }
    }

    long limit = context.request.frames.value_or(0);
    long estimate = source.EstimatedFrames();
    if (limit > 0 && (estimate == 0 || estimate > limit))
        estimate = limit;
    std::optional<ScanSummary> summary;
    if (context.request.summary)
        summary.emplace(displayName, kind == MediaKind::Video, source.FramesPerSecond());

    cv::Mat rgba, bgr;
    tlx::FileBrowser::TLX_Provenance videoProvenance = CaptureProvenance(input, true, {});
    long index = 0;
    bool resizedWarned = false;
    bool ok = true;
    do {
        if (frame.size() != size) {
            // The writer and the tracker need one size per stream.
            if (!resizedWarned) {
                platform::LogWarning(
                    input + ": frame size changed mid-stream; later frames are scaled to " +
                    std::to_string(size.width) + " x " + std::to_string(size.height));
                resizedWarned = true;
            }
            cv::resize(frame, frame, size);
        }
        cv::cvtColor(frame, rgba, frame.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
        try {
            detector.Detect(rgba);
        } catch (const std::exception& e) {
            platform::LogWarning(input + ": frame " + std::to_string(index) +
                                 " could not be scanned: " + e.what());
        }
        if (summary)
            summary->AddFrame(index, static_cast<int>(detector.trackedRects.size()));
        if (context.request.json) {
            std::string writeError;
            nlohmann::ordered_json record = FrameRecord(displayName, index, size.width, size.height,
                                                        DetectorName(UB_Options::detectorType),
                                                        detector.trackedRects, detector.facePoints);
            if (target)
                PutName(record, "output", target->path.string());
            if (!WriteRecord(record, writeError)) {
                platform::LogError(writeError);
                ok = false;
            }
        }
        if (target) {
            cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
            if (kind == MediaKind::Picture) {
                std::vector<uchar> png;
                bool encoded = false;
                try {
                    encoded = cv::imencode(OutputExtension(kind), bgr, png);
                } catch (const cv::Exception& e) {
                    platform::LogError(e.what());
                }
                std::string why;
                if (encoded && !tlx::FileBrowser::AddProvenanceToPng(
                                   png, PictureProvenance(input, detector.trackedRects, bgr), why))
                    platform::LogWarning(target->path.string() + ": " + why);
                if (!encoded || !out.Write(png.data(), png.size())) {
                    platform::LogError("cannot write " + target->path.string() + ": " +
                                       (encoded ? out.error() : "the picture cannot be encoded"));
                    ok = false;
                }
            } else {
                // The writer reports nothing: the file must still be able to grow.
                writer.write(bgr);
                NoteNewFaces(videoProvenance, detector.trackedRects);
                if (!out.CanGrow()) {
                    platform::LogError("cannot write " + target->path.string() + ": " +
                                       out.error());
                    ok = false;
                }
            }
        }
        ++index;
        progress.Update(index, estimate);
        if (limit > 0 && index >= limit)
            break;
        if (g_interrupted)
            break;
    } while (ok && source.Read(frame));
    std::cout.flush();
    writer.release();

    if (g_interrupted && !source.isCamera()) {
        platform::LogError(input + ": interrupted; no output was written");
        ok = false;
    }
    // A file that ends before the frames its header announces (or before the
    // --frames limit, when that is smaller) is damaged or truncated.
    long expected = source.EstimatedFrames();
    if (limit > 0)
        expected = std::min(expected, limit);
    if (ok && kind == MediaKind::Video && !source.isCamera() && !g_interrupted &&
        expected > index) {
        platform::LogWarning(input + ": the video ended after " + std::to_string(index) + " of " +
                             std::to_string(expected) + " frames (damaged or truncated file?)");
    }
    // Without `ok` the temporary file goes with `out`.
    if (target && ok) {
        ok = CommitScanOutput(out, *target, input, kind, index, context, !fixedTarget);
        if (ok && kind == MediaKind::Video)
            WriteVideoProvenance(target->path.string(), videoProvenance);
        if (ok && (!context.request.json || context.request.output) && !context.request.quiet) {
            context.progress.Clear();
            std::fprintf(stderr, "%s -> %s\n", displayName.c_str(), target->path.c_str());
        }
        if (ok && summary)
            summary->SetOutput(target->path.string());
    }
    if (summary)
        WriteSummary(*summary, context.request.json, context.progress);
    return ok;
}

void ApplyOverrides(const ScanRequest& request) {
    if (request.detector)
        UB_Options::detectorType = *request.detector;
    if (request.threshold)
        UB_Options::setStoredThreshold(UB_Options::detectorType, *request.threshold);
    if (request.color)
        UB_Options::FaceTracerColor = *request.color;
    if (request.contour)
        UB_Options::isDrawOnlyCountor = true;
    if (request.rects)
        UB_Options::displayFaceRects = true;
}

}  // namespace

int RunScan(const ScanRequest& request) {
    UB_Options::init();
    ApplyOverrides(request);

    // One detector set up first tells whether the models are there, and keeps
    // the shared predictor loaded while the inputs are scanned.
    UB_FaceDetector probe;
    probe.init(1, 1, 1, 1);
    if (!probe.hasFaceFinder()) {
        return 1;  // init() has logged which model is missing and where it was looked for
    }

    g_interrupted = false;
    auto previous = std::signal(SIGINT, OnInterrupt);
    // Ended from outside or by a closed pipe (`| head`): no temporary file stays.
    platform::RemoveTemporariesOnSignals({SIGTERM, SIGHUP, SIGPIPE});

    std::vector<ListedInput> inputs;
    std::string error;
    if (!ListScanInputs(request, inputs, error)) {
        platform::LogError(error);
        return 1;
    }
    // A folder or a shard may come down to one file: -o names a folder all the same.
    const bool severalGiven = request.shard || std::any_of(inputs.begin(), inputs.end(),
                                                           [](const ListedInput& input) {
                                                               return !input.root.empty();
                                                           });
    const size_t count = std::max<size_t>(inputs.size() + (request.demo ? 1 : 0),
                                          severalGiven ? 2 : 1);
    std::error_code outputError;
    if (request.output && count > 1 && fs::exists(*request.output, outputError) &&
        !fs::is_directory(*request.output, outputError)) {
        platform::LogError("-o " + *request.output +
                           " is a file; with several inputs -o names a folder");
        return 2;
    }
    const bool writeFiles = !request.json || request.output || request.demo;
    OutputPlanner planner(request.output ? std::optional<fs::path>(*request.output) : std::nullopt,
                          count, request.noClobber);
    const fs::path demo = platform::AssetDir() / "demo" / "astronaut.png";
    if (request.demo)
        inputs.insert(inputs.begin(), ListedInput{demo.string(), ""});
    // Under an -o folder every name is planned, and checked for clashes, first.
    std::vector<std::optional<OutputTarget>> targets(inputs.size());
    if (writeFiles && planner.outputIsFolder() &&
        !PlanOutputFolder(*request.output, request.noClobber, inputs, targets, error)) {
        platform::LogError(error);
        return 2;
    }
    ScanProgress progress(inputs.size(), ScanProgress::Wanted(request.quiet), STDERR_FILENO);
    ScanContext context{request, planner, writeFiles, progress, {}};
    int failures = 0;

    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i].path;
        const bool isDemo = request.demo && i == 0;
        // Ctrl-C ends a camera scan normally; the inputs after it are not scanned.
        if (g_interrupted) {
            platform::LogError(input + ": not scanned (interrupted)");
            ++failures;
            continue;
        }
        std::optional<OutputTarget> target = targets[i];
        if (isDemo && !request.output) {
            std::error_code ec;
            fs::path dir = platform::DataDir() / "demo";
            fs::create_directories(dir, ec);
            target = OutputTarget{dir / "astronaut.umbrascan.png", true};
        }
        if (!ScanInput(input, isDemo ? demo.filename().string() : input, context, target))
            ++failures;
    }
    progress.Finish();
    std::signal(SIGINT, previous);
    if (g_interrupted) {
        // Ended by Ctrl-C, so that a shell loop over many scans stops too.
        std::cout.flush();
        std::fflush(nullptr);
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace cli
