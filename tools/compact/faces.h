// Test faces for comparing a compacted predictor with the model it came from,
// and the deviation between the two.
#pragma once

#include "predictor_file.h"

#include <opencv2/core.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace compact {

// Per face box, its 68 points in image coordinates.
using Points = std::vector<std::vector<dlib::dpoint>>;

struct FaceBox {
    size_t image = 0;     // index into FaceSet::images
    dlib::rectangle box;  // the detector's box, or one shifted or resized from it
    bool jittered = false;
};

struct FaceSet {
    std::vector<cv::Mat> images;  // 8-bit grey, as the app runs the predictor
    std::vector<std::string> labels;
    std::vector<FaceBox> boxes;
};

struct FaceSetOptions {
    bool augment = true;  // add mirrored, scaled, rotated and relit variants
    long jitter = 4;      // pixels; 0 keeps only the detector's boxes
};

// Loads each picture as grey, adds its variants and finds the faces with dlib's
// frontal face detector (every confident detection, else the best one). Each
// face gives
// its detector box plus, when jittering, the box shifted by `jitter` pixels in
// eight directions and grown and shrunk by that much on every side. Pictures
// without a face are reported on `log` and skipped; throws when a file cannot
// be read.
FaceSet BuildFaceSet(const std::vector<std::string>& files, const FaceSetOptions& options,
                     std::ostream& log);

// Shapes (box-normalised) the scheduled trees give on every box of the set,
// computed on all cores.
std::vector<dlib::matrix<float, 0, 1>> PredictAll(const PredictorData& data,
                                                  const Schedule& schedule, const FaceSet& faces);

// The same with a stock dlib predictor: its whole-pixel points.
std::vector<std::vector<dlib::point>> PredictAll(const dlib::shape_predictor& predictor,
                                                 const FaceSet& faces);

// Deviation of a compacted model's points from the full model's, per box as
// the mean point distance divided by the inter-ocular distance of the full
// model's points (eye centres: mean of points 36-41 and of 42-47).
struct Deviation {
    double mean = 0;      // mean over boxes
    double max = 0;       // worst box
    double maxPoint = 0;  // worst single point
    size_t boxes = 0;
};

struct DeviationReport {
    Deviation detector;  // boxes as the detector gave them
    Deviation jittered;  // shifted and resized boxes
    // The larger of the two means: what must stay within the bound.
    double Worst() const;
};

// Eye distance of a 68-point face.
double InterOcular(const std::vector<dlib::dpoint>& points);

// Per box: mean point distance over the inter-ocular distance of `full`.
std::vector<double> BoxDeviations(const std::vector<std::vector<dlib::dpoint>>& full,
                                  const std::vector<std::vector<dlib::dpoint>>& compacted);

DeviationReport CompareShapes(const std::vector<std::vector<dlib::dpoint>>& full,
                              const std::vector<std::vector<dlib::dpoint>>& compacted,
                              const FaceSet& faces);

// Image points of PredictAll's shapes: unrounded, or rounded to whole pixels
// as dlib::shape_predictor returns them.
std::vector<std::vector<dlib::dpoint>> ImagePoints(
    const std::vector<dlib::matrix<float, 0, 1>>& shapes, const FaceSet& faces,
    bool wholePixels = false);

}  // namespace compact
