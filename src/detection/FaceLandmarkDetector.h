#pragma once
// FaceLandmarkDetector is the dlib side of face detection: an optional face
// finder (dlib's built-in frontal face detector, or an object detector read
// from a ".svm" file) together with a 68-point shape predictor read from a
// ".dat" file. It works on the picture last given to SetImage, which it views
// in place: the picture must stay alive and unchanged while it is used.
//
// Loading never throws: a missing, unreadable or damaged model file gives no
// detector and an error message naming the file. The predictor of a path is
// loaded once per process and shared by every detector that asks for it.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

class FaceLandmarkDetector {
  public:
    enum class FinderKind { None, FrontalFace, ObjectDetector };

    ~FaceLandmarkDetector();
    FaceLandmarkDetector(const FaceLandmarkDetector&) = delete;
    FaceLandmarkDetector& operator=(const FaceLandmarkDetector&) = delete;

    // The predictor alone (faces are found elsewhere); nullptr with `error` set on failure.
    static std::unique_ptr<FaceLandmarkDetector> CreatePredictorOnly(
        const std::string& predictorPath, std::string& error);
    // dlib's frontal face detector plus the predictor.
    static std::unique_ptr<FaceLandmarkDetector> CreateWithFrontalFaceDetector(
        const std::string& predictorPath, std::string& error);
    // An object detector read from `detectorPath` plus the predictor.
    static std::unique_ptr<FaceLandmarkDetector> CreateWithObjectDetector(
        const std::string& detectorPath, const std::string& predictorPath, std::string& error);

    FinderKind finderKind() const;

    // Views `image` (8-bit, one channel grey or three channels RGB) as the
    // current picture. `origin` is where the frame's (0, 0) lies in it when the
    // picture is the frame with a border around it: rectangles and points
    // going in and out stay in frame coordinates. Throws std::invalid_argument
    // for an empty picture or another type.
    void SetImage(const cv::Mat& image, cv::Point origin = cv::Point(0, 0));

    // Finds faces in the current picture that score above `adjustThreshold`;
    // clears `faces` first. With no face finder or no picture, `faces` stays empty.
    // With `alsoUpsampled`, the finder searches the picture once more enlarged
    // 2x (dlib's pyramid_up), which finds faces down to about 40 px instead of
    // 80; the boxes found there are mapped back and merged with the others by
    // the finder's non-maximum suppression, best first.
    void Detect(double adjustThreshold, std::vector<cv::Rect>& faces, bool alsoUpsampled = false);

    // The 68 points of the face inside `rect`, into `points` (cleared first).
    // Requires a current picture.
    void DetectLandmark(const cv::Rect2f& rect, std::vector<cv::Point2f>& points) const;

    // Drops the face finder; the shared predictor is released with the last user.
    void Dispose();

    // Drops the process-wide predictor cache (the predictors in use stay alive).
    static void ClearPredictorCache();

  private:
    struct Impl;
    explicit FaceLandmarkDetector(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    cv::Point origin_;
};
