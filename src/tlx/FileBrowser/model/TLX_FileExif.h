#pragma once
// TLX_FileExif is the camera data of one picture as the browser shows it:
// the EXIF orientation, the original shooting date and time, and the GPS
// latitude and longitude with their references. It is read once, from a
// JPEG, TIFF or PNG file; any other file, a file without an EXIF block, or
// any failure while reading leaves isLoad() false and reports nothing.
#include <cstdint>
#include <string>

#include <exiv2/exif.hpp>

namespace tlx::FileBrowser {

// One unsigned EXIF rational, kept exact.
struct TLX_ExifRational {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
};

// A GPS coordinate: degrees, minutes and seconds as exact rationals and the
// reference letter ("N" or "S" for latitudes, "E" or "W" for longitudes).
struct TLX_GeoCoordinate {
    TLX_ExifRational degrees;
    TLX_ExifRational minutes;
    TLX_ExifRational seconds;
    std::string cardinal;

    // degrees + minutes / 60 + seconds / 3600 computed exactly, negative for
    // "S" and "W", rounded half away from zero to six decimals, with
    // `separator` between the whole and the decimal digits ("52.520000").
    // Needs non-zero denominators.
    std::string decimalDegrees(const std::string& separator = ".") const;
};

// A date and time as EXIF gives it (no time zone). The initial value is the
// smallest date, 0001-01-01 00:00:00.
struct TLX_ExifDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class TLX_FileExif {
  public:
    // Nothing read: isLoad() false.
    TLX_FileExif() = default;
    // Reads the camera data of the file `filePath` (never throws).
    explicit TLX_FileExif(const std::string& filePath);

    Exiv2::ExifData TestExif;
    int32_t ImageOrientation = 0;
    bool isImageOrientation = false;
    TLX_ExifDateTime DateTaken;
    bool isDateTaken = false;
    TLX_GeoCoordinate lon;
    bool isLon = false;
    TLX_GeoCoordinate lat;
    bool isLat = false;

    // True once the file's EXIF block was read without failure.
    bool isLoad() const { return isLoad_; }

  private:
    void Read(const std::string& filePath);
    bool isLoad_ = false;
};

}  // namespace tlx::FileBrowser
