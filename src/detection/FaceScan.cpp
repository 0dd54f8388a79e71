/*
 * Sets up detectors and scans frames; ScanFrame copies the detector's result lists, so a later
 * scan cannot change a FrameScan already returned.
 */
#include "detection/FaceScan.h"

std::unique_ptr<UB_FaceDetector> MakeFaceDetector(int rows, int cols,
                                                  const DetectorSettings& settings) {
    auto detector = std::make_unique<UB_FaceDetector>();
    detector->init(rows, cols, settings);
    return detector;
}

FrameScan ScanFrame(UB_FaceDetector& detector, cv::Mat& rgba) {
    detector.Detect(rgba);
    return FrameScan{detector.trackedRects, detector.facePoints};
}
