/*
 * Checks that a face detector works from the DetectorSettings it was made with and not from the
 * UB_Options globals, even while a second detector runs in another thread. Frames are decoded once
 * from a test clip, each stream gets a new detector, and the runs made alone serve as the
 * reference for the runs made together, so no expected coordinates are kept here. Two shorter
 * tests follow the settings at either end: how they are filled from the options, and how they
 * reach the provenance of a capture.
 */
#include "detection/FaceScan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "detection/CaptureProvenance.h"
#include "support/TestSupport.h"

using testing_support::LoadRgba;
using testing_support::TestData;

namespace {

class FaceScanTest : public testing_support::AppStateTest {};

// What one detector made of a stream: each frame as marked, and its scan.
struct StreamResult {
    // Both lists get one entry per input frame, so the same index means the same frame in each.
    std::vector<cv::Mat> marked;
    std::vector<FrameScan> scans;
};

// Returns fewer than `count` frames if the clip ends early or cannot be opened, so the caller has
// to check the size.
std::vector<cv::Mat> ClipFrames(int count) {
    std::vector<cv::Mat> frames;
    cv::VideoCapture clip(TestData("astronaut_320x240.avi").string());
    cv::Mat bgr;
    while (static_cast<int>(frames.size()) < count && clip.read(bgr)) {
        // A new Mat for each frame: declared outside the loop, cvtColor would reuse its buffer and
        // every stored entry would show the last picture.
        cv::Mat rgba;
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        frames.push_back(rgba);
    }
    return frames;
}

// Scans `frames` in order with a new detector of `settings`; `start` is
// waited for first, so that two streams can be let go together.
StreamResult ScanStream(const std::vector<cv::Mat>& frames, const DetectorSettings& settings,
                        const std::atomic<bool>* start = nullptr) {
    // Needs at least one frame, as the first gives the detector its size. The detector is built
    // before the wait, so its set-up is not held back by `start`.
    auto detector = MakeFaceDetector(frames[0].rows, frames[0].cols, settings);
    EXPECT_TRUE(detector->hasFaceFinder());
    while (start != nullptr && !start->load()) std::this_thread::yield();
    StreamResult result;
    for (const cv::Mat& frame : frames) {
        // Copying a Mat shares its pixels, and the marks are drawn into the picture scanned. The
        // clone keeps `frames` unmarked for the other runs and threads that read it.
        cv::Mat marked = frame.clone();
        result.scans.push_back(ScanFrame(*detector, marked));
        result.marked.push_back(marked);
    }
    return result;
}

// The same faces, points and drawing frame by frame. Tracker ids come from
// one counter of the process, so they need only name the same faces alike.
void ExpectSameStream(const StreamResult& got, const StreamResult& alone, const char* name) {
    // The size checks are ASSERTs because the loops below index both results; a failure leaves
    // this helper, not the calling test.
    ASSERT_EQ(got.scans.size(), alone.scans.size()) << name;
    std::map<int, int> idOf, aloneIdOf;
    for (size_t i = 0; i < got.scans.size(); ++i) {
        ASSERT_EQ(got.scans[i].faces.size(), alone.scans[i].faces.size()) << name << " " << i;
        for (size_t f = 0; f < got.scans[i].faces.size(); ++f) {
            // Compared as plain rectangles, because the ids may differ between runs.
            EXPECT_EQ(static_cast<cv::Rect>(got.scans[i].faces[f]),
                      static_cast<cv::Rect>(alone.scans[i].faces[f]))
                << name << " frame " << i;
            const int id = got.scans[i].faces[f].id, aloneId = alone.scans[i].faces[f].id;
            // emplace keeps the first pairing, so the ids must map one to one. If face 1 was first
            // seen as 7 and later comes as 9, this line finds 7 and fails; if faces 1 and 2 both
            // come as 7, the next line finds 1 for 7 and fails.
            EXPECT_EQ(idOf.emplace(aloneId, id).first->second, id) << name << " frame " << i;
            EXPECT_EQ(aloneIdOf.emplace(id, aloneId).first->second, aloneId) << name;
        }
        EXPECT_EQ(got.scans[i].points, alone.scans[i].points) << name << " frame " << i;
        // NORM_INF is the largest difference in any channel of any pixel, so 0 means the pictures
        // are identical.
        EXPECT_EQ(cv::norm(got.marked[i], alone.marked[i], cv::NORM_INF), 0.0)
            << name << " frame " << i << " is drawn otherwise";
    }
}

DetectorSettings DlibSmallFacesInRed() {
    DetectorSettings s;
    s.type = DetectorType::Base_Dlib;
    s.threshold = -0.4;
    s.smallFaces = true;  // the clip's face is below the one search's 80 px
    s.colourIndex = 0;
    // The index and the colour are separate fields, so both are set from the same number.
    s.colour = UB_Options::faceColorOf(0);
    return s;
}

// Unlike the dlib settings in detector, colour and lines drawn; the threshold stays at its
// default.
DetectorSettings HaarOutlinesInBlue() {
    DetectorSettings s;
    s.type = DetectorType::Base_haara;
    s.colourIndex = 2;
    s.colour = UB_Options::faceColorOf(2);
    s.contourOnly = true;
    s.drawRects = true;
    s.extendForehead = true;
    return s;
}

}  // namespace

TEST_F(FaceScanTest, DetectorsWithTheirOwnSettingsScanAtOnceAsEachDoesAlone) {
    const std::vector<cv::Mat> frames = ClipFrames(24);
    ASSERT_EQ(frames.size(), 24u);
    // The options say something else again: a detector must not look at them.
    UB_Options::detectorType = DetectorType::Cat;
    // Colour 4 and threshold 0.25 are set in neither of the two settings, so a detector that read
    // the options would give itself away.
    UB_Options::FaceTracerColor = 4;
    UB_Options::adjust_threshold = 0.25;
    const DetectorSettings settings[2] = {DlibSmallFacesInRed(), HaarOutlinesInBlue()};

    const StreamResult alone[2] = {ScanStream(frames, settings[0]),
                                   ScanStream(frames, settings[1])};
    // The two runs differ, so a setting leaking from one to the other shows.
    ASSERT_FALSE(alone[0].scans.back().faces.empty());
    // Without a face in the last frame, the comparison below could pass on empty scans.
    ASSERT_FALSE(alone[1].scans.back().faces.empty());
    EXPECT_NE(alone[0].scans.back().points[0].size(), 0u);
    EXPECT_GT(cv::norm(alone[0].marked.back(), alone[1].marked.back(), cv::NORM_INF), 0.0);

    std::atomic<bool> start{false};
    StreamResult together[2];
    // Each thread writes its own element of `together`, and both are joined before the results are
    // read. The frames are shared but only cloned from.
    std::thread first([&] { together[0] = ScanStream(frames, settings[0], &start); });
    std::thread second([&] { together[1] = ScanStream(frames, settings[1], &start); });
    start = true;
    first.join();
    second.join();
    ExpectSameStream(together[0], alone[0], "dlib, small faces, in red");
    ExpectSameStream(together[1], alone[1], "Haar outlines in blue");

    // The scans must not write their settings back to the options either.
    EXPECT_EQ(UB_Options::detectorType, DetectorType::Cat);
    EXPECT_EQ(UB_Options::FaceTracerColor, 4);
    EXPECT_EQ(UB_Options::adjust_threshold, 0.25);
}

TEST_F(FaceScanTest, TheOptionsGiveTheSettingsOfARun) {
    struct Case {
        DetectorType type;
        int colour;
        bool contour, rects, still;
        double threshold;
        bool smallFaces;
    };
    // A different threshold for each detector type, so picking the wrong one shows.
    UB_Options::adjust_threshold_Base_haara = 0.2;
    UB_Options::adjust_threshold_Base_Dlib = -0.5;
    UB_Options::adjust_threshold_Cat = -0.45;
    // Colour index 9 has to come back unchanged, and smallFaces is expected only in the row
    // scanned as a still.
    const Case cases[] = {
        {DetectorType::Base_haara, 3, false, true, false, 0.2, false},
        {DetectorType::Base_Dlib, 0, true, false, true, -0.5, true},
        {DetectorType::Cat, 9, false, false, false, -0.45, false},
    };
    for (const Case& c : cases) {
        UB_Options::detectorType = c.type;
        UB_Options::FaceTracerColor = c.colour;
        UB_Options::isDrawOnlyCountor = c.contour;
        UB_Options::displayFaceRects = c.rects;
        const DetectorSettings s = DetectorSettingsFromOptions(c.still);
        // As a number, the type is readable in a failure message.
        const int type = static_cast<int>(c.type);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.threshold, c.threshold) << type;
        EXPECT_EQ(s.colourIndex, c.colour) << type;
        EXPECT_EQ(s.colour, UB_Options::faceColorOf(c.colour)) << type;
        EXPECT_EQ(s.contourOnly, c.contour) << type;
        EXPECT_EQ(s.drawRects, c.rects) << type;
        EXPECT_EQ(s.smallFaces, c.smallFaces) << type;
        EXPECT_TRUE(s.extendForehead);
    }
}

TEST_F(FaceScanTest, ProvenanceNamesTheRunsSettingsNotTheOptions) {
    UB_Options::detectorType = DetectorType::Base_haara;
    UB_Options::FaceTracerColor = 1;
    DetectorSettings settings = DlibSmallFacesInRed();
    // Moved from -0.4 so that the value expected below can only come from this object.
    settings.threshold = -0.65;
    const auto p = CaptureProvenance(settings, "clip.avi", true, {});
    EXPECT_EQ(p.detector, "dlib");
    EXPECT_EQ(p.sensitivity, -0.65);
    EXPECT_EQ(p.colour, "red");
    EXPECT_EQ(p.camera, "clip.avi");
}
