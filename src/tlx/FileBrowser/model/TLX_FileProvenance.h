#pragma once
// TLX_Provenance is how a photo, a recording or a scanner output was made,
// as the app stores it in the file's XMP under its own namespace: the app
// and version, the UTC time of capture, the camera (a device or a file), the
// detector with its sensitivity, the marks' colour and whether marks are
// drawn, and the faces found. A photo also keeps a SHA-256 of its decoded
// pixel rows (RGBA, top to bottom), so a picture edited after saving is told
// apart. A PNG carries the packet in its iTXt chunk "XML:com.adobe.xmp"; an
// AVI, whose metadata exiv2 cannot write, has it in "NAME.avi.xmp" beside it.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <opencv2/core.hpp>

namespace tlx::FileBrowser {

struct TLX_FileBrowseLocale;

struct TLX_ProvenanceFace {
    int x = 0, y = 0, width = 0, height = 0;
    int trackerId = 0;
    bool operator==(const TLX_ProvenanceFace& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height &&
               trackerId == o.trackerId;
    }
};

struct TLX_Provenance {
    std::string app = "Umbrascan";
    std::string version;
    std::string captured;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::string camera;
    std::string detector;  // "haar", "dlib", "cat"
    double sensitivity = 0;
    std::string colour;
    bool marksDrawn = false;
    std::vector<TLX_ProvenanceFace> faces;
    std::string pixelHash;  // empty for a recording
};

// A provenance with this build's version and the time now.
TLX_Provenance ProvenanceNow();

// The hex SHA-256 of a picture's pixel rows as RGBA, top to bottom; `picture`
// is grey, BGR or BGRA as OpenCV decodes it (empty for another kind).
std::string PixelHash(const cv::Mat& picture);

// Adds `provenance` as XMP to the PNG data `png`, in memory. False with
// `error` set (and `png` as it was) when exiv2 cannot.
bool AddProvenanceToPng(std::vector<unsigned char>& png, const TLX_Provenance& provenance,
                        std::string& error);
// The XMP packet of `provenance`, for a sidecar; empty with `error` set on failure.
std::string ProvenancePacket(const TLX_Provenance& provenance, std::string& error);
// The sidecar name of a recording: "NAME.avi.xmp".
std::string ProvenanceSidecar(const std::string& path);
// Writes `provenance` whole to the sidecar of the recording `video`,
// replacing an older one; false with `error` set.
bool WriteProvenanceSidecar(const std::string& video, const TLX_Provenance& provenance,
                            std::string& error);

// The provenance of the file at `path` (its own XMP, else its sidecar's);
// nothing when it has none or it cannot be read. Never throws.
std::optional<TLX_Provenance> ReadProvenance(const std::string& path);

// What a file's provenance says, checked against its pixels.
struct TLX_ProvenanceReport {
    TLX_Provenance provenance;
    bool modified = false;  // a photo whose pixels no longer match the stored hash
};
std::optional<TLX_ProvenanceReport> CheckProvenance(const std::string& path);

// The line the properties show ("\nMade by Umbrascan 0.1.0, dlib detector at
// -0.40, 1 face"), with "modified after capture" when so; empty without a
// report. The texts are `locale`'s, the built-in ones where it has none.
std::string ProvenanceText(const std::optional<TLX_ProvenanceReport>& report,
                           const TLX_FileBrowseLocale* locale);
// The report as JSON (null without one).
nlohmann::json ProvenanceJson(const std::optional<TLX_ProvenanceReport>& report);

}  // namespace tlx::FileBrowser
