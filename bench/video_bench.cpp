// Per-frame cost of the video source of the video screen: decoding one frame
// and handing it out as an R, G, B picture through TLX_VideoPlayer::getFrame,
// in capture mode (OpenCV capture on the main thread) and in engine mode (the
// engine's video player decoding on its own thread, its picture read back),
// next to a plain OpenCV read-and-convert loop and an empty engine frame.
//
// The 640 x 480 clips are made at start-up from the 320 x 240 test clip
// (scaled up, 90 frames): a Motion-JPEG AVI like the app records, and an MP4
// (H.264, or MPEG-4 part 2 when this OpenCV cannot write H.264). The headless
// engine waits for each due frame, so an engine-mode iteration holds the
// whole decode as well as the read-back.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench_frames.h"
#include "build_info.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/video/video_player.h"
#include "screens/video/TLX_VideoPlayer.h"

namespace {

namespace fs = std::filesystem;

const cv::Size kSize(640, 480);

struct Clips {
    fs::path folder;
    fs::path avi;
    fs::path mp4;
    std::string mp4Codec;
};

Clips& TheClips() {
    static Clips clips;
    return clips;
}

bool WriteClip(const fs::path& file, int api, int fourcc) {
    cv::VideoCapture in(bench::TestDataPath("astronaut_320x240.avi"), cv::CAP_FFMPEG);
    cv::VideoWriter out(file.string(), api, fourcc, 30.0, kSize);
    if (!in.isOpened() || !out.isOpened())
        return false;
    cv::Mat small, large;
    int frames = 0;
    while (in.read(small)) {
        cv::resize(small, large, kSize, 0, 0, cv::INTER_CUBIC);
        out.write(large);
        ++frames;
    }
    return frames > 0;
}

bool MakeClips() {
    Clips& c = TheClips();
    c.folder = fs::temp_directory_path() / ("umbrascan-video-bench-" + std::to_string(::getpid()));
    fs::create_directories(c.folder);
    c.avi = c.folder / "clip_640x480.avi";
    c.mp4 = c.folder / "clip_640x480.mp4";
    if (!WriteClip(c.avi, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G')))
        return false;
    c.mp4Codec = "H.264";
    if (!WriteClip(c.mp4, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('a', 'v', 'c', '1'))) {
        c.mp4Codec = "MPEG-4 part 2";
        if (!WriteClip(c.mp4, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('m', 'p', '4', 'v')))
            return false;
    }
    return true;
}

// A headless engine with the video screen's two players, opened on `file`.
class Screen {
  public:
    Screen(const fs::path& file, double frameSeconds) {
        std::string error;
        platform::Engine::Create(std::make_unique<platform::HeadlessBackend>(frameSeconds),
                                 platform::WindowConfig{}, error);
        platform::Engine::Get().RegisterScene("UB_VideoPlayer", [this](platform::Scene& s) {
            s.AddComponent<platform::VideoPlayer>();
            player = &s.AddComponent<tlx::Video::TLX_VideoPlayer>();
        });
        platform::Engine::Get().LoadScene("UB_VideoPlayer");
        player->open(file.string());
        platform::Engine::Get().RunFrame();
        if (player->isOpen())
            player->Play();
    }
    ~Screen() { platform::Engine::Destroy(); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    tlx::Video::TLX_VideoPlayer* player = nullptr;
};

void SetCounters(benchmark::State& state, int64_t frames, const cv::Mat& rgb) {
    state.counters["frames"] = static_cast<double>(frames);
    state.SetLabel(std::to_string(rgb.cols) + "x" + std::to_string(rgb.rows) + ", " +
                   std::to_string(rgb.channels()) + " channels");
}

// Decode and getFrame, one frame per engine frame. Engine frames of 1/16 s
// are longer than a 30 fps frame (capture mode gives one every frame); 1/30 s
// makes the engine player advance exactly one frame. Without `decode` the
// video stays paused and only getFrame runs: the main thread's share in
// engine mode, reading the current picture back and converting it.
void BM_GetFrame(benchmark::State& state, const fs::path* file, double frameSeconds, bool decode) {
    Screen screen(*file, frameSeconds);
    if (!screen.player->isOpen()) {
        state.SkipWithError("the clip does not open");
        return;
    }
    if (!decode)
        screen.player->Pause();
    cv::Mat rgb;
    int64_t frames = 0;
    for (auto _ : state) {
        if (decode)
            platform::Engine::Get().RunFrame();
        if (!screen.player->getFrame(rgb)) {
            state.SkipWithError("no frame");
            return;
        }
        benchmark::DoNotOptimize(rgb.data);
        ++frames;
    }
    SetCounters(state, frames, rgb);
}

// What any program does: read, convert to R, G, B; rewind at the end.
void BM_PlainOpenCv(benchmark::State& state, const fs::path* file) {
    cv::VideoCapture capture(file->string(), cv::CAP_FFMPEG);
    cv::Mat bgr, rgb;
    int64_t frames = 0;
    for (auto _ : state) {
        if (!capture.read(bgr)) {
            capture.set(cv::CAP_PROP_POS_FRAMES, 0);
            capture.read(bgr);
        }
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        benchmark::DoNotOptimize(rgb.data);
        ++frames;
    }
    SetCounters(state, frames, rgb);
}

// An engine frame with nothing in it, to subtract from the numbers above.
void BM_EmptyEngineFrame(benchmark::State& state) {
    std::string error;
    platform::Engine::Create(std::make_unique<platform::HeadlessBackend>(),
                             platform::WindowConfig{}, error);
    platform::Engine::Get().RegisterScene("Empty", [](platform::Scene&) {});
    platform::Engine::Get().LoadScene("Empty");
    for (auto _ : state) platform::Engine::Get().RunFrame();
    platform::Engine::Destroy();
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(0);
    if (!MakeClips()) {
        std::fprintf(stderr, "cannot make the 640x480 clips in %s\n",
                     TheClips().folder.string().c_str());
        return 1;
    }
    std::printf("video_bench: %s; MP4 clip: %s; OpenCV %s\n", CompiledWith().c_str(),
                TheClips().mp4Codec.c_str(), CV_VERSION);
    const Clips& c = TheClips();
    benchmark::RegisterBenchmark("CaptureMode_MJPEG_AVI_640x480", BM_GetFrame, &c.avi, 1.0 / 16.0,
                                 true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EngineMode_MP4_640x480", BM_GetFrame, &c.mp4, 1.0 / 30.0, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EngineMode_ReadBackOnly_640x480", BM_GetFrame, &c.mp4, 1.0 / 30.0,
                                 false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainOpenCv_MJPEG_AVI_640x480", BM_PlainOpenCv, &c.avi)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainOpenCv_MP4_640x480", BM_PlainOpenCv, &c.mp4)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EmptyEngineFrame", BM_EmptyEngineFrame)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(c.folder, ec);
    return 0;
}
