#pragma once
// Makes small pictures with chosen camera data for the tests: a JPEG (or
// PNG) drawn with OpenCV, then EXIF tags written into it with exiv2.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

struct ExifTags {
    std::optional<uint16_t> orientation;
    // Written as given, so malformed values can be tried too.
    std::optional<std::string> dateTimeOriginal;
    // Three rationals each, written as exiv2 reads them ("52/1 31/1 12/1").
    std::optional<std::string> latitude;
    std::optional<std::string> latitudeRef;
    std::optional<std::string> longitude;
    std::optional<std::string> longitudeRef;
};

// Orientation 6, taken 2024:03:05 07:08:09 at 52 deg 31' 12" N, 13 deg 24' 36" E.
ExifTags SampleCameraTags();

// Writes a `width` x `height` picture (format from the extension: .jpg or
// .png) with a gradient, then `tags` when any is set.
void WritePictureWithExif(const std::filesystem::path& path, const ExifTags& tags, int width = 64,
                          int height = 48);

}  // namespace testing_support
