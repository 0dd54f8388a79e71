// The file browser's model on real folders: listing a folder of 10,000
// photos (reading the folder, the filters, the entries and the collation
// sort), and the main thread's share of the preview loader, one job step per
// frame, while it works through a folder of photos with camera data.
//
// The folders are made once per run in the temporary folder from one small
// encoded JPEG each, and removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "build_info.h"
#include "platform/gui/texture.h"
#include "platform/pictures/picture_request.h"
#include "platform/services/user_locale.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"

namespace {
namespace fs = std::filesystem;
using tlx::FileBrowser::TLX_Files;
using tlx::FileBrowser::TLX_FilesType;

const fs::path& BenchRoot() {
    static const fs::path root =
        fs::temp_directory_path() / ("umbrascan_browser_bench_" + std::to_string(::getpid()));
    return root;
}

// One JPEG of that size with a gradient, orientation, date and position.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string EncodedPhoto(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(x), static_cast<uchar>(y), static_cast<uchar>(x + y));
    }
    const fs::path file = BenchRoot() / "template.jpg";
    fs::create_directories(BenchRoot());
    cv::imwrite(file.string(), picture);
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:03:05 07:08:09";
    Exiv2::URationalValue lat, lon;
    lat.read("52/1 31/1 12/1");
    lon.read("13/1 24/1 36/1");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &lat);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &lon);
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    image->writeMetadata();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return bytes;
}
#pragma GCC diagnostic pop

// A folder of `count` photos named as the app names them (one per minute),
// made once per name.
std::string PhotoFolder(const std::string& name, int count, int width, int height) {
    static std::map<std::string, std::string> made;
    auto found = made.find(name);
    if (found != made.end())
        return found->second;
    const fs::path folder = BenchRoot() / name;
    fs::create_directories(folder);
    const std::string bytes = EncodedPhoto(width, height);
    for (int i = 0; i < count; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "Umbrascan_2024_%02d_%02d_%02d_%02d_00_%04d.jpg",
                      1 + i / 10000 % 12, 1 + i / 1000 % 28, i / 60 % 24, i % 60, i % 1000);
        std::ofstream(folder / file, std::ios::binary) << bytes;
    }
    // A few sub-folders, listed first.
    for (const char* sub : {"album", "trip", "TLX"}) fs::create_directories(folder / sub);
    return made[name] = folder.string();
}

std::shared_ptr<TLX_FilesType> PhotoType() {
    auto type = std::make_shared<TLX_FilesType>();
    type->FileFilters = {"*.png", "*.jpg", "*.jpeg"};
    return type;
}

// loadDir of 10,000 photos and 2 folders, with the collation of the C
// locale (argument 0) or of en_US.UTF-8 (1).
void BM_ListFolder(benchmark::State& state) {
    const std::string folder = PhotoFolder("list", 10000, 32, 24);
    const char* locale = state.range(0) == 0 ? "C" : "en_US.UTF-8";
    if (!platform::SetUserLocale(locale)) {
        state.SkipWithError("the locale is not installed (scripts/setup generates it)");
        return;
    }
    auto type = PhotoType();
    size_t entries = 0;
    for (auto _ : state) {
        TLX_Files files(type);
        files.loadDir(folder);
        entries = files.FileList.size();
        benchmark::DoNotOptimize(files.FileList.data());
    }
    platform::SetUserLocale("");
    state.SetLabel(locale);
    state.counters["entries"] = static_cast<double>(entries);
}

// The main thread's processor time so far: unlike the wall clock, it leaves
// out the time the thread waits while others run on a busy machine.
double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The preview loader over `count` photos of width x height: each job step
// is the main thread's work in one frame. Frames come every 2 ms (sooner
// than a real 16.7 ms, to keep the run short; the worker thread's decode
// then spans more frames, which only adds cheap waiting steps). Reported
// per step: the longest, the 99th percentile and the mean (wall clock), the
// longest in processor time, and the frames a whole pass takes. The manual
// time is the main thread's total.
void BM_PreviewLoaderFrameWork(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    const std::string folder = PhotoFolder(
        "previews_" + std::to_string(width) + "x" + std::to_string(height), count, width, height);
    auto type = PhotoType();
    std::vector<double> steps;
    double maxCpu = 0;
    for (auto _ : state) {
        auto files = std::make_shared<TLX_Files>(type);
        files->loadDir(folder);
        auto job = files->loadIcons();
        double total = 0;
        for (;;) {
            const double cpuStart = ThreadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            const bool more = job->Step();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            maxCpu = std::max(maxCpu, ThreadCpuMs() - cpuStart);
            steps.push_back(ms);
            total += ms;
            if (!more)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        state.SetIterationTime(total / 1000.0);
        int made = 0;
        for (const auto& entry : files->FileList) made += entry->PreviewIcon().empty() ? 0 : 1;
        if (made != count)
            state.SkipWithError("not every photo got its preview");
    }
    std::sort(steps.begin(), steps.end());
    double sum = 0;
    for (double ms : steps) sum += ms;
    state.counters["max_step_ms"] = steps.empty() ? 0 : steps.back();
    state.counters["max_step_cpu_ms"] = maxCpu;
    state.counters["p99_step_ms"] = steps.empty() ? 0 : steps[steps.size() * 99 / 100];
    state.counters["mean_step_ms"] = steps.empty() ? 0 : sum / static_cast<double>(steps.size());
    state.counters["frames"] = static_cast<double>(steps.size()) /
                               static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

// The pieces of the main thread's work for one photo of width x height:
// argument 2 selects the camera-data read (0), the decoded picture turned
// into a texture (1) or the preview made from that texture (2).
void BM_PreviewPieces(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::string folder = PhotoFolder(
        "pieces_" + std::to_string(width) + "x" + std::to_string(height), 1, width, height);
    std::string file;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            file = entry.path().string();
    }
    std::string error;
    const cv::Mat rgb = platform::DecodePictureFile(file, error);
    if (rgb.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto texture = [&] {
        auto picture = std::make_shared<platform::Texture2D>(rgb.cols, rgb.rows,
                                                             platform::TextureFormat::RGB24);
        platform::MatToTexture(rgb, *picture);
        return picture;
    };
    const char* labels[] = {"camera data", "texture", "preview"};
    const auto piece = state.range(2);
    for (auto _ : state) {
        if (piece == 0) {
            tlx::FileBrowser::TLX_FileExif exif(file);
            benchmark::DoNotOptimize(exif.isLat);
        } else if (piece == 1) {
            benchmark::DoNotOptimize(texture());
        } else {
            state.PauseTiming();
            auto picture = texture();
            tlx::FileBrowser::TLX_File entry;
            state.ResumeTiming();
            entry.loadIcon(std::move(picture));
            benchmark::DoNotOptimize(entry.isLoadIcon);
        }
    }
    state.SetLabel(labels[piece]);
}

}  // namespace

BENCHMARK(BM_PreviewPieces)
    ->ArgsProduct({{640}, {480}, {0, 1, 2}})
    ->Args({4000, 3000, 1})
    ->Args({4000, 3000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLoaderFrameWork)
    ->Args({640, 480, 500})
    ->Args({4000, 3000, 40})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::AddCustomContext("umbrascan_tlx", CompiledWith());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchRoot(), ec);
    return 0;
}
