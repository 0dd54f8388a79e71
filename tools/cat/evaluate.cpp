// evaluate: scores a cat detector, the OpenCV cat cascade and a 68-point
// predictor on one part of the photos (the test part unless told otherwise),
// and prints the results as a Markdown table.
//
// Detector: recall, precision and false detections per picture, a hit being a
// detection with IoU >= 0.5 with the rule box, on full-size grey pictures as
// the app sees them, at the app's cat threshold -0.35 and at 0.
//
// --pad F also scores the detector on pictures extended on every side by F of
// their longer side (edge pixels repeated), as a caller could do to find faces
// that fill the frame.
//
// OpenCV cascade: detectMultiScale on the equalised grey picture with scale
// factor 1.1, 3 neighbours and a 30x30 minimum size. Its boxes follow its own
// idea of a face box, so it is scored twice: as it comes, and after one fixed
// change of size and position that brings its boxes onto the rule's (medians
// over its detections on the validation part, never on the part scored).
//
// Predictor: the mean distance between the nine annotated points and the same
// points read back from the 68 predicted ones (NineFrom68), in eye distances,
// started from the rule box.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "tool.h"

namespace cattools {

namespace {

constexpr double kCascadeScale = 1.1;
constexpr int kCascadeNeighbours = 3;
constexpr int kCascadeMinSize = 30;

std::vector<std::vector<Box>> RunCascade(const std::string& path,
                                         const std::vector<cv::Mat>& pictures, unsigned threads) {
    std::vector<std::vector<Box>> found(pictures.size());
    std::vector<std::thread> pool;
    std::atomic<size_t> next{0};
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            cv::CascadeClassifier cascade;
            if (!cascade.load(path))
                return;
            cv::Mat equalised;
            for (size_t i = next++; i < pictures.size(); i = next++) {
                cv::equalizeHist(pictures[i], equalised);
                std::vector<cv::Rect> rects;
                cascade.detectMultiScale(equalised, rects, kCascadeScale, kCascadeNeighbours, 0,
                                         cv::Size(kCascadeMinSize, kCascadeMinSize));
                for (const cv::Rect& r : rects)
                    found[i].push_back(Box{1.0 * r.x, 1.0 * r.y, 1.0 * r.width, 1.0 * r.height});
            }
        });
    }
    for (auto& th : pool) th.join();
    cv::CascadeClassifier probe;
    if (!probe.load(path))
        throw std::runtime_error("cannot read the cascade " + path);
    return found;
}

// Fixed change from cascade box to rule box: side scale and centre shift in
// units of the cascade box's side.
struct BoxChange {
    double scale = 1, dx = 0, dy = 0;
    Box Apply(const Box& b) const {
        const double cx = b.x + b.w / 2 + dx * b.w, cy = b.y + b.h / 2 + dy * b.h;
        const double w = b.w * scale, h = b.h * scale;
        return Box{cx - w / 2, cy - h / 2, w, h};
    }
};

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

BoxChange FitBoxChange(const std::vector<Sample>& samples,
                       const std::vector<std::vector<Box>>& found) {
    std::vector<double> scale, dx, dy;
    for (size_t i = 0; i < samples.size(); ++i) {
        const Box face = FaceBox(samples[i].points);
        const double fx = face.x + face.w / 2, fy = face.y + face.h / 2;
        const Box* best = nullptr;
        double bestDistance = 0;
        for (const Box& b : found[i]) {
            const double bx = b.x + b.w / 2, by = b.y + b.h / 2;
            const bool inside =
                bx > face.x && bx < face.x + face.w && by > face.y && by < face.y + face.h;
            const double distance = std::hypot(bx - fx, by - fy);
            if (inside && (!best || distance < bestDistance)) {
                best = &b;
                bestDistance = distance;
            }
        }
        if (!best)
            continue;
        scale.push_back(face.w / best->w);
        dx.push_back((fx - (best->x + best->w / 2)) / best->w);
        dy.push_back((fy - (best->y + best->h / 2)) / best->h);
    }
    return BoxChange{Median(scale), Median(dx), Median(dy)};
}

DetectorScore ScoreBoxes(const std::vector<Sample>& samples,
                         const std::vector<std::vector<Box>>& found, const BoxChange* change) {
    DetectorScore score;
    score.pictures = static_cast<long>(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        std::vector<Box> boxes = found[i];
        if (change) {
            for (Box& b : boxes) b = change->Apply(b);
        }
        score.count += CountHits({FaceBox(samples[i].points)}, boxes);
    }
    return score;
}

void PrintRow(const char* name, const char* setting, const DetectorScore& s) {
    std::printf("| %s | %s | %.3f | %.3f | %.3f | %ld / %ld | %ld |\n", name, setting, s.Recall(),
                s.Precision(), s.FalsePerPicture(), s.count.hits, s.count.faces,
                s.count.detections - s.count.hits);
}

template <typename Model>
double LoadSeconds(const std::string& path, Model& model) {
    const auto start = std::chrono::steady_clock::now();
    dlib::deserialize(path) >> model;
    return SecondsSince(start);
}

}  // namespace

int RunEvaluate(const Options& options) {
    options.Allow({"data", "detector", "predictor", "cascade", "part", "threads", "pad"});
    const unsigned threads = ThreadCount(options);
    const std::vector<Sample> all = ListDataset(options.Get("data", DefaultDataDir()));
    const std::string partText = options.Get("part", "test");
    const std::vector<Sample> samples = SamplesIn(all, ParseParts(partText));
    const std::vector<cv::Mat> pictures = LoadGreyPictures(samples, threads);
    long small = 0;
    for (const Sample& s : samples) small += FaceBox(s.points).w < 80 ? 1 : 0;
    std::printf("%s part: %zu pictures, one cat face each (%ld face boxes narrower than 80 px)\n\n",
                partText.c_str(), samples.size(), small);

    std::printf("| detector | setting | recall | precision | false / picture | hits | false |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    const std::string detectorPath = options.Get("detector", "");
    if (!detectorPath.empty()) {
        Detector detector;
        const double seconds = LoadSeconds(detectorPath, detector);
        const auto start = std::chrono::steady_clock::now();
        const auto scores = ScoreDetector(detector, samples, pictures, {-0.35, 0.0}, threads);
        const double perPicture =
            SecondsSince(start) * threads / (2.0 * static_cast<double>(samples.size()));
        PrintRow("ours (fhog)", "adjust_threshold -0.35", scores[0]);
        PrintRow("ours (fhog)", "adjust_threshold 0", scores[1]);
        if (options.Has("pad")) {
            // The same on pictures extended by repeating their edges.
            const double pad = options.Number("pad", 0.25);
            const auto padded =
                ScoreDetector(detector, samples, pictures, {-0.35, 0.0}, threads, pad);
            char setting[96];
            std::snprintf(setting, sizeof setting, "-0.35, picture padded by %.0f%%", pad * 100);
            PrintRow("ours (fhog)", setting, padded[0]);
            std::snprintf(setting, sizeof setting, "0, picture padded by %.0f%%", pad * 100);
            PrintRow("ours (fhog)", setting, padded[1]);
        }
        std::fprintf(stderr,
                     "detector %s: %.2f MB, loads in %.3f s, about %.0f ms per picture and core\n",
                     detectorPath.c_str(), std::filesystem::file_size(detectorPath) / 1e6, seconds,
                     perPicture * 1000);
    }
    const std::string cascadePath = options.Get("cascade", "");
    if (!cascadePath.empty()) {
        const auto found = RunCascade(cascadePath, pictures, threads);
        const std::vector<Sample> validation = SamplesIn(all, {Part::Validation});
        const BoxChange change =
            partText == "validation"
                ? BoxChange{}
                : FitBoxChange(
                      validation,
                      RunCascade(cascadePath, LoadGreyPictures(validation, threads), threads));
        PrintRow("OpenCV cat cascade", "boxes as found", ScoreBoxes(samples, found, nullptr));
        char setting[160];
        std::snprintf(setting, sizeof setting, "boxes x%.2f, shifted (%+.2f, %+.2f) sides",
                      change.scale, change.dx, change.dy);
        PrintRow("OpenCV cat cascade", setting, ScoreBoxes(samples, found, &change));
    }

    const std::string predictorPath = options.Get("predictor", "");
    if (!predictorPath.empty()) {
        dlib::shape_predictor predictor;
        const double seconds = LoadSeconds(predictorPath, predictor);
        if (predictor.num_parts() != kShapePoints) {
            throw std::runtime_error(predictorPath + " has " +
                                     std::to_string(predictor.num_parts()) + " points, not 68");
        }
        const PredictorScore score = ScorePredictor(predictor, samples, pictures, threads);
        static const char* kNames[kNinePoints] = {
            "left eye",       "right eye",       "mouth",         "left ear outer", "left ear tip",
            "left ear inner", "right ear inner", "right ear tip", "right ear outer"};
        std::printf("\n| predictor: mean error in eye distances (%ld faces) | |\n|---|---|\n",
                    score.faces);
        for (size_t k = 0; k < kNinePoints; ++k)
            std::printf("| %s | %.4f |\n", kNames[k], score.perPoint[k]);
        std::printf("| **all nine points, rule box** | **%.4f** |\n", score.all);
        if (!detectorPath.empty()) {
            // As in the app: started from the detector's own box, on the faces it finds at -0.35.
            Detector detector;
            dlib::deserialize(detectorPath) >> detector;
            const auto found = BestDetections(detector, samples, pictures, -0.35, threads);
            std::vector<Sample> foundSamples;
            std::vector<cv::Mat> foundPictures;
            std::vector<dlib::rectangle> foundBoxes;
            for (size_t i = 0; i < samples.size(); ++i) {
                if (found[i].is_empty())
                    continue;
                foundSamples.push_back(samples[i]);
                foundPictures.push_back(pictures[i]);
                foundBoxes.push_back(found[i]);
            }
            const PredictorScore onDetections =
                ScorePredictor(predictor, foundSamples, foundPictures, threads, &foundBoxes);
            std::printf(
                "| all nine, started from the detector's box (%ld faces found at -0.35) | %.4f |\n",
                onDetections.faces, onDetections.all);
        }
        std::fprintf(stderr, "predictor %s: %.2f MB, loads in %.3f s\n", predictorPath.c_str(),
                     std::filesystem::file_size(predictorPath) / 1e6, seconds);
    }
    return 0;
}

}  // namespace cattools
