#pragma once
// CaptureProvenance fills a saved file's provenance from the run's detector
// settings and the faces being tracked, for the camera screen's photos and
// recordings and for the scanner's outputs alike.
#include <string>
#include <vector>

#include "detection/DetectorSettings.h"
#include "detection/TrackedRect.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"

// The detector's name in files and on the command line: "haar", "dlib", "cat".
const char* DetectorName(DetectorType type);
// The overlay colour's name ("red" ... "pink") for an index 0 to 6, else "green".
const char* FaceColourName(int index);

// Adds to `provenance` the `faces` whose tracker ids it does not hold yet, so
// a recording names each tracked face once, as first seen.
void NoteNewFaces(tlx::FileBrowser::TLX_Provenance& provenance,
                  const std::vector<TrackedRect>& faces);

// A provenance made now by `camera` (a device or a file), with the detector,
// sensitivity and colour of `settings`, and `faces`.
tlx::FileBrowser::TLX_Provenance CaptureProvenance(const DetectorSettings& settings,
                                                   const std::string& camera, bool marksDrawn,
                                                   const std::vector<TrackedRect>& faces);
