#pragma once
// UB_FaceDetector finds the faces in one picture and marks them in place.
// A scanning screen or the scanner gets one from MakeFaceDetector (FaceScan.h)
// for its frame size and run settings, and hands it every frame of one stream
// in order (ScanFrame): the chosen detector (Haar
// cascade, dlib's frontal face detector, or a cat-face object detector) finds
// the faces, a RectangleTracker steadies them from frame to frame, a 68-point
// shape predictor places the landmarks, five forehead points close the outline
// over the top, and the marks are drawn into the frame in the overlay colour.
// Everything it uses while scanning is its own or read-only (its settings are
// a copy, the models are shared), so several detectors may scan at once on
// different threads.
//
// When a model file is missing or damaged, init() logs one error naming the
// file and every place looked in, the detector has no face finder, and
// Detect() returns the frame undrawn.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include "detection/DetectorSettings.h"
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
    // The longest side of a picture that the small-faces search enlarges.
    static constexpr int kSmallFaceMaxSide = 2000;

    // The last scan's results, kept for callers that report them (the command
    // line's JSON output): the tracked rectangles as GetObjects returns them
    // and the point list drawn for each.
    std::vector<cv::Rect> detectedRects;
    std::vector<TrackedRect> trackedRects;
    std::vector<std::vector<cv::Point2f>> facePoints;

    UB_FaceDetector();
    ~UB_FaceDetector();

    // Prepares for frames of rows x cols pixels with `settings` (kept as a
    // copy): loads the models of settings.type, makes grayMat and a new tracker.
    void init(int rows, int cols, const DetectorSettings& settings);
    // The same with the options' settings for live frames
    // (DetectorSettingsFromOptions(false)), read now on the calling thread.
    // width and height are accepted and not used.
    void init(float width, float height, int rows, int cols);
    // The settings given to init().
    const DetectorSettings& settings() const { return settings_; }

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
    // Draws a point list as line segments in `color`: the full face, or the
    // outline only with `onlyContour` (73 points), the forehead arc in
    // `foreheadColor` when given. Other lengths get the standard landmark drawing.
    static void DrawFaceLandmark(cv::Mat& imgMat, const std::vector<cv::Point2f>& points,
                                 const cv::Scalar& color, int thickness, bool onlyContour = false,
                                 const cv::Scalar* foreheadColor = nullptr);

    // Starts reading the models of `type` (its face finder's and the 68-point
    // predictor) on a worker thread and keeps them, so that the screen that
    // scans next sets its detector up without waiting for the files; returns at
    // once, also while a load is under way. A later call replaces a request
    // not started yet, and what an earlier one kept once its own models are
    // read. Failures are left for init() to report.
    static void PreloadModels(DetectorType type);
    // Waits until no preload is asked for or under way (tests, and the end of the process).
    static void WaitForPreload();

    // Whether the enlarged search runs: `--small-faces on|off` for the run,
    // else the setting "small_faces" ("on" / "off"), else for still pictures
    // only. Reads the settings store: for set-up (DetectorSettingsFromOptions).
    static bool SearchesSmallFaces(bool stillPicture);
    // "on", "off", or "" to go back to the setting. Set at start-up, before
    // any detector is set up.
    static void SetSmallFacesOption(const std::string& value);

    // The smallest face the Haar search looks for in a frame `cols` wide:
    // 0.15 x cols, at most `cap`.
    static int HaarMinFaceSize(int cols, double cap);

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

    DetectorSettings settings_;
    int rows_ = 0;
    int cols_ = 0;
    std::vector<std::string> initErrors_;
    cv::Mat equalized_;
    cv::Mat rgbMat_;
    cv::Mat paddedMat_;
};
