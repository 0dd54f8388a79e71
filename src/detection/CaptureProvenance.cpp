/*
 * Builds the record of how a capture was made from the detector settings and tracked faces.
 * CaptureProvenance starts it, and NoteNewFaces can extend the same record with later faces.
 */
#include "detection/CaptureProvenance.h"

#include <algorithm>

namespace {

// The position is the colour index, so 1 gives green; the bound of 7 in FaceColourName must match
// this list's length.
const char* const kColourNames[] = {"red", "green", "blue", "cyan", "yellow", "magenta", "pink"};

}  // namespace

const char* DetectorName(DetectorType type) {
    switch (type) {
        case DetectorType::Base_haara:
            return "haar";
        case DetectorType::Base_Dlib:
            return "dlib";
        case DetectorType::Cat:
            return "cat";
    }
    return "none";
}

const char* FaceColourName(int index) {
    return index >= 0 && index < 7 ? kColourNames[index] : "green";
}

tlx::FileBrowser::TLX_Provenance CaptureProvenance(const DetectorSettings& settings,
                                                   const std::string& camera, bool marksDrawn,
                                                   const std::vector<TrackedRect>& faces) {
    auto p = tlx::FileBrowser::ProvenanceNow();
    p.camera = camera;
    p.detector = DetectorName(settings.type);
    // Haar's threshold is recorded too; only a type DetectorName does not know leaves the
    // sensitivity as ProvenanceNow gave it.
    if (p.detector != "none")
        p.sensitivity = settings.threshold;
    p.colour = FaceColourName(settings.colourIndex);
    p.marksDrawn = marksDrawn;
    NoteNewFaces(p, faces);
    return p;
}

void NoteNewFaces(tlx::FileBrowser::TLX_Provenance& provenance,
                  const std::vector<TrackedRect>& faces) {
    for (const TrackedRect& face : faces) {
        // Only the id is compared, so a face that has moved keeps its first rectangle, and an id
        // repeated within `faces` is added once.
        const bool known = std::any_of(provenance.faces.begin(), provenance.faces.end(),
                                       [&](const auto& seen) { return seen.trackerId == face.id; });
        if (!known)
            provenance.faces.push_back({face.x, face.y, face.width, face.height, face.id});
    }
}
