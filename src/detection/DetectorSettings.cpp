/*
 * Copies the user's detector options out of UB_Options into one value, which later changes to
 * those options do not reach.
 */
#include "detection/DetectorSettings.h"

#include "detection/UB_FaceDetector.h"

DetectorSettings DetectorSettingsFromOptions(bool stillPicture) {
    DetectorSettings settings;
    settings.type = UB_Options::detectorType;
    double min = 0, max = 0;
    // Only the threshold is used, not its range; a false return resets it to 0.0, whatever the
    // call wrote.
    if (!UB_Options::getThresholdRange(settings.type, settings.threshold, min, max))
        settings.threshold = 0.0;
    settings.colourIndex = UB_Options::FaceTracerColor;
    settings.colour = UB_Options::faceColorOf(settings.colourIndex);
    settings.contourOnly = UB_Options::isDrawOnlyCountor;
    settings.drawRects = UB_Options::displayFaceRects;
    settings.extendForehead = UB_Options::extendForehead;
    settings.smallFaces = UB_FaceDetector::SearchesSmallFaces(stillPicture);
    settings.haarMinFaceCap = UB_Options::minFaceDetectSize;
    return settings;
}
