// Watch mode's own work per camera frame at 640 x 480 with no face in view,
// on top of the camera screen's scan (see camera_bench): the sighting check
// alone, and with clips on the check and the frame's JPEG encoding into the
// ring of the last seconds. At 30 fps, the time per frame times 30 is the
// share of one core it takes.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "bench_frames.h"
#include "screens/camera/WatchClip.h"
#include "screens/camera/WatchMode.h"

namespace {

const cv::Size kSize(640, 480);

void BM_WatchNoFace(benchmark::State& state) {
    WatchMode watch;
    watch.Start();
    const std::vector<TrackedRect> none;
    WatchMode::Sighting sighting;
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(watch.Feed(t, none, sighting));
        t += 1.0 / 30;
    }
}
BENCHMARK(BM_WatchNoFace);

void BM_WatchWithClipsNoFace(benchmark::State& state) {
    const cv::Mat frame = bench::FaceFrameRgba(kSize);
    if (frame.empty()) {
        state.SkipWithError("the test picture is missing");
        return;
    }
    WatchMode watch;
    watch.Start();
    WatchClip clip(WatchClip::kBeforeSeconds + WatchMode::kStaySeconds);
    const std::vector<TrackedRect> none;
    WatchMode::Sighting sighting;
    std::string error;
    double t = 0;
    for (auto _ : state) {
        clip.AddFrame(t, frame, error);
        benchmark::DoNotOptimize(watch.Feed(t, none, sighting));
        t += 1.0 / 30;
    }
    state.counters["ring_frames"] = clip.ringFrames();
}
BENCHMARK(BM_WatchWithClipsNoFace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
