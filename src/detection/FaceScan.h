#pragma once
// The one way into face detection for the scanning screens and the scanner:
// MakeFaceDetector sets a detector up for one stream of frames of one size
// with one run's settings, and ScanFrame scans and marks each frame of that
// stream in order, handing back what it found. Each detector owns its
// tracker and buffers; the models behind it (the predictor, the finders'
// data) are shared read-only, so detectors on different threads may scan at
// the same time.
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/DetectorSettings.h"
#include "detection/TrackedRect.h"
#include "detection/UB_FaceDetector.h"

// One frame's result: the tracked faces (as the tracker hands them out) and
// the point list drawn for each, in the same order.
struct FrameScan {
    std::vector<TrackedRect> faces;
    std::vector<std::vector<cv::Point2f>> points;
};

// A detector for frames of rows x cols pixels with `settings`. Never null:
// when a model is missing or damaged it has logged one error naming the file
// (hasFaceFinder() is false, initErrors() says why) and scans find nothing.
std::unique_ptr<UB_FaceDetector> MakeFaceDetector(int rows, int cols,
                                                  const DetectorSettings& settings);

// Scans `rgba` (8-bit RGBA or RGB, the detector's frame size), draws the
// marks into it and returns the faces and points. Throws
// std::invalid_argument for a frame of another size or type, and lets OpenCV
// and dlib failures through; the detector stays usable.
FrameScan ScanFrame(UB_FaceDetector& detector, cv::Mat& rgba);
