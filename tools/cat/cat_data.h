// Cat-face training data: the nine-point annotation files of the photo set,
// the fixed split into training, validation and test parts, the rule that turns
// nine points into a face box, the fixed map from nine points to the 68-point
// face layout, and the counting of detector hits. Everything the training and
// evaluation commands share, kept free of the dlib trainers so it can be tested
// on a handful of synthetic pictures.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <dlib/array2d.h>
#include <dlib/geometry.h>

namespace cattools {

using Point = dlib::dpoint;

// The nine annotated points in file order. "Left" is the image's left side.
enum Nine : int {
    kLeftEye = 0,
    kRightEye = 1,
    kMouth = 2,
    kLeftEarOuter = 3,
    kLeftEarTip = 4,
    kLeftEarInner = 5,
    kRightEarInner = 6,
    kRightEarTip = 7,
    kRightEarOuter = 8,
};
constexpr int kNinePoints = 9;
constexpr int kShapePoints = 68;

using NinePoints = std::array<Point, kNinePoints>;
using Shape68 = std::array<Point, kShapePoints>;

// Reads "9 x1 y1 ... x9 y9" (integers or decimals, any white space). Points
// may lie outside the picture: they are kept as written. Throws
// std::runtime_error when the count is not 9 or a number is missing.
NinePoints ParseCatAnnotation(const std::string& text);
NinePoints ReadCatFile(const std::filesystem::path& path);

// How many of the points lie outside a picture of width x height pixels
// (pixel centres 0 .. width-1, 0 .. height-1).
int CountOutside(const NinePoints& points, long width, long height);

// The points of the left/right mirror image of a picture `width` pixels wide
// (x -> width-1-x). Left and right swap meaning, so the points swap places:
// the mirrored left eye is the original right eye, and so on.
NinePoints MirrorNine(const NinePoints& points, long width);

// One annotated photo: the picture's file, its name (the file name, which
// decides the split) and its nine points.
struct Sample {
    std::filesystem::path image;
    std::string name;
    NinePoints points{};
};

// Every *.jpg under `root` (searched recursively) that has a NAME.jpg.cat file
// beside it, sorted by name. Throws when two photos share a name (the split
// rule needs names to be unique) or when an annotation file cannot be read.
std::vector<Sample> ListDataset(const std::filesystem::path& root);

// The split rule. A photo's part depends on its file name alone: the 64-bit
// FNV-1a hash of the name, modulo 10, is 0 or 1 for the test part (20%), 2 for
// the validation part (10%, used to choose settings) and 3..9 for the training
// part proper (70%). Adding or removing photos never moves another photo.
enum class Part { Train, Validation, Test };
std::uint64_t NameHash(std::string_view name);
Part PartOf(std::string_view name);
const char* PartName(Part part);
// The samples of `all` that lie in one of `parts`, in their order.
std::vector<Sample> SamplesIn(const std::vector<Sample>& all, const std::vector<Part>& parts);

// The box rule. The box is square and covers the whole face: take the bounding
// box of the eyes, the mouth and the four ear bases (seven of the nine points;
// the ear tips are left out), keep its centre, and make it a square whose side
// is kBoxMargin times the longer side of that bounding box. The ear bases set
// the width (and the top), the margin takes in the chin below the mouth point.
constexpr double kBoxMargin = 1.2;
// A box in continuous picture coordinates: it covers x .. x+w, y .. y+h.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};
Box FaceBox(const NinePoints& points);
// A dlib rectangle (whole pixels, right and bottom inclusive) as a Box.
Box ToBox(const dlib::rectangle& r);
// The same box in whole pixels as dlib's detectors and predictors take it.
dlib::rectangle FaceBoxPixels(const NinePoints& points);

// The fixed map from the nine points to the 68-point face layout. See
// README.md for the drawing. The frame: origin at the midpoint of the eyes,
// u along the eye line (left eye to right eye), v perpendicular to it pointing
// down the face, unit d = the eye distance. Points that stand for annotated
// ones are reproduced exactly (NineFrom68 undoes the map):
//   left eye  = mean of 36..41       right eye = mean of 42..47
//   mouth     = 33
//   left ear outer base = 17, inner base = 21, tip = 2*p19 - (p17+p21)/2
//   right ear inner base = 22, outer base = 26, tip = 2*p24 - (p22+p26)/2
Shape68 MapTo68(const NinePoints& points);
NinePoints NineFrom68(const Shape68& shape);
// The index a point of the 68 takes in the mirror image (17 <-> 26, 36 <-> 45, ...).
const std::array<int, kShapePoints>& MirrorIndex68();

// Detector hits. A detection hits a face when their intersection over union
// is at least kHitIoU; each face and each detection count once, detections
// taken in the order given (best score first).
constexpr double kHitIoU = 0.5;
double IoU(const Box& a, const Box& b);
struct HitCount {
    long faces = 0;
    long detections = 0;
    long hits = 0;
    HitCount& operator+=(const HitCount& o) {
        faces += o.faces;
        detections += o.detections;
        hits += o.hits;
        return *this;
    }
};
HitCount CountHits(const std::vector<Box>& faces, const std::vector<Box>& detections);

// Reads a picture as 8-bit grey, as the app hands it to dlib. Throws when the
// file cannot be read.
void LoadGrey(const std::filesystem::path& path, dlib::array2d<unsigned char>& image);

}  // namespace cattools
