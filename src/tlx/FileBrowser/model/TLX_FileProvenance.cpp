/*
 * Stores the capture record of a picture or video as XMP, reads it back and tells whether the
 * pixels still match. ToXmp feeds both writers: AddProvenanceToPng embeds the record,
 * WriteProvenanceSidecar puts it beside the video. ReadProvenance returns it through FromXmp,
 * CheckProvenance adds the pixel comparison, and ProvenanceText and ProvenanceJson present that
 * report. ToXmp and FromXmp must agree on property names and on the layout of the face list. The
 * namespace must be registered before an XMP key is built, so both directions call
 * RegisterNamespace first.
 */
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include <exiv2/exiv2.hpp>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/pictures/picture_file.h"
#include "platform/services/sha256.h"
#include "platform/services/whole_file.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_Locale.h"

#ifndef UMBRASCAN_VERSION
// Used when the build sets no version.
#define UMBRASCAN_VERSION "0"
#endif

namespace tlx::FileBrowser {
namespace {

// The word in kPrefix must stay the same as the prefix RegisterNamespace binds to this URI.
const char* kNamespace = "http://ns.umbrascan.app/1.0/";
const std::string kPrefix = "Xmp.umbrascan.";

// exiv2 refuses keys with an unknown prefix. call_once makes the set-up run a single time even
// when several threads arrive together; later callers wait until it is done.
void RegisterNamespace() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::XmpProperties::registerNs(kNamespace, "umbrascan");
    });
}

// Two decimals are all that is stored, so a sensitivity of 0.456 reads back as 0.46.
std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void Set(Exiv2::XmpData& xmp, const std::string& name, const std::string& value) {
    xmp[kPrefix + name] = value;
}

Exiv2::XmpData ToXmp(const TLX_Provenance& p) {
    RegisterNamespace();
    Exiv2::XmpData xmp;
    Set(xmp, "app", p.app);
    Set(xmp, "version", p.version);
    Set(xmp, "captured", p.captured);
    Set(xmp, "camera", p.camera);
    Set(xmp, "detector", p.detector);
    Set(xmp, "sensitivity", Fixed(p.sensitivity));
    Set(xmp, "colour", p.colour);
    Set(xmp, "marksDrawn", p.marksDrawn ? "True" : "False");
    // FromXmp does not read this count; it finds the faces by walking the sequence.
    Set(xmp, "faceCount", std::to_string(p.faces.size()));
    if (!p.pixelHash.empty())
        Set(xmp, "pixelSha256", p.pixelHash);
    if (!p.faces.empty()) {
        // The empty value declares "faces" as an ordered XMP array before its items are added;
        // each item is a structure whose fields are addressed by path.
        Exiv2::XmpTextValue seq;
        seq.setXmpArrayType(Exiv2::XmpValue::xaSeq);
        xmp.add(Exiv2::XmpKey(kPrefix + "faces"), &seq);
        for (size_t i = 0; i < p.faces.size(); ++i) {
            const auto& f = p.faces[i];
            // XMP arrays count from 1, so faces[0].x is stored under
            // "Xmp.umbrascan.faces[1]/umbrascan:x".
            const std::string item = kPrefix + "faces[" + std::to_string(i + 1) + "]/umbrascan:";
            xmp[item + "x"] = std::to_string(f.x);
            xmp[item + "y"] = std::to_string(f.y);
            xmp[item + "width"] = std::to_string(f.width);
            xmp[item + "height"] = std::to_string(f.height);
            xmp[item + "trackerId"] = std::to_string(f.trackerId);
        }
    }
    return xmp;
}

std::optional<std::string> Get(const Exiv2::XmpData& xmp, const std::string& name) {
    auto it = xmp.findKey(Exiv2::XmpKey(name));
    if (it == xmp.end())
        return std::nullopt;
    return it->toString();
}

// A missing property and a text without a leading number both give 0.
int Number(const Exiv2::XmpData& xmp, const std::string& name) {
    const auto text = Get(xmp, name);
    return text ? std::atoi(text->c_str()) : 0;
}

// The "app" property decides whether a record exists at all. Other missing properties become empty
// texts, 0 or false, so a partial record is still returned.
std::optional<TLX_Provenance> FromXmp(const Exiv2::XmpData& xmp) {
    const auto app = Get(xmp, kPrefix + "app");
    if (!app)
        return std::nullopt;
    TLX_Provenance p;
    p.app = *app;
    p.version = Get(xmp, kPrefix + "version").value_or("");
    p.captured = Get(xmp, kPrefix + "captured").value_or("");
    p.camera = Get(xmp, kPrefix + "camera").value_or("");
    p.detector = Get(xmp, kPrefix + "detector").value_or("");
    p.sensitivity = std::strtod(Get(xmp, kPrefix + "sensitivity").value_or("0").c_str(), nullptr);
    p.colour = Get(xmp, kPrefix + "colour").value_or("");
    p.marksDrawn = Get(xmp, kPrefix + "marksDrawn").value_or("") == "True";
    p.pixelHash = Get(xmp, kPrefix + "pixelSha256").value_or("");
    // Stops at the first index without a trackerId. ToXmp writes one for each face, and only its
    // presence counts, so an id of 0 does not end the list.
    for (int i = 1;; ++i) {
        const std::string item = kPrefix + "faces[" + std::to_string(i) + "]/umbrascan:";
        if (!Get(xmp, item + "trackerId"))
            break;
        p.faces.push_back({Number(xmp, item + "x"), Number(xmp, item + "y"),
                           Number(xmp, item + "width"), Number(xmp, item + "height"),
                           Number(xmp, item + "trackerId")});
    }
    return p;
}

const TLX_FileBrowseLocaleDft& BuiltIn() {
    static const TLX_FileBrowseLocaleDft texts;
    return texts;
}

// The member pointer names one field, which is looked up in the given table and in the built-in
// one. A null locale gives the built-in text.
const std::string& Text(const TLX_FileBrowseLocale* locale,
                        std::string TLX_FileBrowseLocale::*field) {
    return locale ? TextOrBuiltIn(locale->*field, BuiltIn().*field) : BuiltIn().*field;
}

}  // namespace

// Sets only the version and the capture time; the caller supplies the rest. The time is UTC in the
// form "2024-05-07T09:08:06Z", independent of the device's time zone.
TLX_Provenance ProvenanceNow() {
    TLX_Provenance p;
    p.version = UMBRASCAN_VERSION;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    p.captured = text;
    return p;
}

// Hashes the RGBA form, four bytes a pixel, and goes row by row because a matrix may have padding
// between rows. An empty picture gives an empty text, which ToXmp leaves out.
std::string PixelHash(const cv::Mat& picture) {
    const cv::Mat rgba = platform::PictureToRgba(picture);
    if (rgba.empty())
        return {};
    platform::Sha256 hash;
    for (int row = 0; row < rgba.rows; ++row)
        hash.Update(rgba.ptr(row), static_cast<size_t>(rgba.cols) * 4);
    return hash.HexDigest();
}

// Works in memory and assigns `png` only after the last exiv2 step, so on failure the caller's
// bytes stay as they were and `error` says why.
bool AddProvenanceToPng(std::vector<unsigned char>& png, const TLX_Provenance& provenance,
                        std::string& error) {
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(png.data(), static_cast<long>(png.size()));
        if (!image.get() || image->imageType() != Exiv2::ImageType::png) {
            error = "not a PNG picture";
            return false;
        }
        // Loads the existing metadata first, so that writeMetadata keeps what is not replaced. The
        // XMP data is replaced as a whole.
        image->readMetadata();
        image->setXmpData(ToXmp(provenance));
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // Reading starts at the current position, so go back to the start to get the whole file.
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf bytes = io.read(static_cast<long>(io.size()));
        png.assign(bytes.pData_, bytes.pData_ + bytes.size_);
        return true;
    } catch (const std::exception& e) {
        error = std::string("the provenance cannot be written: ") + e.what();
        return false;
    }
}

// An empty result means failure, with the reason in `error`; encode returns 0 on success.
std::string ProvenancePacket(const TLX_Provenance& provenance, std::string& error) {
    try {
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, ToXmp(provenance),
                                     Exiv2::XmpParser::useCompactFormat) == 0)
            return packet;
        error = "the provenance cannot be encoded";
    } catch (const std::exception& e) {
        error = std::string("the provenance cannot be encoded: ") + e.what();
    }
    return {};
}

// The suffix is appended to the full name, "clip.mp4" to "clip.mp4.xmp", so files differing only
// in extension get separate sidecars.
std::string ProvenanceSidecar(const std::string& path) {
    return path + ".xmp";
}

bool WriteProvenanceSidecar(const std::string& video, const TLX_Provenance& provenance,
                            std::string& error) {
    const std::string packet = ProvenancePacket(provenance, error);
    // ProvenancePacket has already filled `error` here.
    if (packet.empty())
        return false;
    platform::WriteFailure failure;
    if (platform::WriteWholeFile(ProvenanceSidecar(video), packet, platform::Existing::Replace,
                                 failure))
        return true;
    error = failure.reason;
    return false;
}

// Finds the record by the file's content, not its extension. A missing record, an unreadable file
// and an exiv2 error all give nullopt.
std::optional<TLX_Provenance> ReadProvenance(const std::string& path) {
    RegisterNamespace();
    try {
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
        // Stays `none` when detection throws, which leads on to the sidecar.
        int kind = Exiv2::ImageType::none;
        try {
            kind = Exiv2::ImageFactory::getType(*io);
        } catch (const std::exception&) {
            // exiv2 gives up on some short RIFF files: not a picture then.
        }
        // For PNG and JPEG only the embedded record counts; a sidecar beside them is not looked
        // at.
        if (kind == Exiv2::ImageType::png || kind == Exiv2::ImageType::jpeg) {
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
            if (!image.get())
                return std::nullopt;
            image->readMetadata();
            return FromXmp(image->xmpData());
        }
        // Any other file's provenance can only be in its sidecar.
        std::error_code ec;
        const std::string sidecar = ProvenanceSidecar(path);
        // The file itself must exist too, so a sidecar left behind alone yields nothing. The
        // error_code form reports failures without throwing.
        if (!std::filesystem::is_regular_file(path, ec) ||
            !std::filesystem::is_regular_file(sidecar, ec))
            return std::nullopt;
        std::ifstream in(sidecar, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Exiv2::XmpData xmp;
        if (!in || Exiv2::XmpParser::decode(xmp, text.str()) != 0)
            return std::nullopt;
        return FromXmp(xmp);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// nullopt means that no record was found, which is different from a report with modified false.
std::optional<TLX_ProvenanceReport> CheckProvenance(const std::string& path) {
    auto provenance = ReadProvenance(path);
    if (!provenance)
        return std::nullopt;
    TLX_ProvenanceReport report{*provenance, false};
    // Without a stored hash there is nothing to compare, and modified stays false.
    if (!provenance->pixelHash.empty()) {
        cv::Mat picture;
        try {
            picture = platform::ReadPicture(path, cv::IMREAD_UNCHANGED);
        } catch (const cv::Exception&) {
        }
        // A picture that cannot be decoded counts as modified, since its pixels cannot be matched
        // to the hash.
        report.modified = picture.empty() || PixelHash(picture) != provenance->pixelHash;
    }
    return report;
}

std::string ProvenanceText(const std::optional<TLX_ProvenanceReport>& report,
                           const TLX_FileBrowseLocale* locale) {
    if (!report)
        return {};
    const TLX_Provenance& p = report->provenance;
    // One face has a text of its own; any other number, 0 included, goes into the plural text.
    const std::string faces =
        p.faces.size() == 1 ? Text(locale, &TLX_FileBrowseLocale::Info_ProvenanceFace)
                            : tlx::Format(Text(locale, &TLX_FileBrowseLocale::Info_ProvenanceFaces),
                                          {static_cast<int>(p.faces.size())});
    // The argument order is fixed for all translations: {0} app, {1} version, {2} detector, {3}
    // sensitivity, {4} the face text.
    std::string text = tlx::Format(Text(locale, &TLX_FileBrowseLocale::Info_Provenance),
                                   {p.app, p.version, p.detector, Fixed(p.sensitivity), faces});
    if (report->modified)
        text += Text(locale, &TLX_FileBrowseLocale::Info_ModifiedAfterCapture);
    return text;
}

// No report gives JSON null. A null pixelSha256 tells the reader that modified false means "not
// compared", not "compared and equal".
nlohmann::json ProvenanceJson(const std::optional<TLX_ProvenanceReport>& report) {
    if (!report)
        return nullptr;
    const TLX_Provenance& p = report->provenance;
    nlohmann::json faces = nlohmann::json::array();
    for (const auto& f : p.faces)
        faces.push_back({{"x", f.x},
                         {"y", f.y},
                         {"width", f.width},
                         {"height", f.height},
                         {"trackerId", f.trackerId}});
    return {{"app", p.app},
            {"version", p.version},
            {"captured", p.captured},
            {"camera", p.camera},
            {"detector", p.detector},
            {"sensitivity", p.sensitivity},
            {"colour", p.colour},
            {"marksDrawn", p.marksDrawn},
            {"faces", faces},
            {"pixelSha256",
             p.pixelHash.empty() ? nlohmann::json(nullptr) : nlohmann::json(p.pixelHash)},
            {"modified", report->modified}};
}

}  // namespace tlx::FileBrowser
