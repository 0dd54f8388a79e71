#include "app/cli/ScanCommand.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <opencv2/core.hpp>

#include "app/cli/InputScan.h"
#include "app/cli/JsonRecords.h"
#include "app/cli/OrderedRecords.h"
#include "app/cli/ScanInputs.h"
#include "app/cli/ScanJobs.h"
#include "app/cli/ScanOutput.h"
#include "app/cli/ScanProgress.h"
#include "app/cli/ScanReport.h"
#include "app/cli/ScanTargets.h"
#include "detection/CaptureProvenance.h"
#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/pictures/picture_file.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/whole_file.h"
#include "platform/video/written_video.h"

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

}  // namespace

DetectorSettings ScanDetectorSettings(const ScanRequest& request, bool stillPicture) {
    DetectorSettings settings = DetectorSettingsFromOptions(stillPicture);
    if (request.detector) {
        settings.type = *request.detector;
        double min = 0, max = 0;
        UB_Options::getThresholdRange(settings.type, settings.threshold, min, max);
    }
    if (request.threshold)
        settings.threshold = *request.threshold;
    if (request.color) {
        settings.colourIndex = *request.color;
        settings.colour = UB_Options::faceColorOf(*request.color);
    }
    if (request.contour)
        settings.contourOnly = true;
    if (request.rects)
        settings.drawRects = true;
    return settings;
}

int RunScan(const ScanRequest& request) {
    UB_Options::init();
    const DetectorSettings pictureSettings = ScanDetectorSettings(request, true);
    const DetectorSettings videoSettings = ScanDetectorSettings(request, false);

    // One detector set up first tells whether the models are there, and keeps
    // the shared predictor loaded while the inputs are scanned.
    std::unique_ptr<UB_FaceDetector> probe = MakeFaceDetector(1, 1, videoSettings);
    if (!probe->hasFaceFinder()) {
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
    const bool severalGiven =
        request.shard || std::any_of(inputs.begin(), inputs.end(),
                                     [](const ListedInput& input) { return !input.root.empty(); });
    const size_t count =
        std::max<size_t>(inputs.size() + (request.demo ? 1 : 0), severalGiven ? 2 : 1);
    std::error_code outputError;
    if (request.output && count > 1 && fs::exists(*request.output, outputError) &&
        !fs::is_directory(*request.output, outputError)) {
        platform::LogError("-o " + *request.output +
                           " is a file; with several inputs -o names a folder");
        return 2;
    }
    // --json and --report alone write no marked copies.
    const bool writeFiles = (!request.json && !request.report) || request.output || request.demo;
    OutputPlanner planner(request.output ? std::optional<fs::path>(*request.output) : std::nullopt,
                          count, request.noClobber);
    const fs::path demo = platform::AssetDir() / "demo" / "astronaut.png";
    if (request.demo)
        inputs.insert(inputs.begin(), ListedInput{demo.string(), ""});
    // Under an -o folder every name is planned, and checked for clashes, first.
    std::vector<std::optional<OutputTarget>> planned(inputs.size());
    if (writeFiles && planner.outputIsFolder() &&
        !PlanOutputFolder(*request.output, request.noClobber, inputs, planned, error)) {
        platform::LogError(error);
        return 2;
    }
    ScanTargets targets(planner);
    // Records kept for their turn: up to 4 MiB in memory, the rest in temporary files.
    std::optional<OrderedRecords> records;
    if (request.json)
        records.emplace(inputs.size(), 4u << 20, WriteLine);
    const int jobs = JobCount(request.jobs, inputs.size());
    // Jobs side by side: OpenCV's own loops (the Haar search, conversions)
    // run on each job's thread, so the threads computing stay the pool's.
    if (jobs > 1 || request.segments > 1)
        cv::setNumThreads(1);
    ScanRun run{request,       targets,         records ? &*records : nullptr,
                g_interrupted, pictureSettings, videoSettings};
    run.writeFiles = writeFiles;
    ScanProgress progress(inputs.size(), ScanProgress::Wanted(request.quiet), STDERR_FILENO);
    run.progress = &progress;
    run.segments = request.segments;
    std::vector<std::string> inputPaths;
    for (const ListedInput& input : inputs) inputPaths.push_back(input.path);
    std::unique_ptr<ScanReport> report = StartReport(request, inputPaths);
    if (request.report && !report)
        return 2;
    run.report = report.get();
    if (report && request.segments > 1) {
        // The report follows each video's faces frame by frame.
        platform::LogWarning("--segments is not used with --report: each video is scanned whole");
        run.segments = 1;
    }

    // The demo photo first, then the inputs in their order.
    if (request.demo && !request.output) {
        std::error_code ec;
        fs::path dir = platform::DataDir() / "demo";
        fs::create_directories(dir, ec);
        planned[0] = OutputTarget{dir / "astronaut.umbrascan.png", true};
    }
    std::atomic<int> failures{0};
    RunJobs(inputs.size(), jobs, [&](size_t i) {
        const bool isDemo = request.demo && i == 0;
        const std::string& input = inputs[i].path;
        InputScan scan(run, i, input, isDemo ? demo.filename().string() : input, planned[i]);
        // Ctrl-C ends a camera scan normally; the inputs after it are not scanned.
        const bool scanned =
            g_interrupted ? scan.NotScanned("not scanned (interrupted)") : scan.Run();
        if (!scanned)
            ++failures;
    });
    progress.Finish();
    if (records && !records->ok()) {
        platform::LogError(records->error());
        ++failures;
    }
    if (report && !FinishReport(*report, g_interrupted && failures > 0, request.quiet))
        ++failures;
    std::signal(SIGINT, previous);
    if (g_interrupted) {
        // Ended by Ctrl-C, so that a shell loop over many scans stops too.
        std::cout.flush();
        std::fflush(nullptr);
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    return failures.load() == 0 ? 0 : 1;
}

}  // namespace cli
