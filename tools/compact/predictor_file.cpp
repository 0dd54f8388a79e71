/*
 * Loads a serialised dlib shape predictor into plain data, cuts its tree cascade down to a
 * schedule and writes it back in the same layout. Read passes what it loads through Validate, and
 * the other functions rely on that when they index without checks. A schedule is built by tapering
 * or parsing, tested by CheckSchedule and applied by Compact; DropUnusedFeatures can then remove
 * the pixels the remaining trees no longer read. The last two functions turn normalised shapes
 * into picture points.
 */
#include "predictor_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <streambuf>

namespace compact {
namespace {

// A stream buffer that only counts what is written to it.
class CountingBuf : public std::streambuf {
  public:
    size_t count() const { return count_; }

  protected:
    // The buffer has no put area, so single characters written to it arrive here. An eof argument
    // carries no character and is not counted; not_eof makes the return value signal success in
    // either case.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            ++count_;
        return traits_type::not_eof(c);
    }
    // Claims the whole block as written; a smaller number would put the stream into a failed
    // state.
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count_ += static_cast<size_t>(n);
        return n;
    }

  private:
    size_t count_ = 0;
};

// n & (n - 1) clears the lowest set bit, which leaves 0 for a power of two: 8 & 7 is 0, but 6 & 5
// is 4. Zero would pass that test too, hence the separate check.
bool IsPowerOfTwo(size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

}  // namespace

size_t PredictorData::NumTrees() const {
    size_t n = 0;
    for (const auto& forest : forests) n += forest.size();
    return n;
}

std::vector<size_t> PredictorData::TreesPerLevel() const {
    std::vector<size_t> trees;
    trees.reserve(forests.size());
    for (const auto& forest : forests) trees.push_back(forest.size());
    return trees;
}

// The version is checked before anything else is read, since the fields after it are only known
// for that version. The order of the calls must match Write.
PredictorData Read(std::istream& in) {
    int version = 0;
    dlib::deserialize(version, in);
    if (version != kPredictorVersion) {
        throw dlib::serialization_error("not a version " + std::to_string(kPredictorVersion) +
                                        " dlib shape predictor (version " +
                                        std::to_string(version) + ")");
    }
    PredictorData data;
    dlib::deserialize(data.initial_shape, in);
    dlib::deserialize(data.forests, in);
    dlib::deserialize(data.anchor_idx, in);
    dlib::deserialize(data.deltas, in);
    // Inconsistent data is rejected here, so callers receive a model whose indices and sizes
    // agree.
    if (std::string problem = Validate(data); !problem.empty()) {
        throw std::runtime_error("inconsistent shape predictor: " + problem);
    }
    return data;
}

// Adds the path to whatever goes wrong and turns it into a std::runtime_error. The
// serialization_error handler has to come first, because the std::exception handler would catch
// that type as well.
PredictorData ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    try {
        return Read(in);
    } catch (const dlib::serialization_error& e) {
        throw std::runtime_error(path + " is not a readable dlib shape predictor: " + e.what());
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

void Write(std::ostream& out, const PredictorData& data) {
    dlib::serialize(kPredictorVersion, out);
    dlib::serialize(data.initial_shape, out);
    dlib::serialize(data.forests, out);
    dlib::serialize(data.anchor_idx, out);
    dlib::serialize(data.deltas, out);
}

// Opening with trunc empties an existing file before the new data is written.
void WriteFile(const std::string& path, const PredictorData& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    Write(out, data);
    // Closing flushes what is still buffered. Testing the stream afterwards also catches errors
    // that show up only in that last write, such as a full disk.
    out.close();
    if (!out)
        throw std::runtime_error("error writing " + path);
}

// Runs the real Write into a counter, so the size follows the format without the data being held
// in memory a second time.
size_t SerialisedSize(const PredictorData& data) {
    CountingBuf buf;
    std::ostream out(&buf);
    Write(out, data);
    return buf.count();
}

// Returns the first problem found. The order matters: the per-level loops index anchor_idx and
// deltas, which is valid only after the level counts have been compared.
std::string Validate(const PredictorData& data) {
    const auto shapeSize = static_cast<size_t>(data.initial_shape.size());
    // Coordinates are stored as x, y pairs, so an odd length would leave half a point.
    if (shapeSize == 0 || shapeSize % 2 != 0)
        return "initial shape has odd or zero length";
    if (data.anchor_idx.size() != data.forests.size() ||
        data.deltas.size() != data.forests.size()) {
        return "levels of trees and of feature pixels differ in number";
    }
    for (size_t level = 0; level < data.forests.size(); ++level) {
        const size_t features = data.anchor_idx[level].size();
        const std::string where = "level " + std::to_string(level);
        if (data.deltas[level].size() != features)
            return where + ": anchors and offsets differ";
        for (unsigned long anchor : data.anchor_idx[level]) {
            if (anchor >= data.NumParts())
                return where + ": feature anchor out of range";
        }
        for (const auto& tree : data.forests[level]) {
            // A full tree of depth 4 has 15 splits and 16 leaves. A lone leaf without splits
            // passes as well.
            if (!IsPowerOfTwo(tree.leaf_values.size()) ||
                tree.leaf_values.size() != tree.splits.size() + 1) {
                return where + ": tree is not a full binary tree";
            }
            for (const auto& split : tree.splits) {
                if (split.idx1 >= features || split.idx2 >= features) {
                    return where + ": split reads a feature pixel out of range";
                }
            }
            // Leaf vectors are added to the shape during prediction, so their lengths have to be
            // equal.
            for (const auto& leaf : tree.leaf_values) {
                if (static_cast<size_t>(leaf.size()) != shapeSize) {
                    return where + ": leaf vector does not match the shape";
                }
            }
        }
    }
    return {};
}

Schedule FullSchedule(const PredictorData& data) {
    return data.TreesPerLevel();
}

// Interpolates between `first` and `last`. Five levels from 60 to 50 give 60, 58, 55, 53, 50,
// since lround takes 57.5 and 52.5 upwards.
Schedule TaperedSchedule(size_t levels, size_t first, size_t last) {
    Schedule schedule(levels);
    for (size_t l = 0; l < levels; ++l) {
        // t runs from 0 to 1 over the levels. A single level would divide by zero, so it gets t =
        // 0 and thus `first`.
        const double t =
            levels > 1 ? static_cast<double>(l) / static_cast<double>(levels - 1) : 0.0;
        // The subtraction is done in double: with `last` below `first`, unsigned values would wrap
        // around.
        const double trees = static_cast<double>(first) +
                             t * (static_cast<double>(last) - static_cast<double>(first));
        schedule[l] = std::max<size_t>(1, static_cast<size_t>(std::lround(trees)));
    }
    return schedule;
}

size_t KeptTrees(const Schedule& schedule) {
    size_t trees = 0;
    for (size_t n : schedule) trees += n;
    return trees;
}

// Single levels may be 0 and the schedule may be shorter than the model, but an empty or all-zero
// schedule fails at once. The level count is tested before the loop, which indexes the model's
// levels by schedule position.
std::string CheckSchedule(const PredictorData& data, const Schedule& schedule) {
    if (KeptTrees(schedule) == 0)
        return "no tree kept";
    if (schedule.size() > data.NumLevels()) {
        return "the model has " + std::to_string(data.NumLevels()) + " levels, not " +
               std::to_string(schedule.size());
    }
    for (size_t l = 0; l < schedule.size(); ++l) {
        if (schedule[l] > data.forests[l].size()) {
            return "level " + std::to_string(l) + " has " + std::to_string(data.forests[l].size()) +
                   " trees, not " + std::to_string(schedule[l]);
        }
    }
    return {};
}

std::string FormatSchedule(const Schedule& schedule) {
    std::string text;
    for (size_t l = 0; l < schedule.size(); ++l) {
        if (l)
            text += ',';
        text += std::to_string(schedule[l]);
    }
    return text;
}

// Reads the form FormatSchedule writes.
Schedule ParseSchedule(const std::string& text) {
    Schedule schedule;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Accepting digits alone matters because std::stoul would also take spaces and signs, and
        // would turn "-1" into a huge count.
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) {
            throw std::invalid_argument("bad tree count '" + item + "' in schedule '" + text + "'");
        }
        schedule.push_back(std::stoul(item));
    }
    if (schedule.empty())
        throw std::invalid_argument("empty schedule");
    return schedule;
}

// The input is left unchanged. A level with 0 trees goes together with its anchors and offsets, so
// the three lists stay equally long: 60,0,40 yields a model of two levels. Kept levels retain
// their full pixel lists, so the split indices remain valid.
PredictorData Compact(const PredictorData& data, const Schedule& schedule) {
    if (std::string problem = CheckSchedule(data, schedule); !problem.empty()) {
        throw std::invalid_argument(problem);
    }
    PredictorData out;
    out.initial_shape = data.initial_shape;
    for (size_t l = 0; l < schedule.size(); ++l) {
        if (schedule[l] == 0)
            continue;
        const auto& forest = data.forests[l];
        out.forests.emplace_back(forest.begin(), forest.begin() + static_cast<long>(schedule[l]));
        out.anchor_idx.push_back(data.anchor_idx[l]);
        out.deltas.push_back(data.deltas[l]);
    }
    return out;
}

// Works level by level: mark the pixels that splits read, pack the marked ones together, then
// renumber the splits. If 1 and 4 out of five pixels are read, they become 0 and 1 and three are
// removed. Split indices must be in range beforehand, as Validate checks.
size_t DropUnusedFeatures(PredictorData& data) {
    size_t removed = 0;
    for (size_t level = 0; level < data.forests.size(); ++level) {
        const size_t features = data.anchor_idx[level].size();
        std::vector<bool> used(features, false);
        for (const auto& tree : data.forests[level]) {
            for (const auto& split : tree.splits) used[split.idx1] = used[split.idx2] = true;
        }
        // Entries of unused pixels keep the 0, which no split looks up.
        std::vector<unsigned long> newIndex(features, 0);
        std::vector<unsigned long> anchors;
        std::vector<dlib::vector<float, 2>> deltas;
        for (size_t i = 0; i < features; ++i) {
            if (!used[i])
                continue;
            // The list's size before the push is the position the pixel gets.
            newIndex[i] = anchors.size();
            anchors.push_back(data.anchor_idx[level][i]);
            deltas.push_back(data.deltas[level][i]);
        }
        removed += features - anchors.size();
        for (auto& tree : data.forests[level]) {
            for (auto& split : tree.splits) {
                split.idx1 = newIndex[split.idx1];
                split.idx2 = newIndex[split.idx2];
            }
        }
        data.anchor_idx[level] = std::move(anchors);
        data.deltas[level] = std::move(deltas);
    }
    return removed;
}

// The shape is stored relative to the box; the transform maps it back to picture coordinates, and
// `location` picks the i-th x, y pair.
std::vector<dlib::dpoint> ToImagePoints(const dlib::matrix<float, 0, 1>& shape,
                                        const dlib::rectangle& box) {
    const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(box);
    std::vector<dlib::dpoint> points(static_cast<size_t>(shape.size()) / 2);
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = toImage(dlib::impl::location(shape, static_cast<unsigned long>(i)));
    }
    return points;
}

std::vector<dlib::point> ToDlibPoints(const dlib::matrix<float, 0, 1>& shape,
                                      const dlib::rectangle& box) {
    // Same conversion as the end of dlib::shape_predictor::operator().
    const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(box);
    std::vector<dlib::point> points(static_cast<size_t>(shape.size()) / 2);
    for (size_t i = 0; i < points.size(); ++i) {
        // Assigning to a whole-number dlib::point rounds to the nearest pixel, so 10.6 becomes 11.
        points[i] = toImage(dlib::impl::location(shape, static_cast<unsigned long>(i)));
    }
    return points;
}

}  // namespace compact
