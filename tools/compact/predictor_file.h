// Reads, shrinks and writes dlib shape predictor files.
//
// dlib::shape_predictor keeps its trees private, so this reads the serialised
// stream itself, field by field in the order dlib writes it (version,
// initial_shape, forests, anchor_idx, deltas), and writes the same layout back.
// A file written here is read by a stock `dlib::deserialize(file) >> predictor`.
#pragma once

#include <dlib/image_processing/shape_predictor.h>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace compact {

// The serialisation version dlib::shape_predictor writes and accepts.
inline constexpr int kPredictorVersion = 1;

// The members of a dlib::shape_predictor.
struct PredictorData {
    dlib::matrix<float, 0, 1> initial_shape;  // x0, y0, x1, y1, ... in box coordinates
    // forests[level][tree]: the cascade; each level adds its trees' leaf vectors
    // to the shape.
    std::vector<std::vector<dlib::impl::regression_tree>> forests;
    // Per level, the feature pixels: the nearest shape point and an offset from it.
    std::vector<std::vector<unsigned long>> anchor_idx;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;

    size_t NumParts() const { return static_cast<size_t>(initial_shape.size()) / 2; }
    size_t NumLevels() const { return forests.size(); }
    size_t NumTrees() const;
    std::vector<size_t> TreesPerLevel() const;
};

// Trees kept at each level of the cascade: the first schedule[l] trees of
// level l. A level with 0 trees is dropped, and so are levels past
// schedule.size(). Dropping a level is valid because every level reads its
// feature pixels relative to the current shape, whatever came before.
using Schedule = std::vector<size_t>;

// Throws dlib::serialization_error when the stream is not a version-1 shape
// predictor, and std::runtime_error when its contents are inconsistent (see
// Validate).
PredictorData Read(std::istream& in);
PredictorData ReadFile(const std::string& path);
void Write(std::ostream& out, const PredictorData& data);
void WriteFile(const std::string& path, const PredictorData& data);

// Bytes Write would produce.
size_t SerialisedSize(const PredictorData& data);

// Empty when the data can be evaluated safely, else what is wrong with it:
// shapes of the leaf vectors, tree sizes (a full binary tree: leaves = splits + 1,
// a power of two) and that every feature index and anchor is in range.
std::string Validate(const PredictorData& data);

// Trees the schedule keeps.
size_t KeptTrees(const Schedule& schedule);

// The schedule that keeps everything.
Schedule FullSchedule(const PredictorData& data);

// Keeps `levels` levels with a tree count that falls linearly from `first` at
// level 0 to `last` at the last kept level (rounded to the nearest tree, at
// least one).
Schedule TaperedSchedule(size_t levels, size_t first, size_t last);

// Empty when the schedule fits the data (no level beyond the model, no more
// trees than a level has, at least one tree), else why not.
std::string CheckSchedule(const PredictorData& data, const Schedule& schedule);

// "60,58,...": the form --schedule accepts.
std::string FormatSchedule(const Schedule& schedule);
// Throws std::invalid_argument on malformed text.
Schedule ParseSchedule(const std::string& text);

// The model that keeps only the scheduled trees. Throws std::invalid_argument
// when CheckSchedule fails.
PredictorData Compact(const PredictorData& data, const Schedule& schedule);

// Removes the feature pixels no kept tree reads and renumbers the split
// indices. Predictions do not change; the file stays in the same format.
// Returns how many feature pixels were removed.
size_t DropUnusedFeatures(PredictorData& data);

// The shape after running the scheduled trees on `img` in `box`, in the
// predictor's box-normalised coordinates. The arithmetic is that of
// dlib::shape_predictor::operator(), so a model compacted to `schedule` and
// loaded by dlib gives the same result.
template <typename image_type>
dlib::matrix<float, 0, 1> PredictShape(const PredictorData& data, const Schedule& schedule,
                                       const image_type& img, const dlib::rectangle& box) {
    dlib::matrix<float, 0, 1> shape = data.initial_shape;
    std::vector<float> pixels;
    for (size_t level = 0; level < schedule.size(); ++level) {
        if (schedule[level] == 0)
            continue;  // a dropped level
        dlib::impl::extract_feature_pixel_values(img, box, shape, data.initial_shape,
                                                 data.anchor_idx[level], data.deltas[level],
                                                 pixels);
        unsigned long leaf = 0;
        const auto& forest = data.forests[level];
        for (size_t t = 0; t < schedule[level]; ++t) shape += forest[t](pixels, leaf);
    }
    return shape;
}

// Image coordinates of a box-normalised shape, unrounded.
std::vector<dlib::dpoint> ToImagePoints(const dlib::matrix<float, 0, 1>& shape,
                                        const dlib::rectangle& box);

// The whole-pixel points dlib::shape_predictor returns for that shape.
std::vector<dlib::point> ToDlibPoints(const dlib::matrix<float, 0, 1>& shape,
                                      const dlib::rectangle& box);

}  // namespace compact
