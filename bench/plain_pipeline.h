#pragma once
// The face pipeline as a user would put it together from the dlib and OpenCV
// examples, kept as the yardstick for our own detector. It lives in a shared
// library of its own, built with the compiler's default optimisation (-O2, no
// SIMD flags beyond the x86-64 baseline) and with every symbol hidden except
// the few below, so the dlib templates it instantiates stay inside it and are
// never merged with the -march=native copies in our code.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#define PLAIN_API __attribute__((visibility("default")))

namespace plain {

// How this library was compiled (optimisation and SIMD macros seen by the
// compiler), so a benchmark run can show which code it measured.
PLAIN_API std::string BuildInfo();

// dlib's frontal face detector on the colour frame (no upsampling), the
// 68-point shape predictor for each face and the landmark lines drawn with
// cv::line.
class PLAIN_API DlibPipeline {
  public:
    explicit DlibPipeline(const std::string& predictorPath);
    ~DlibPipeline();
    DlibPipeline(const DlibPipeline&) = delete;
    DlibPipeline& operator=(const DlibPipeline&) = delete;

    // Scans one 8-bit BGR frame, draws the landmarks into it and returns the
    // number of faces found.
    int Process(cv::Mat& bgr);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// OpenCV's Haar cascade as in its face detection sample (grey, equalised,
// scale factor 1.1, two neighbours, faces from `minFace` pixels: the sample's
// 30 unless told), then the 68-point shape predictor and cv::line for each face.
class PLAIN_API HaarPipeline {
  public:
    HaarPipeline(const std::string& cascadePath, const std::string& predictorPath,
                 int minFace = 30);
    ~HaarPipeline();
    HaarPipeline(const HaarPipeline&) = delete;
    HaarPipeline& operator=(const HaarPipeline&) = delete;

    // False when the cascade could not be read.
    bool ok() const;
    int Process(cv::Mat& bgr);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The shape predictor alone on one face of a grey picture, for timing the fit.
class PLAIN_API LandmarkFit {
  public:
    explicit LandmarkFit(const std::string& predictorPath);
    ~LandmarkFit();
    LandmarkFit(const LandmarkFit&) = delete;
    LandmarkFit& operator=(const LandmarkFit&) = delete;

    // Views `gray` (8-bit, one channel) in place; it must outlive the fits.
    void SetImage(const cv::Mat& gray);
    // Fits the 68 points inside `face`; returns the sum of their coordinates
    // so the work cannot be optimised away and the caller can compare fits.
    double Fit(const cv::Rect& face);
    // The 68 points of one fit as x0, y0, x1, y1, ...
    std::vector<double> Points(const cv::Rect& face);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Deserialises a shape predictor from `path` and returns its number of points.
PLAIN_API unsigned long LoadPredictor(const std::string& path);

}  // namespace plain
