#include "detection/ParallelFhogDetector.h"

#include <algorithm>

#include "platform/services/compute_pool.h"

namespace {

using Pyramid = dlib::pyramid_down<6>;
using Scanner = dlib::scan_fhog_pyramid<Pyramid>;
using Features = dlib::array<dlib::array2d<float>>;
using Candidates = std::vector<std::pair<double, dlib::rectangle>>;

// How many pyramid levels dlib's scanner searches in a picture of `rect`'s size.
unsigned long PyramidLevels(const Scanner& scanner, dlib::rectangle rect) {
    Pyramid pyr;
    unsigned long levels = 0;
    do {
        rect = pyr.rect_down(rect);
        ++levels;
    } while (rect.width() >= scanner.get_min_pyramid_layer_width() &&
             rect.height() >= scanner.get_min_pyramid_layer_height() &&
             levels < scanner.get_max_pyramid_levels());
    return levels;
}

}  // namespace

template <typename Pixel>
struct ParallelFhogDetector::Workspace {
    // images[l] is pyramid level l for l >= 1 (level 0 is the picture itself).
    std::vector<dlib::array2d<Pixel>> images;
    dlib::array<Features> feats;
    // Per level and filter: the filter's saliency picture and what it found.
    std::vector<std::vector<dlib::array2d<float>>> saliency;
    std::vector<std::vector<Candidates>> candidates;
    Candidates merged;
    std::vector<dlib::rect_detection> accumulated;

    void Detect(const Detector& detector, const dlib::cv_image<Pixel>& img, double adjust,
                std::vector<Detection>& found);
    void FindInLevel(const Detector& detector, unsigned long level, unsigned long filter,
                     double threshold);
};

template <typename Pixel>
void ParallelFhogDetector::Workspace<Pixel>::FindInLevel(const Detector& detector,
                                                         unsigned long level,
                                                         unsigned long filter, double threshold) {
    // What dlib's detect_from_fhog_pyramid does for one level.
    const Scanner& scanner = detector.get_scanner();
    const unsigned long width = scanner.get_fhog_window_width();
    const unsigned long height = scanner.get_fhog_window_height();
    const unsigned long boxWidth = width - 2 * scanner.get_padding();
    const unsigned long boxHeight = height - 2 * scanner.get_padding();
    const int cellSize = static_cast<int>(scanner.get_cell_size());
    dlib::array2d<float>& saliency_image = saliency[level][filter];
    Candidates& out = candidates[level][filter];
    out.clear();
    const dlib::rectangle area = dlib::impl::apply_filters_to_fhog(
        detector.get_processed_w(filter).get_detect_argument(), feats[level], saliency_image);
    Pyramid pyr;
    for (long r = area.top(); r <= area.bottom(); ++r) {
        for (long c = area.left(); c <= area.right(); ++c) {
            if (saliency_image[r][c] >= threshold) {
                dlib::rectangle rect = scanner.get_feature_extractor().feats_to_image(
                    dlib::centered_rect(dlib::point(c, r), boxWidth, boxHeight), cellSize,
                    static_cast<int>(height), static_cast<int>(width));
                rect = pyr.rect_up(rect, level);
                out.push_back(std::make_pair(saliency_image[r][c], rect));
            }
        }
    }
}

template <typename Pixel>
void ParallelFhogDetector::Workspace<Pixel>::Detect(const Detector& detector,
                                                    const dlib::cv_image<Pixel>& img,
                                                    double adjust, std::vector<Detection>& found) {
    found.clear();
    const Scanner& scanner = detector.get_scanner();
    const unsigned long filters = detector.num_detectors();
    const unsigned long levels = PyramidLevels(scanner, dlib::get_rect(img));
    const int cellSize = static_cast<int>(scanner.get_cell_size());
    const int rowsPadding = static_cast<int>(scanner.get_fhog_window_height());
    const int colsPadding = static_cast<int>(scanner.get_fhog_window_width());
    if (feats.max_size() < levels)
        feats.set_max_size(levels);
    feats.set_size(levels);
    images.resize(levels);
    saliency.resize(levels);
    candidates.resize(levels);
    for (unsigned long l = 0; l < levels; ++l) {
        saliency[l].resize(filters);
        candidates[l].resize(filters);
    }

    std::vector<double> thresholds(filters);
    for (unsigned long d = 0; d < filters; ++d)
        thresholds[d] = detector.get_processed_w(d).w(scanner.get_num_dimensions());

    {
        platform::TaskGroup tasks;
        auto searchLevel = [&](unsigned long level) {
            if (level == 0)
                scanner.get_feature_extractor()(img, feats[0], cellSize, rowsPadding, colsPadding);
            else
                scanner.get_feature_extractor()(images[level], feats[level], cellSize, rowsPadding,
                                                colsPadding);
            for (unsigned long d = 0; d < filters; ++d) {
                tasks.Run([&, level, d] { FindInLevel(detector, level, d, thresholds[d] + adjust); });
            }
        };
        // The largest level's features first; meanwhile one task makes the
        // smaller levels one from the other, as dlib does, and hands each on.
        tasks.Run([&] { searchLevel(0); });
        if (levels > 1) {
            tasks.Run([&] {
                Pyramid pyr;
                for (unsigned long l = 1; l < levels; ++l) {
                    if (l == 1)
                        pyr(img, images[1]);
                    else
                        pyr(images[l - 1], images[l]);
                    tasks.Run([&, l] { searchLevel(l); });
                }
            });
        }
        tasks.Wait();
    }

    // dlib's order: per filter, every level's finds sorted best first; the
    // filters one after the other; then all sorted and suppressed.
    accumulated.clear();
    for (unsigned long d = 0; d < filters; ++d) {
        merged.clear();
        for (unsigned long l = 0; l < levels; ++l)
            merged.insert(merged.end(), candidates[l][d].begin(), candidates[l][d].end());
        std::sort(merged.rbegin(), merged.rend(), dlib::impl::compare_pair_rect);
        for (const auto& [score, rect] : merged) {
            dlib::rect_detection detection;
            detection.detection_confidence = score - thresholds[d];
            detection.weight_index = d;
            detection.rect = rect;
            accumulated.push_back(detection);
        }
    }
    if (filters > 1)
        std::sort(accumulated.rbegin(), accumulated.rend());
    const dlib::test_box_overlap& overlaps = detector.get_overlap_tester();
    for (const dlib::rect_detection& candidate : accumulated) {
        const bool suppressed = std::any_of(found.begin(), found.end(), [&](const Detection& kept) {
            return overlaps(kept.rect, candidate.rect);
        });
        if (!suppressed)
            found.push_back({candidate.rect, candidate.detection_confidence, candidate.weight_index});
    }
}

ParallelFhogDetector::ParallelFhogDetector() = default;
ParallelFhogDetector::~ParallelFhogDetector() = default;

void ParallelFhogDetector::Detect(const Detector& detector,
                                  const dlib::cv_image<unsigned char>& img, double adjustThreshold,
                                  std::vector<Detection>& found) {
    if (!gray_)
        gray_ = std::make_unique<Workspace<unsigned char>>();
    gray_->Detect(detector, img, adjustThreshold, found);
}

void ParallelFhogDetector::Detect(const Detector& detector,
                                  const dlib::cv_image<dlib::rgb_pixel>& img,
                                  double adjustThreshold, std::vector<Detection>& found) {
    if (!rgb_)
        rgb_ = std::make_unique<Workspace<dlib::rgb_pixel>>();
    rgb_->Detect(detector, img, adjustThreshold, found);
}
