// Measures the small-faces search of still pictures: recall and false
// detections of dlib's detector on made-up photos whose faces are known, and
// the time per photo the enlarged second search adds.
//
// The photos are 500 x 375 to 2000 x 1500 pixels (both orientations), on the
// test pictures' backgrounds (coffee.png, chelsea.png, plain and noisy grey),
// each with 4 to 9 faces of 40 to 80 pixels pasted where they do not overlap.
// The faces are the test portrait's and those of frames of the test clip (each
// also mirrored), cut with a margin around the box dlib's detector finds in
// the source, so the box of every pasted face is known. A found box matches a
// known face when they overlap by at least 0.35 of their union (each face and
// each box matched once); a box matching none is a false detection.
//
//     umbrascan_small_faces_bench [PHOTOS_PER_SIZE] [THRESHOLD...]
//
// Thresholds are the detector's adjustment (the app's default first); the
// compute pool has every core, or $UMBRASCAN_THREADS.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench_frames.h"
#include "build_info.h"
#include "detection/DetectorSettings.h"
#include "detection/UB_FaceDetector.h"
#include "platform/services/compute_pool.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "settings/UB_Options.h"

namespace {

// A face to paste: a piece of a picture and where dlib's box lies in it.
struct FaceSource {
    cv::Mat rgb;
    cv::Rect box;
};

struct Photo {
    cv::Mat rgba;
    std::vector<cv::Rect> faces;
};

// The faces of `rgb` dlib's detector finds, each cut with half its width
// all round when the cut fits in the picture.
void AddFaces(const cv::Mat& rgb, std::vector<FaceSource>& sources) {
    static dlib::frontal_face_detector finder = dlib::get_frontal_face_detector();
    const std::vector<dlib::rectangle> found = finder(dlib::cv_image<dlib::rgb_pixel>(rgb));
    if (found.size() != 1)
        return;
    const cv::Rect box(static_cast<int>(found[0].left()), static_cast<int>(found[0].top()),
                       static_cast<int>(found[0].width()), static_cast<int>(found[0].height()));
    const int margin = box.width / 2;
    const cv::Rect cut(box.x - margin, box.y - margin, box.width + 2 * margin,
                       box.height + 2 * margin);
    if ((cut & cv::Rect(0, 0, rgb.cols, rgb.rows)) != cut)
        return;
    const cv::Rect inCut(margin, margin, box.width, box.height);
    sources.push_back({rgb(cut).clone(), inCut});
    cv::Mat mirrored;
    cv::flip(rgb(cut), mirrored, 1);
    sources.push_back(
        {mirrored, cv::Rect(cut.width - margin - box.width, margin, box.width, box.height)});
}

std::vector<FaceSource> FaceSources() {
    std::vector<FaceSource> sources;
    cv::Mat rgb;
    cv::cvtColor(cv::imread(bench::TestDataPath("astronaut.png")), rgb, cv::COLOR_BGR2RGB);
    AddFaces(rgb, sources);
    cv::VideoCapture clip(bench::TestDataPath("astronaut_320x240.avi"));
    cv::Mat frame, large;
    for (int i = 0; clip.read(frame); ++i) {
        if (i % 9 != 4)
            continue;
        cv::resize(frame, large, {640, 480}, 0, 0, cv::INTER_CUBIC);
        cv::cvtColor(large, rgb, cv::COLOR_BGR2RGB);
        AddFaces(rgb, sources);
    }
    return sources;
}

std::vector<cv::Mat> Backgrounds() {
    std::vector<cv::Mat> out;
    for (const char* name : {"coffee.png", "chelsea.png"}) {
        cv::Mat rgb;
        cv::cvtColor(cv::imread(bench::TestDataPath(name)), rgb, cv::COLOR_BGR2RGB);
        out.push_back(rgb);
    }
    out.emplace_back(300, 400, CV_8UC3, cv::Scalar(118, 126, 122));
    cv::Mat noise(300, 400, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(120), cv::Scalar::all(30));
    cv::GaussianBlur(noise, noise, {0, 0}, 2.0);
    out.push_back(noise);
    return out;
}

Photo MakePhoto(cv::Size size, const cv::Mat& background, const std::vector<FaceSource>& sources,
                std::mt19937& random) {
    cv::Mat rgb;
    cv::resize(background, rgb, size, 0, 0, cv::INTER_CUBIC);
    Photo photo;
    std::vector<cv::Rect> taken;
    const int wanted = std::uniform_int_distribution<int>(4, 9)(random);
    for (int attempt = 0; attempt < 400 && static_cast<int>(photo.faces.size()) < wanted;
         ++attempt) {
        const FaceSource& source =
            sources[std::uniform_int_distribution<size_t>(0, sources.size() - 1)(random)];
        const int side = std::uniform_int_distribution<int>(40, 80)(random);
        const double scale = static_cast<double>(side) / source.box.width;
        cv::Mat piece;
        cv::resize(source.rgb, piece, {}, scale, scale, cv::INTER_AREA);
        if (piece.cols >= size.width || piece.rows >= size.height)
            continue;
        const cv::Rect place(
            std::uniform_int_distribution<int>(0, size.width - piece.cols)(random),
            std::uniform_int_distribution<int>(0, size.height - piece.rows)(random), piece.cols,
            piece.rows);
        if (std::any_of(taken.begin(), taken.end(),
                        [&](const cv::Rect& t) { return (t & place).area() > 0; }))
            continue;
        piece.copyTo(rgb(place));
        taken.push_back(place);
        photo.faces.emplace_back(place.x + static_cast<int>(source.box.x * scale),
                                 place.y + static_cast<int>(source.box.y * scale),
                                 static_cast<int>(source.box.width * scale),
                                 static_cast<int>(source.box.height * scale));
    }
    cv::cvtColor(rgb, photo.rgba, cv::COLOR_RGB2RGBA);
    return photo;
}

// Known faces matched and boxes matching none.
std::pair<int, int> Score(const std::vector<cv::Rect>& found, const std::vector<cv::Rect>& known) {
    std::vector<bool> used(found.size(), false);
    int hits = 0;
    for (const cv::Rect& k : known) {
        for (size_t i = 0; i < found.size(); ++i) {
            const double overlap =
                static_cast<double>((found[i] & k).area()) / (found[i] | k).area();
            if (!used[i] && overlap >= 0.35) {
                used[i] = true;
                ++hits;
                break;
            }
        }
    }
    return {hits, static_cast<int>(std::count(used.begin(), used.end(), false))};
}

struct Outcome {
    int hits = 0, falses = 0;
    double seconds = 0;  // the fastest of the scans
};

Outcome Scan(const Photo& photo, bool smallFaces, int repeats) {
    DetectorSettings settings = DetectorSettingsFromOptions(true);
    settings.smallFaces = smallFaces;
    UB_FaceDetector detector;
    detector.init(photo.rgba.rows, photo.rgba.cols, settings);
    Outcome outcome;
    outcome.seconds = 1e9;
    cv::Mat frame;
    for (int r = 0; r < repeats; ++r) {
        photo.rgba.copyTo(frame);
        const auto start = std::chrono::steady_clock::now();
        detector.Detect(frame);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        outcome.seconds = std::min(outcome.seconds, took.count());
    }
    std::tie(outcome.hits, outcome.falses) = Score(detector.detectedRects, photo.faces);
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    const int perSize = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> thresholds;
    for (int i = 2; i < argc; ++i) thresholds.push_back(std::atof(argv[i]));

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "umbrascan-small-faces-bench";
    platform::SetDataDir(folder / "data");
    platform::SetConfigDir(folder / "config");
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
    UB_Options::init();
    UB_Options::detectorType = DetectorType::Base_Dlib;
    if (thresholds.empty())
        thresholds = {UB_Options::adjust_threshold_Base_Dlib, 0.0};

    const std::vector<FaceSource> sources = FaceSources();
    const std::vector<cv::Mat> backgrounds = Backgrounds();
    if (sources.empty() || backgrounds.empty()) {
        std::fprintf(stderr, "cannot read the test media\n");
        return 1;
    }
    const cv::Size sizes[] = {{500, 375},  {375, 500},  {640, 480},   {800, 600},   {768, 1024},
                              {1024, 768}, {1280, 960}, {1600, 1200}, {1500, 2000}, {2000, 1500}};
    std::mt19937 random(18);
    std::vector<Photo> photos;
    for (const cv::Size& size : sizes)
        for (int i = 0; i < perSize; ++i)
            photos.push_back(
                MakePhoto(size, backgrounds[photos.size() % backgrounds.size()], sources, random));
    int faces = 0;
    for (const Photo& p : photos) faces += static_cast<int>(p.faces.size());
    std::printf("umbrascan_core: %s\n", CompiledWith().c_str());
    std::printf(
        "%zu photos (%d per size, 500 x 375 to 2000 x 1500), %d faces of 40 to 80 px from "
        "%zu face pictures; compute threads: %d\n",
        photos.size(), perSize, faces, sources.size(), platform::ComputeThreads());

    for (double threshold : thresholds) {
        UB_Options::adjust_threshold_Base_Dlib = threshold;
        for (bool smallFaces : {false, true}) {
            Outcome total;
            for (const Photo& p : photos) {
                const Outcome o = Scan(p, smallFaces, 1);
                total.hits += o.hits;
                total.falses += o.falses;
            }
            std::printf(
                "threshold %+.2f, small faces %-3s: recall %.3f (%d of %d), "
                "false detections %d (%.2f per photo)\n",
                threshold, smallFaces ? "on" : "off", static_cast<double>(total.hits) / faces,
                total.hits, faces, total.falses,
                static_cast<double>(total.falses) / static_cast<double>(photos.size()));
        }
    }

    // The time the enlarged search adds: the fastest of three scans of each
    // photo with it off and on, per size.
    UB_Options::adjust_threshold_Base_Dlib = thresholds.front();
    std::printf("time per photo (fastest of 3), small faces off / on / added:\n");
    double offSum = 0, onSum = 0;
    for (size_t i = 0; i < photos.size(); ++i) {
        const double off = Scan(photos[i], false, 3).seconds;
        const double on = Scan(photos[i], true, 3).seconds;
        offSum += off;
        onSum += on;
        if ((i + 1) % perSize == 0) {
            std::printf("  %4d x %4d: %7.1f / %7.1f / %7.1f ms\n", photos[i].rgba.cols,
                        photos[i].rgba.rows, 1e3 * offSum / perSize, 1e3 * onSum / perSize,
                        1e3 * (onSum - offSum) / perSize);
            offSum = onSum = 0;
        }
    }
    UB_FaceDetector::SetSmallFacesOption("");
    return 0;
}
