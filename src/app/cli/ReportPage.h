#pragma once
// The page of a scan report: what the report knows of each input, and the
// one XHTML page made from it. The page is well-formed XML (it also reads as
// HTML), carries its own styles, fetches nothing and runs no script; every
// text in it, file names included, is escaped, with bytes that are not UTF-8
// and characters XML forbids shown as U+FFFD.
//
// A video gets a timeline: an SVG plot of the number of faces over time, with
// each stretch of time with faces (FaceStretches.h) drawn as a band that
// links to the first contact-sheet frame in it; and a contact sheet of the
// frames where a new face appeared (a tracker id not seen before) or a
// stretch began. Photos are grouped by folder, as a grid of those with faces.
#include <string>
#include <vector>

#include "app/cli/ScanOutput.h"

namespace cli {

// One thumbnail of the report: a marked frame, as JPEG.
struct ReportThumb {
    long frame = 0;
    int faces = 0;
    std::vector<int> newIds;  // tracker ids first seen in this frame
    std::vector<unsigned char> jpeg;
    int width = 0, height = 0;
    std::string file;  // its name in the report folder ("img/..."), set before the page is made
};

// What the report keeps of one input.
struct ReportEntry {
    std::string name;  // as the user gave it
    MediaKind kind = MediaKind::Picture;
    bool scanned = false;  // false: it could not be scanned (the scan said why)
    double fps = 30.0;
    std::vector<int> counts;         // faces per frame, by frame index
    std::vector<ReportThumb> sheet;  // in frame order; a photo's one picture when it has faces
    long sheetLeftOut = 0;           // contact-sheet frames beyond the kept number
    int newFaces = 0;                // tracker ids seen in all
};

// `text` fit for XML character data and attribute values: & < > " ' as
// entities, bytes that are not UTF-8 and forbidden control characters as U+FFFD.
std::string XmlEscape(const std::string& text);

// The SVG timeline of one video (an `<svg>` element): each stretch band
// links to "#" + `anchorPrefix` + "f" + the frame of its contact-sheet entry.
std::string TimelineSvg(const ReportEntry& video, const std::string& anchorPrefix);

// The whole page for `entries`, in their order.
std::string ReportPage(const std::vector<ReportEntry>& entries);

// The marker in the page that tells an earlier report from other files.
extern const char* const kReportGenerator;

}  // namespace cli
