#pragma once
// `umbrascan scan`: scans pictures, videos and cameras for faces with the
// app's own detector and writes marked copies (PNG for pictures,
// Motion-JPEG AVI for videos) and, on request, one JSON record per frame.
#include <optional>
#include <string>
#include <vector>

#include "detection/DetectorSettings.h"
#include "settings/UB_Options.h"

namespace cli {

// The `index`-th (from 1) of `count` slices of the inputs (--shard K/N).
struct ScanShard {
    int index = 1;
    int count = 1;
};

struct ScanRequest {
    std::vector<std::string> inputs;
    std::optional<std::string> output;
    std::optional<DetectorType> detector;
    std::optional<double> threshold;
    std::optional<int> color;
    std::optional<long> frames;
    bool contour = false;
    bool rects = false;
    bool json = false;
    bool demo = false;
    bool quiet = false;
    bool recursive = false;                // folders: their subfolders' files too
    std::optional<std::string> filesFrom;  // a list of inputs, "-" for standard input
    bool nulSeparated = false;             // the list's names end with NUL, not a newline
    std::optional<std::string> report;     // the folder of an HTML report of the scan
    int jobs = 0;                          // inputs scanned at once; 0: the compute pool's threads
    int segments = 1;                // the most parts a video is cut into and scanned side by side
    std::optional<ScanShard> shard;  // only this slice of the inputs
    bool noClobber = false;          // an existing output under -o is kept, the input fails
    bool summary = false;            // each input ends with its summary
};

// The detector's settings for the request's pictures (`stillPicture`) or
// videos: the options' settings with the request's flags laid over them. The
// options themselves are left as they are.
DetectorSettings ScanDetectorSettings(const ScanRequest& request, bool stillPicture);

// Runs a parsed request: 0 when every input was scanned, 1 when an input
// could not be read or written or a model is missing.
int RunScan(const ScanRequest& request);

// The command's help text (CommandLine.cpp reads its options).
const char* ScanUsage();

}  // namespace cli
