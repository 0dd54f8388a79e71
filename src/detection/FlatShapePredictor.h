#pragma once
// FlatShapePredictor is a dlib 68-point shape predictor (an ensemble of
// regression trees in a cascade) held in one flat block of memory: the
// initial shape, each cascade level's feature pixels, and every tree's splits
// and leaf vectors laid out one after the other in native floats. It fits
// exactly the points dlib::shape_predictor fits for the same model, picture
// and box (the same float operations in the same order), but it loads with one
// read instead of dlib's element-by-element deserialisation, and its fit walks
// each level's trees before it adds their leaves, so the leaf reads overlap.
//
// A model is made from a dlib ".dat" file once (FromDlibFile) and saved as a
// flat file (Save) that names the ".dat" file's size and time; Load refuses a
// flat file that is damaged, of another layout, or made from another version
// of the ".dat" file, so a caller can make it again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dlib/image_processing/shape_predictor.h>

class FlatShapePredictor {
  public:
    // What a flat file was made from: the ".dat" file's size and modification
    // time (nanoseconds since the epoch).
    struct SourceStamp {
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const SourceStamp& other) const {
            return size == other.size && modified == other.modified;
        }
    };

    // Reads a dlib shape predictor file; nullptr with `error` set when it is
    // missing, damaged or not a full binary tree ensemble.
    static std::shared_ptr<const FlatShapePredictor> FromDlibFile(const std::string& path,
                                                                  std::string& error);
    // Reads a flat file made by Save from the model whose stamp is `expected`;
    // nullptr with `error` set when it is missing, damaged, of another layout
    // or made from another model.
    static std::shared_ptr<const FlatShapePredictor> Load(const std::string& path,
                                                          const SourceStamp& expected,
                                                          std::string& error);
    // The stamp of a ".dat" file; false when it cannot be read.
    static bool StampOf(const std::string& path, SourceStamp& stamp);

    // Writes the flat file to `path` under a temporary name, renamed when it is
    // complete; false with `error` set (nothing left behind) on failure.
    bool Save(const std::string& path, const SourceStamp& source, std::string& error) const;

    unsigned long num_parts() const { return numParts_; }

    // The points dlib::shape_predictor::operator()(img, rect) returns.
    template <typename image_type>
    dlib::full_object_detection operator()(const image_type& img,
                                           const dlib::rectangle& rect) const {
        dlib::matrix<float, 0, 1> shape = initialShape_;
        std::vector<float>& pixels = Scratch();
        std::vector<const float*>& leaves = LeafScratch();
        for (const Level& level : levels_) {
            dlib::impl::extract_feature_pixel_values(img, rect, shape, initialShape_, level.anchors,
                                                     level.deltas, pixels);
            AddLeaves(level, pixels, leaves, &shape(0));
        }
        const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(rect);
        std::vector<dlib::point> parts(numParts_);
        for (unsigned long i = 0; i < numParts_; ++i)
            parts[i] = toImage(dlib::impl::location(shape, i));
        return dlib::full_object_detection(rect, parts);
    }

  private:
    struct Split {
        std::uint32_t idx1;
        std::uint32_t idx2;
        float thresh;
    };
    // One tree: `numSplits` splits (a full binary tree), then numSplits + 1
    // leaf vectors of the shape's length, inside the flat block.
    struct Tree {
        const Split* splits;
        const float* leaves;
        std::uint32_t numSplits;
    };
    struct Level {
        std::vector<unsigned long> anchors;
        std::vector<dlib::vector<float, 2>> deltas;
        std::vector<Tree> trees;
    };

    FlatShapePredictor() = default;
    // Points the levels into `block_`; empty when the layout holds, else why not.
    std::string Index();
    void AddLeaves(const Level& level, const std::vector<float>& pixels,
                   std::vector<const float*>& leaves, float* shape) const;
    static std::vector<float>& Scratch();
    static std::vector<const float*>& LeafScratch();

    unsigned long numParts_ = 0;
    dlib::matrix<float, 0, 1> initialShape_;
    std::vector<Level> levels_;
    // The flat file's contents, as 32-bit words (every field is 4 bytes).
    std::vector<std::uint32_t> block_;
};
