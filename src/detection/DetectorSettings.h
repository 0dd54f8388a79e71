#pragma once
// DetectorSettings is what one scanning run asks of its face detector: which
// finder, at what sensitivity, how the marks are drawn and whether still
// pictures are searched for small faces. It is a plain value: a detector keeps
// its own copy from set-up on, so detectors with different settings can scan
// on different threads at once, and nothing a detector does reads or writes
// the app's options (UB_Options) while it scans.
//
// The screens fill it from the user's options (DetectorSettingsFromOptions,
// on the thread that owns the options); the scanner starts from the same and
// overrides it with its command-line flags, leaving the options untouched.
#include <opencv2/core.hpp>

#include "settings/UB_Options.h"

struct DetectorSettings {
    DetectorType type = DetectorType::Base_haara;
    // The finder's score a face must pass (dlib and cat; Haar keeps it only
    // for the provenance).
    double threshold = 0.0;
    // The overlay colour's index 0 to 6 (FaceColourName), and its RGBA value.
    int colourIndex = 1;
    cv::Scalar colour = cv::Scalar(0, 255, 0, 255);
    // Only the face's outline (jaw and forehead) is drawn, not its features.
    bool contourOnly = false;
    // The found rectangles (red) and the tracked ones (yellow) are outlined too.
    bool drawRects = false;
    // Five forehead points close the outline over the top (73 points a face).
    bool extendForehead = true;
    // dlib's and the cat finder search the picture once more enlarged 2x when
    // its longer side is at most UB_FaceDetector::kSmallFaceMaxSide: resolved
    // from `--small-faces`, the setting and whether the run scans still pictures.
    bool smallFaces = false;
    // The Haar search's smallest face is 0.15 of the frame's width, at most this.
    double haarMinFaceCap = 128.0;
};

// The settings the user's options give for a run that scans still pictures
// (the photo viewer, the scanner's pictures) or live frames. Reads UB_Options
// and the small-faces choice once, on the calling thread (the main thread in
// the app); the value returned is independent of them afterwards.
DetectorSettings DetectorSettingsFromOptions(bool stillPicture);
