// Shared pieces of umbrascan-model-tool's commands: option parsing, loading
// the photos of a part in parallel, the detector type the app loads, and the
// evaluation routines that both training (to choose settings on the validation
// part) and `evaluate` (on the test part) run.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <dlib/image_processing.h>
#include <opencv2/core.hpp>

#include "cat_data.h"

namespace cattools {

using Scanner = dlib::scan_fhog_pyramid<dlib::pyramid_down<6>>;
using Detector = dlib::object_detector<Scanner>;

// "--key value" options after the command name; "--flag" alone means "1".
class Options {
  public:
    Options(int argc, char** argv, int first);
    std::string Get(const std::string& key, const std::string& fallback) const;
    double Number(const std::string& key, double fallback) const;
    std::vector<double> Numbers(const std::string& key, const std::vector<double>& fallback) const;
    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    // Throws when an option other than these was given.
    void Allow(std::initializer_list<const char*> keys) const;

  private:
    std::map<std::string, std::string> values_;
};

unsigned ThreadCount(const Options& options);
std::string DefaultDataDir();

// The photos of `samples` as 8-bit grey pictures, read on `threads` threads.
std::vector<cv::Mat> LoadGreyPictures(const std::vector<Sample>& samples, unsigned threads);
void ToDlib(const cv::Mat& grey, dlib::array2d<unsigned char>& image);

// Parts named on the command line: "train", "validation", "test", joined by '+'.
std::vector<Part> ParseParts(const std::string& text);

struct DetectorScore {
    double threshold = 0;
    HitCount count;
    long pictures = 0;
    double Recall() const {
        return count.faces ? static_cast<double>(count.hits) / count.faces : 0;
    }
    double Precision() const {
        return count.detections ? static_cast<double>(count.hits) / count.detections : 1;
    }
    double FalsePerPicture() const {
        return pictures ? static_cast<double>(count.detections - count.hits) / pictures : 0;
    }
    double F1() const {
        const double r = Recall(), p = Precision();
        return r + p > 0 ? 2 * r * p / (r + p) : 0;
    }
};

// Runs `detector` on every picture (grey, full size, as the app does) at each
// threshold and counts hits against the rule boxes.
// With `pad` > 0 each picture is first extended on every side by that
// fraction of its longer side, repeating its edge pixels, and the boxes found
// are moved back (a way for a caller to find faces that fill the frame).
std::vector<DetectorScore> ScoreDetector(const Detector& detector,
                                         const std::vector<Sample>& samples,
                                         const std::vector<cv::Mat>& pictures,
                                         const std::vector<double>& thresholds, unsigned threads,
                                         double pad = 0);

// Mean error of the predictor at the nine annotated points (recovered from the
// 68 with NineFrom68), in eye distances, with the rule box. perPoint[i] is
// point i's mean; all is the mean over every point of every face.
struct PredictorScore {
    std::array<double, kNinePoints> perPoint{};
    double all = 0;
    long faces = 0;
};
// `boxes`, when given, replaces the rule box of each face (one per sample).
PredictorScore ScorePredictor(const dlib::shape_predictor& predictor,
                              const std::vector<Sample>& samples,
                              const std::vector<cv::Mat>& pictures, unsigned threads,
                              const std::vector<dlib::rectangle>* boxes = nullptr);

// The detection (at `threshold`) that hits each face best, per sample; an
// empty rectangle where the face was missed.
std::vector<dlib::rectangle> BestDetections(const Detector& detector,
                                            const std::vector<Sample>& samples,
                                            const std::vector<cv::Mat>& pictures, double threshold,
                                            unsigned threads);

// The head's tilt in the picture plane: the eye line's angle, in degrees,
// positive when the right eye is lower.
double RollDegrees(const NinePoints& points);
// Turns a picture by `degrees` (the face's tilt grows by that much) onto a
// canvas that holds all of it, new corners grey; the points turn with it.
void Turn(cv::Mat& picture, NinePoints& points, double degrees);

double SecondsSince(std::chrono::steady_clock::time_point start);

int RunTrainDetector(const Options& options);
int RunTrainPredictor(const Options& options);
int RunEvaluate(const Options& options);

}  // namespace cattools
