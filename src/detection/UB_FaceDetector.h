#pragma once
// UB_FaceDetector finds the faces in one picture and marks them in place.
// A scanning screen owns one, sets it up with init() for its frame size, and
// hands it every frame of one stream in order: the chosen detector (Haar
// cascade, dlib's frontal face detector, or a cat-face object detector) finds
// the faces, a RectangleTracker steadies them from frame to frame, a 68-point
// shape predictor places the landmarks, five forehead points close the outline
// over the top, and the marks are drawn into the frame in the overlay colour.
//
// When a model file is missing or damaged, init() logs one error naming the
// file and every place looked in, the detector has no face finder, and
// Detect() returns the frame undrawn.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include "detection/FaceLandmarkDetector.h"
#include "detection/RectangleTracker.h"
#include "settings/UB_Options.h"

class UB_FaceDetector {
  public:
    cv::Mat grayMat;
    std::unique_ptr<cv::CascadeClassifier> cascade;
    std::string haarcascade_frontalface_alt_xml_filepath;
    std::string sp_face_68_dat_filepath;
    std::string object_detector_filepath;
    std::unique_ptr<FaceLandmarkDetector> faceLandmarkDetector;
    RectangleTracker rectangleTracker;
    bool extendForehead = true;
    bool displayFaceRects = false;
    // Set by callers that scan still pictures (the photo viewer, the scanner's
    // pictures): dlib's and the cat finder search such a picture once more
    // enlarged 2x when its longer side is at most kSmallFaceMaxSide, to find
    // small faces. Live frames keep the one search, for speed.
    bool stillPicture = false;
    static constexpr int kSmallFaceMaxSide = 2000;
    static inline cv::Scalar curColor = cv::Scalar(0, 255, 0, 255);

    // The last scan's results, kept for callers that report them (the command
    // line's JSON output): the tracked rectangles as GetObjects returns them
    // and the point list drawn for each.
    std::vector<cv::Rect> detectedRects;
    std::vector<TrackedRect> trackedRects;
    std::vector<std::vector<cv::Point2f>> facePoints;

    UB_FaceDetector();
    ~UB_FaceDetector();

    // Prepares for frames of rows x cols pixels with UB_Options.detectorType:
    // loads its models, sets UB_Options.adjust_threshold, makes grayMat, a new
    // tracker and curColor. width and height are accepted and not used.
    void init(float width, float height, int rows, int cols);

    // Scans one 8-bit RGBA (or RGB) frame of the size given to init, draws the
    // faces into it and returns the same Mat. Throws std::invalid_argument for
    // a frame of another size or type, and lets OpenCV and dlib failures through.
    cv::Mat Detect(cv::Mat rgbaMat);

    // Releases grayMat and empties the tracker.
    void Dispose();
    // Releases the cascade and the dlib models, then empties the tracker.
    void Destroy();

    // True when init() built a face finder for the chosen type.
    bool hasFaceFinder() const;
    // The problems init() met (missing or damaged models), one line each.
    const std::vector<std::string>& initErrors() const { return initErrors_; }

    // Appends the five forehead points to a 68-point list. Throws
    // std::invalid_argument("Invalid face landmark points") for any other length.
    void AddForeheadPoints(std::vector<cv::Point2f>& points);
    // Draws a point list as line segments: the full face, or the outline only
    // when UB_Options.isDrawOnlyCountor is set (73 points). Other lengths get
    // the standard landmark drawing.
    static void DrawFaceLandmark(cv::Mat& imgMat, const std::vector<cv::Point2f>& points,
                                 const cv::Scalar& color, int thickness);
    // Draws one scan's marks into `frame` as Detect() does: the detections
    // and the tracked rectangles when `withRects`, then each point list.
    static void DrawMarks(cv::Mat& frame, const std::vector<cv::Rect>& detected,
                          const std::vector<TrackedRect>& tracked,
                          const std::vector<std::vector<cv::Point2f>>& points, bool withRects);

    // Starts reading the models of `type` (its face finder's and the 68-point
    // predictor) on a worker thread and keeps them, so that the screen that
    // scans next sets its detector up without waiting for the files; returns at
    // once. A later call replaces what an earlier one kept. Failures are left
    // for init() to report.
    static void PreloadModels(DetectorType type);
    // Waits for a preload under way (tests, and the end of the process).
    static void WaitForPreload();

    // Whether the enlarged search runs: `--small-faces on|off` for the run,
    // else the setting "small_faces" ("on" / "off"), else for still pictures only.
    static bool SearchesSmallFaces(bool stillPicture);
    // "on", "off", or "" to go back to the setting.
    static void SetSmallFacesOption(const std::string& value);

    // The smallest face the Haar search looks for in a frame `cols` wide:
    // 0.15 x cols, capped at UB_Options.minFaceDetectSize.
    static int HaarMinFaceSize(int cols);

    // The segments DrawFaceLandmark draws for a list of `count` points, as
    // index pairs in drawing order (empty when it draws dots instead).
    static std::vector<std::pair<int, int>> LandmarkSegments(size_t count, bool onlyContour);

  private:
    void InitHaar();
    void InitDlib();
    void InitCat();
    // The model's path, or empty after logging where it was looked for.
    std::string LookUpModel(const std::string& name);
    // Gives dlib the picture it reads for `frame`: grey, RGB or grey with a border, by detector
    // type.
    void GiveDlibPicture(const cv::Mat& frame);

    DetectorType initType_ = DetectorType::Base_haara;
    int rows_ = 0;
    int cols_ = 0;
    std::vector<std::string> initErrors_;
    cv::Mat equalized_;
    cv::Mat rgbMat_;
    cv::Mat paddedMat_;
};
