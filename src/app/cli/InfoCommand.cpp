/*
 * Describes each requested file on standard output, as localized text or as one JSON record. A
 * path is checked, made absolute and given to a TLX_File, from which the size and EXIF data are
 * taken, and a provenance check is added. A missing or non-regular file sets exit code 1 and the
 * loop goes on, whereas a failed JSON write ends the command.
 */
#include "app/cli/InfoCommand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/cli/JsonRecords.h"
#include "platform/services/log.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace cli {
namespace {
namespace fs = std::filesystem;
using tlx::FileBrowser::TLX_File;

// The shooting date as ISO 8601 (EXIF gives no time zone), or null.
nlohmann::json TakenJson(const TLX_File& entry) {
    // The EXIF test comes first because exifData is dereferenced right after it. The padding gives
    // fixed widths, for example 2024-03-05T07:08:09.
    if (!entry.isExifLoad() || !entry.exifData->isDateTaken)
        return nullptr;
    const auto& d = entry.exifData->DateTaken;
    return tlx::Format("{0:D4}-{1:D2}-{2:D2}T{3:D2}:{4:D2}:{5:D2}",
                       {d.year, d.month, d.day, d.hour, d.minute, d.second});
}

nlohmann::json GpsJson(const TLX_File& entry) {
    if (!entry.isExifLoad() || !entry.exifData->isLat)
        return nullptr;
    const auto& exif = *entry.exifData;
    const double lat = std::strtod(exif.lat.decimalDegrees().c_str(), nullptr);
    const double lon = exif.isLon ? std::strtod(exif.lon.decimalDegrees().c_str(), nullptr) : 0.0;
    return nlohmann::json::array({lat, lon});
}

}  // namespace

int RunInfo(const InfoRequest& request) {
    const bool json = request.json;
    auto locale = tlx::TLX_LocaleHelper::getFileBrowseLocale();
    int exitCode = 0;
    bool first = true;
    for (const auto& file : request.files) {
        std::error_code ec;
        // With an error code, status does not throw, and both checks below judge this one result.
        const fs::file_status status = fs::status(file, ec);
        if (!fs::exists(status)) {
            std::fprintf(stderr, "umbrascan info: no such file: '%s'\n", file.c_str());
            exitCode = 1;
            continue;
        }
        if (!fs::is_regular_file(status)) {
            std::fprintf(stderr, "umbrascan info: not a file: '%s'\n", file.c_str());
            exitCode = 1;
            continue;
        }
        // Lookups use this absolute path, while messages and the JSON record keep the name as
        // given. From /a, the name b/../c.jpg becomes /a/c.jpg.
        const fs::path absolute = fs::absolute(file, ec).lexically_normal();
        TLX_File entry(absolute.string());
        const auto size = fs::file_size(absolute, ec);
        // A failed file_size returns the largest value of its type, which the cast would turn into
        // -1, so 0 is stored instead.
        entry.sizeFile = ec ? 0 : static_cast<int64_t>(size);
        if (json) {
            nlohmann::ordered_json record;
            PutFileName(record, file);
            record["size"] = entry.sizeFile;
            record["orientation"] = entry.getImageOrientation();
            record["gps"] = GpsJson(entry);
            record["taken"] = TakenJson(entry);
            // Going through text converts the provenance into the ordered JSON type of this
            // record.
            record["provenance"] = nlohmann::ordered_json::parse(
                tlx::FileBrowser::ProvenanceJson(
                    tlx::FileBrowser::CheckProvenance(absolute.string()))
                    .dump());
            std::string writeError;
            if (!WriteRecord(record, writeError)) {
                platform::LogError(writeError);
                return 1;
            }
            continue;
        }
        std::string text =
            tlx::Format(locale->Info_File, {entry.FileName, entry.path, entry.sizeFile});
        if (entry.isExifLoad())
            text += entry.getExifStr();
        text += tlx::FileBrowser::ProvenanceText(
            tlx::FileBrowser::CheckProvenance(absolute.string()), locale.get());
        // The blank line separates entries. first is cleared only once something was printed, so
        // skipped files leave no gap at the top.
        std::printf("%s%s\n", first ? "" : "\n", text.c_str());
        first = false;
    }
    std::fflush(stdout);
    return exitCode;
}

}  // namespace cli
