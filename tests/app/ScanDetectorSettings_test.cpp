/*
 * Checks how cli::ScanDetectorSettings merges a scan request with the stored options: a value
 * given in the request wins, and an absent one falls back to its option. The test sets the global
 * options, runs each table row with both values of the still flag, and finally confirms that the
 * options kept their values.
 */
#include <gtest/gtest.h>

#include "app/cli/ScanCommand.h"
#include "support/TestSupport.h"

namespace {

class ScanDetectorSettingsTest : public testing_support::AppStateTest {};

}  // namespace

TEST_F(ScanDetectorSettingsTest, TheFlagsOverrideTheOptionsWithoutChangingThem) {
    UB_Options::detectorType = DetectorType::Base_haara;
    // The two detectors get different thresholds so that the result reveals whose stored value was
    // used.
    UB_Options::adjust_threshold_Base_haara = 0.1;
    UB_Options::adjust_threshold_Base_Dlib = -0.5;
    UB_Options::FaceTracerColor = 1;
    struct Case {
        const char* name;
        cli::ScanRequest request;
        DetectorType type;
        double threshold;
        int colour;
        bool contour, rects;
    };
    // An empty optional stands for a flag that was not given.
    auto request = [](std::optional<DetectorType> detector, std::optional<double> threshold,
                      std::optional<int> colour, bool contour, bool rects) {
        cli::ScanRequest r;
        r.detector = detector;
        r.threshold = threshold;
        r.color = colour;
        r.contour = contour;
        r.rects = rects;
        return r;
    };
    // The second row names only a detector, so -0.5 has to come from that detector's own option
    // although Base_haara is the stored type.
    const Case cases[] = {
        {"no flags", request({}, {}, {}, false, false), DetectorType::Base_haara, 0.1, 1, false,
         false},
        {"detector: its stored threshold", request(DetectorType::Base_Dlib, {}, {}, false, false),
         DetectorType::Base_Dlib, -0.5, 1, false, false},
        {"detector and threshold", request(DetectorType::Base_Dlib, -0.7, 5, true, true),
         DetectorType::Base_Dlib, -0.7, 5, true, true},
    };
    for (const Case& c : cases) {
        // Only smallFaces may follow this flag; the other expectations are the same for both
        // values.
        for (bool still : {false, true}) {
            const DetectorSettings s = cli::ScanDetectorSettings(c.request, still);
            EXPECT_EQ(s.type, c.type) << c.name;
            EXPECT_EQ(s.threshold, c.threshold) << c.name;
            EXPECT_EQ(s.colourIndex, c.colour) << c.name;
            EXPECT_EQ(s.colour, UB_Options::faceColorOf(c.colour)) << c.name;
            EXPECT_EQ(s.contourOnly, c.contour) << c.name;
            EXPECT_EQ(s.drawRects, c.rects) << c.name;
            EXPECT_EQ(s.smallFaces, still) << c.name;
        }
    }
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Base_haara);
    EXPECT_EQ(UB_Options::adjust_threshold_Base_Dlib, -0.5);
    EXPECT_EQ(UB_Options::FaceTracerColor, 1);
    // The test does not set these two itself, so it relies on them being false beforehand; the
    // last row asked for both as true.
    EXPECT_FALSE(UB_Options::isDrawOnlyCountor);
    EXPECT_FALSE(UB_Options::displayFaceRects);
}
