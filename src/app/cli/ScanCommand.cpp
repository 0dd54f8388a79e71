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
#include "detection/CaptureProvenance.h"
#include "detection/UB_FaceDetector.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/pictures/picture_file.h"
#include "platform/video/written_video.h"
#include "platform/services/whole_file.h"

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

// The progress line of a video scan on standard error.
class Progress {
  public:
    Progress(std::string name, long total, bool enabled)
        : name_(std::move(name)),
          total_(total),
          enabled_(enabled),
          tty_(::isatty(STDERR_FILENO) == 1) {}

    void Update(long done) {
        if (!enabled_ || !tty_)
            return;
        auto now = std::chrono::steady_clock::now();
        if (now - lastDraw_ < std::chrono::milliseconds(100))
            return;
        lastDraw_ = now;
        Draw(done, '\r');
    }
    void Finish(long done) {
        if (enabled_)
            Draw(done, tty_ ? '\r' : '\0');
        if (enabled_)
            std::fputc('\n', stderr);
    }

  private:
    void Draw(long done, char lead) {
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        double fps = seconds > 0 ? done / seconds : 0.0;
        long total = total_ > 0 ? std::max(total_, done) : 0;
        const int width = 30;
        int filled = total > 0 ? static_cast<int>(width * done / total) : 0;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(width, total > 0 ? '.' : '?');
        if (lead)
            std::fputc(lead, stderr);
        std::fprintf(stderr, "%s [%s] %ld/%s frames, %.1f fps", name_.c_str(), bar.c_str(), done,
                     total > 0 ? std::to_string(total).c_str() : "?", fps);
        std::fflush(stderr);
    }

    std::string name_;
    long total_;
    bool enabled_;
    bool tty_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
};

struct ScanContext {
    const ScanRequest& request;
    OutputPlanner& planner;
    bool writeFiles;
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
        if (!target) {
            platform::LogError(error);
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
    Progress progress(displayName, estimate,
                      kind == MediaKind::Video && context.writeFiles && !context.request.quiet);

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
        if (context.request.json) {
            std::string writeError;
            if (!WriteRecord(FrameRecord(displayName, index, size.width, size.height,
                                         DetectorName(UB_Options::detectorType),
                                         detector.trackedRects, detector.facePoints),
                             writeError)) {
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
        progress.Update(index);
        if (limit > 0 && index >= limit)
            break;
        if (g_interrupted)
            break;
    } while (ok && source.Read(frame));
    std::cout.flush();
    if (kind == MediaKind::Video)
        progress.Finish(index);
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
    if (!target)
        return ok;
    if (!ok)
        return false;  // the temporary file goes with `out`
    if (!CommitScanOutput(out, *target, input, kind, index, context, !fixedTarget))
        return false;
    if (kind == MediaKind::Video)
        WriteVideoProvenance(target->path.string(), videoProvenance);
    if ((!context.request.json || context.request.output) && !context.request.quiet) {
        std::fprintf(stderr, "%s -> %s\n", displayName.c_str(), target->path.c_str());
    }
    return true;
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

    std::vector<std::string> inputs;
    std::string error;
    if (!ListScanInputs(request, inputs, error)) {
        platform::LogError(error);
        return 1;
    }
    const size_t count = inputs.size() + (request.demo ? 1 : 0);
    std::error_code outputError;
    if (request.output && count > 1 && fs::exists(*request.output, outputError) &&
        !fs::is_directory(*request.output, outputError)) {
        platform::LogError("-o " + *request.output +
                           " is a file; with several inputs -o names a folder");
        return 2;
    }
    const bool writeFiles = !request.json || request.output || request.demo;
    OutputPlanner planner(request.output ? std::optional<fs::path>(*request.output) : std::nullopt,
                          count);
    ScanContext context{request, planner, writeFiles, {}};
    int failures = 0;

    if (request.demo) {
        fs::path demo = platform::AssetDir() / "demo" / "astronaut.png";
        std::optional<OutputTarget> target;
        if (!request.output) {
            std::error_code ec;
            fs::path dir = platform::DataDir() / "demo";
            fs::create_directories(dir, ec);
            target = OutputTarget{dir / "astronaut.umbrascan.png", true};
        }
        if (!ScanInput(demo.string(), demo.filename().string(), context, target))
            ++failures;
    }
    for (const std::string& input : inputs) {
        // Ctrl-C ends a camera scan normally; the inputs after it are not scanned.
        if (g_interrupted) {
            platform::LogError(input + ": not scanned (interrupted)");
            ++failures;
            continue;
        }
        if (!ScanInput(input, input, context, std::nullopt))
            ++failures;
    }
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
