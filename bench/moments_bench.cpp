// How much the video screen's background face-moments scan slows playback,
// and how soon its first marks come. A timing program, not a benchmark
// library run: it plays VIDEO for SECONDS at the video's own rate the way the
// capture variant of the screen does (decode, scan the shown frame with the
// screen's detector, wait for the next frame's time; a frame that is late is
// skipped) and counts the frames skipped, first alone and then with the
// background scan of the same file running (and told, step by step, what the
// player shows). Then the scan alone, the player paused: the time to its
// first mark and its frames per second.
//
//   umbrascan_moments_bench VIDEO [SECONDS] [dlib|haar] [ROUNDS] [on|off]
//
// ROUNDS alternates the two playbacks that many times (the machine's load
// moves); the last word turns the player's own scan of the shown frame off.
// With ROUNDS 0 it instead scans the whole file, the player paused, and then
// times a second opening, which finds the record in the cache.
//
// The cache folder is a fresh temporary one, so every run scans.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "detection/FaceScan.h"
#include "platform/services/compute_pool.h"
#include "platform/services/paths.h"
#include "screens/video/FaceMoments.h"
#include "screens/video/VideoScreenParts.h"
#include "settings/UB_Options.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Playback {
    long shown = 0;
    long skipped = 0;
    long lateSteps = 0;  // steps that showed a frame after the next one was due
    double firstMarkSeconds = -1;
    long scannedMeanwhile = 0;
};

// Plays `seconds` of the video, scanning each shown frame when `scan`; with
// `moments`, feeds its gauge.
Playback Play(const std::string& path, double seconds, bool scan, FaceMoments* moments) {
    Playback result;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    const double fps = VideoScreenParts::PlausibleRate(capture.get(cv::CAP_PROP_FPS));
    cv::Mat rgb;
    capture.grab();
    VideoScreenParts::RetrieveRgb(capture, rgb);
    auto detector = MakeFaceDetector(rgb.rows, rgb.cols, DetectorSettingsFromOptions(false));
    long decoded = 0;  // frames grabbed so far
    long shown = -1;
    const Clock::time_point start = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        const double elapsed = Seconds(now - start);
        if (elapsed >= seconds)
            break;
        const long due = static_cast<long>(std::floor(elapsed * fps));
        if (moments) {
            moments->Step(shown, true, fps, now);
            if (result.firstMarkSeconds < 0 && !moments->Stretches().empty())
                result.firstMarkSeconds = elapsed;
        }
        if (due <= shown) {
            std::this_thread::sleep_until(start +
                                          std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>((shown + 1) / fps)));
            continue;
        }
        while (decoded <= due) {
            if (!capture.grab())
                return result;
            ++decoded;
        }
        if (!VideoScreenParts::RetrieveRgb(capture, rgb))
            return result;
        if (scan)
            ScanFrame(*detector, rgb);
        if (shown >= 0)
            result.skipped += due - shown - 1;
        if (Seconds(Clock::now() - start) > (due + 1) / fps)
            ++result.lateSteps;
        shown = due;
        ++result.shown;
    }
    if (moments)
        result.scannedMeanwhile = moments->framesScanned();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VIDEO [SECONDS] [dlib|haar]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const double seconds = argc > 2 ? std::stod(argv[2]) : 20;
    UB_Options::detectorType = argc > 3 && std::string(argv[3]) == "haar" ? DetectorType::Base_haara
                                                                          : DetectorType::Base_Dlib;
    const std::filesystem::path cache = std::filesystem::temp_directory_path() /
                                        ("umbrascan-moments-bench-" + std::to_string(::getpid()));
    platform::SetCacheDir(cache);

    cv::VideoCapture probe(path, cv::CAP_FFMPEG);
    if (!probe.isOpened()) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const int cols = static_cast<int>(probe.get(cv::CAP_PROP_FRAME_WIDTH));
    const int rows = static_cast<int>(probe.get(cv::CAP_PROP_FRAME_HEIGHT));
    const double fps = VideoScreenParts::PlausibleRate(probe.get(cv::CAP_PROP_FPS));
    probe.release();
    std::printf("video: %s, %d x %d at %.3f fps; %d compute threads (%d for background work)\n",
                path.c_str(), cols, rows, fps, platform::ComputeThreads(),
                platform::BackgroundWorkers());

    const int rounds = argc > 4 ? std::max(1, std::stoi(argv[4])) : 1;
    const bool scan = !(argc > 5 && std::string(argv[5]) == "off");
    if (argc > 4 && std::stoi(argv[4]) == 0) {
        const Clock::time_point start = Clock::now();
        {
            FaceMoments moments(path, rows, cols, DetectorSettingsFromOptions(false));
            moments.WaitUntilDone(std::chrono::hours(24));
            std::printf("whole scan:            %ld frames in %.1f s, %zu stretches\n",
                        moments.framesScanned(), Seconds(Clock::now() - start),
                        moments.Stretches().size());
        }
        const Clock::time_point again = Clock::now();
        FaceMoments moments(path, rows, cols, DetectorSettingsFromOptions(false));
        std::printf("second opening:        %s, %zu stretches after %.1f ms\n",
                    moments.scanned() ? "scanned again" : "cache hit", moments.Stretches().size(),
                    1000 * Seconds(Clock::now() - again));
        std::filesystem::remove_all(cache);
        return 0;
    }
    for (int round = 0; round < rounds; ++round) {
        const Playback alone = Play(path, seconds, scan, nullptr);
        std::printf("playback alone:        %ld frames shown, %ld skipped, %ld late steps\n",
                    alone.shown, alone.skipped, alone.lateSteps);
        FaceMoments moments(path, rows, cols, DetectorSettingsFromOptions(false));
        const Playback with = Play(path, seconds, scan, &moments);
        std::printf(
            "playback with scan:    %ld frames shown, %ld skipped, %ld late steps; "
            "scan meanwhile %ld frames (%.1f fps), first mark after %.2f s\n",
            with.shown, with.skipped, with.lateSteps, with.scannedMeanwhile,
            with.scannedMeanwhile / seconds, with.firstMarkSeconds);
        std::filesystem::remove_all(cache);
    }

    {
        const Clock::time_point start = Clock::now();
        FaceMoments moments(path, rows, cols, DetectorSettingsFromOptions(false));
        std::optional<double> first;
        while (!first && Seconds(Clock::now() - start) < 600) {
            if (!moments.Stretches().empty())
                first = Seconds(Clock::now() - start);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const Clock::time_point measured = Clock::now();
        const long before = moments.framesScanned();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double rate = (moments.framesScanned() - before) / Seconds(Clock::now() - measured);
        std::printf("scan alone (paused):   first mark after %.2f s; %.1f frames a second\n",
                    first.value_or(-1), rate);
    }
    std::filesystem::remove_all(cache);
    return 0;
}
