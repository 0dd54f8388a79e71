#include "detection/ParallelFhogDetector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include "detection/PyramidRows.h"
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

// The number of rows (or columns) of HOG features dlib makes from `pixels`
// rows (or columns) with cells of `cellSize`: whole cells, rounded, less one
// all round.
long HogCells(long pixels, long cellSize) {
    const int cells =
        static_cast<int>(static_cast<float>(pixels) / static_cast<float>(cellSize) + 0.5);
    return std::max(cells - 2, 0);
}

bool IsPowerOfTwo(long n) {
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

std::vector<std::vector<ParallelFhogDetector::Strip>> ParallelFhogDetector::PlanStrips(
    const std::vector<long>& hogRows, const std::vector<double>& work, int threads) {
    double total = 0;
    for (double w : work) total += w;
    const double share = total / std::max(threads, 1);
    std::vector<std::vector<Strip>> plan(hogRows.size());
    for (size_t l = 0; l < hogRows.size(); ++l) {
        const long rows = hogRows[l];
        long strips = 1;
        if (share > 0 && work[l] > share)
            strips = std::min(static_cast<long>(std::ceil(work[l] / share)), rows / kMinStripRows);
        strips = std::max(strips, 1L);
        for (long s = 0; s < strips; ++s)
            plan[l].push_back({rows * s / strips, rows * (s + 1) / strips});
    }
    return plan;
}

namespace {

// Makes rows [strip.first, strip.end) of the HOG features of `level` (a
// picture of whole pyramid level) into `full`, whose planes have the size
// and zero border dlib gives them, through `scratch`.
//
// dlib's cell of row c gathers the gradients of pixel rows cs*c - cs/2 to
// cs*c + 3*cs/2 - 1 (cs the cell size), skipping a picture's first and last
// row, and a feature row h draws on cell rows h to h+2. So the strip's
// features are made from the picture's rows from one cell above the strip
// (whose first row, skipped, is one no cell of the strip needs) to three cells
// below it, or the picture's end: the cells then fall on the same pixels, with
// the same weights summed in the same order, as in the whole picture. That
// holds for a cell size that is a power of two, where dlib's pixel-to-cell
// arithmetic is exact whatever the offset.
template <typename Image>
void MakeStrip(const Scanner& scanner, const Image& level, ParallelFhogDetector::Strip strip,
               Features& scratch, Features& full) {
    const long cellSize = static_cast<long>(scanner.get_cell_size());
    const int rowsPadding = static_cast<int>(scanner.get_fhog_window_height());
    const int colsPadding = static_cast<int>(scanner.get_fhog_window_width());
    const long firstCell = strip.first == 0 ? 0 : strip.first - 1;
    const long top = cellSize * firstCell;
    const long bottom = std::min(dlib::num_rows(level), cellSize * (strip.end + 3));
    const auto rows =
        dlib::sub_image(level, dlib::rectangle(0, top, dlib::num_columns(level) - 1, bottom - 1));
    scanner.get_feature_extractor()(rows, scratch, static_cast<int>(cellSize), rowsPadding,
                                    colsPadding);
    const long offset = (rowsPadding - 1) / 2;
    for (unsigned long plane = 0; plane < full.size(); ++plane) {
        const long cols = full[plane].nc();
        for (long h = strip.first; h < strip.end; ++h)
            std::copy(&scratch[plane][h - firstCell + offset][0],
                      &scratch[plane][h - firstCell + offset][0] + cols,
                      &full[plane][h + offset][0]);
    }
}

// Sizes `feats` for a picture of `rows` x `cols` as dlib's feature extraction
// does and zeroes the padding, leaving the features to the strips.
void SizeFeatures(const Scanner& scanner, long rows, long cols, Features& feats) {
    const long cellSize = static_cast<long>(scanner.get_cell_size());
    const long rowsPadding = static_cast<long>(scanner.get_fhog_window_height());
    const long colsPadding = static_cast<long>(scanner.get_fhog_window_width());
    feats.resize(scanner.get_feature_extractor().get_num_planes());
    for (unsigned long plane = 0; plane < feats.size(); ++plane) {
        feats[plane].set_size(HogCells(rows, cellSize) + rowsPadding - 1,
                              HogCells(cols, cellSize) + colsPadding - 1);
        dlib::rectangle inside = dlib::get_rect(feats[plane]);
        inside.top() += (rowsPadding - 1) / 2;
        inside.left() += (colsPadding - 1) / 2;
        inside.right() -= colsPadding / 2;
        inside.bottom() -= rowsPadding / 2;
        dlib::zero_border_pixels(feats[plane], inside);
    }
}

}  // namespace

template <typename Pixel>
struct ParallelFhogDetector::Workspace {
    // images[l] is pyramid level l for l >= 1 (level 0 is the picture itself).
    std::vector<dlib::array2d<Pixel>> images;
    dlib::array<Features> feats;
    // Per level and strip, when the level is split: the strip's own features.
    std::vector<std::vector<std::unique_ptr<Features>>> stripFeats;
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
                                                         unsigned long level, unsigned long filter,
                                                         double threshold) {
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
                                                    const dlib::cv_image<Pixel>& img, double adjust,
                                                    std::vector<Detection>& found) {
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

    // Each level's size as dlib's pyramid makes it, and its strips: a level's
    // work is about its number of cells. Strips need a cell size whose
    // arithmetic is exact at any offset (see MakeStrip).
    std::vector<long> levelRows(levels), levelCols(levels), hogRows(levels);
    std::vector<double> work(levels);
    for (unsigned long l = 0; l < levels; ++l) {
        levelRows[l] = l == 0 ? img.nr() : (5 * levelRows[l - 1]) / 6;
        levelCols[l] = l == 0 ? img.nc() : (5 * levelCols[l - 1]) / 6;
        hogRows[l] = HogCells(levelRows[l], cellSize);
        work[l] = static_cast<double>(levelRows[l]) * static_cast<double>(levelCols[l]);
    }
    // Split for the threads that can take work now: when every worker runs
    // a task of its own (parallel files or segments), the strips' margins
    // and the bands would be work that no other thread shares.
    const int threads = std::min(platform::ComputeThreads(), platform::FreeComputeThreads());
    const bool canSplit = IsPowerOfTwo(cellSize) && cellSize > 1;
    const std::vector<std::vector<Strip>> plan = PlanStrips(hogRows, work, canSplit ? threads : 1);
    stripFeats.resize(levels);
    std::unique_ptr<std::atomic<size_t>[]> stripsLeft(new std::atomic<size_t>[levels]);
    std::unique_ptr<std::atomic<size_t>[]> bandsLeft(new std::atomic<size_t>[levels]);

    {
        platform::TaskGroup tasks;
        auto filterLevel = [&](unsigned long level) {
            for (unsigned long d = 0; d < filters; ++d)
                tasks.Run(
                    [&, level, d] { FindInLevel(detector, level, d, thresholds[d] + adjust); });
        };
        auto searchLevel = [&](unsigned long level, const auto& picture) {
            const std::vector<Strip>& strips = plan[level];
            if (strips.size() < 2 ||
                HogCells(dlib::num_rows(picture), cellSize) != hogRows[level] ||
                HogCells(dlib::num_columns(picture), cellSize) == 0) {
                scanner.get_feature_extractor()(picture, feats[level], cellSize, rowsPadding,
                                                colsPadding);
                filterLevel(level);
                return;
            }
            SizeFeatures(scanner, dlib::num_rows(picture), dlib::num_columns(picture),
                         feats[level]);
            while (stripFeats[level].size() < strips.size())
                stripFeats[level].push_back(std::make_unique<Features>());
            stripsLeft[level] = strips.size();
            const auto* rows = &picture;
            for (size_t s = 0; s < strips.size(); ++s) {
                tasks.Run([&, rows, level, s] {
                    MakeStrip(scanner, *rows, plan[level][s], *stripFeats[level][s], feats[level]);
                    if (--stripsLeft[level] == 0)
                        filterLevel(level);
                });
            }
        };
        // The largest level's features first; meanwhile the smaller levels
        // are made one from the other, as dlib makes them, each in bands on
        // several threads, and each is searched once it is whole. The bands
        // go ahead of the searches queued before them: the next level waits
        // for them.
        std::function<void(unsigned long)> makeLevel = [&](unsigned long l) {
            const long bands =
                std::max<long>(1, std::min<long>(threads, levelRows[l] / kMinBandRows));
            bandsLeft[l] = static_cast<size_t>(bands);
            for (long b = 0; b < bands; ++b) {
                tasks.RunFirst([&, l, b, bands] {
                    const long first = levelRows[l] * b / bands;
                    const long end = levelRows[l] * (b + 1) / bands;
                    if (l == 1)
                        pyramid_rows::MakeRows(img, images[1], first, end);
                    else
                        pyramid_rows::MakeRows(images[l - 1], images[l], first, end);
                    if (--bandsLeft[l] != 0)
                        return;
                    if (l + 1 < levels)
                        makeLevel(l + 1);
                    tasks.Run([&, l] { searchLevel(l, images[l]); });
                });
            }
        };
        for (unsigned long l = 1; l < levels; ++l)
            pyramid_rows::SizeLevel(levelRows[l - 1], levelCols[l - 1], images[l]);
        tasks.Run([&] { searchLevel(0, img); });
        if (levels > 1)
            makeLevel(1);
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
            found.push_back(
                {candidate.rect, candidate.detection_confidence, candidate.weight_index});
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
