/*
 * Reads orientation, shooting time and GPS position through exiv2 and turns exact coordinates into
 * decimal text. The constructor runs Read, which checks the file kind, copies the EXIF block and
 * fills each value with its own flag. ParseExifDateTime and ReadCoordinate write their result only
 * on success, so a malformed tag leaves the initial value and a false flag. isLoad_ is set last,
 * and fields filled before an exception keep their values, so check isLoad() first.
 */
#include "tlx/FileBrowser/model/TLX_FileExif.h"

#include <cctype>
#include <chrono>
#include <climits>
#include <string_view>

#include <exiv2/basicio.hpp>
#include <exiv2/error.hpp>
#include <exiv2/image.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/pngimage.hpp>
#include <exiv2/tiffimage.hpp>
#include <exiv2/value.hpp>

namespace tlx::FileBrowser {
namespace {

// The 128-bit type is a compiler extension; __extension__ keeps pedantic builds from warning about
// it.
__extension__ typedef unsigned __int128 Wide;

// Takes digits from the low end and puts each in front. The do-while runs once even for zero,
// which gives "0" instead of an empty text.
std::string WideToText(Wide value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// The text of an ASCII tag without the terminating zero bytes.
std::string AsciiText(const Exiv2::Exifdatum& datum) {
    std::string text = datum.toString();
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// "YYYY:MM:DD HH:MM:SS" exactly, a real calendar date and a time of day.
bool ParseExifDateTime(std::string_view text, TLX_ExifDateTime& out) {
    // A 'd' stands for one digit; every other character must match exactly.
    static constexpr std::string_view kShape = "dddd:dd:dd dd:dd:dd";
    if (text.size() != kShape.size())
        return false;
    for (size_t i = 0; i < kShape.size(); ++i) {
        // isdigit is undefined for negative values, which a plain char above 127 can have, hence
        // the cast.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return false;
    }
    auto number = [&](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    TLX_ExifDateTime value{number(0, 4),  number(5, 2),  number(8, 2),
                           number(11, 2), number(14, 2), number(17, 2)};
    const std::chrono::year_month_day date{std::chrono::year(value.year),
                                           std::chrono::month(static_cast<unsigned>(value.month)),
                                           std::chrono::day(static_cast<unsigned>(value.day))};
    // "2024:02:30 10:00:00" passes the shape test and fails date.ok(). The calendar type accepts
    // year 0, so that needs its own test.
    if (value.year < 1 || !date.ok() || value.hour > 23 || value.minute > 59 || value.second > 59)
        return false;
    out = value;
    return true;
}

// Three rationals with non-zero denominators and a reference of one of the
// two letters.
bool ReadCoordinate(const Exiv2::ExifData& exif, const char* valueKey, const char* refKey,
                    char positive, char negative, TLX_GeoCoordinate& out) {
    auto value = exif.findKey(Exiv2::ExifKey(valueKey));
    auto ref = exif.findKey(Exiv2::ExifKey(refKey));
    if (value == exif.end() || ref == exif.end() || value->count() < 3)
        return false;
    const std::string letter = AsciiText(*ref);
    if (letter.size() != 1 || (letter[0] != positive && letter[0] != negative))
        return false;
    TLX_ExifRational parts[3];
    // Unsigned parts are read directly because toRational returns signed 32-bit numbers, which
    // cannot hold the upper half of the unsigned range. Other value types take the signed path,
    // where negative parts are refused.
    const auto* unsignedValue = dynamic_cast<const Exiv2::URationalValue*>(&value->value());
    for (long i = 0; i < 3; ++i) {
        if (unsignedValue) {
            parts[i] = {unsignedValue->value_[static_cast<size_t>(i)].first,
                        unsignedValue->value_[static_cast<size_t>(i)].second};
        } else {
            const Exiv2::Rational signedPart = value->toRational(i);
            if (signedPart.first < 0 || signedPart.second < 0)
                return false;
            parts[i] = {static_cast<uint32_t>(signedPart.first),
                        static_cast<uint32_t>(signedPart.second)};
        }
        // decimalDegrees divides by the product of the three denominators.
        if (parts[i].denominator == 0)
            return false;
    }
    out = TLX_GeoCoordinate{parts[0], parts[1], parts[2], letter};
    return true;
}

}  // namespace

// Example: 52/1, 31/1, 12/1 give num 189072 over den 3600, so whole is 52 with remainder 1872, and
// micro is 1872000000 / 3600 = 520000. The text is "52.520000", with a minus for "S" or "W".
std::string TLX_GeoCoordinate::decimalDegrees(const std::string& separator) const {
    const Wide dn = degrees.numerator, dd = degrees.denominator;
    const Wide mn = minutes.numerator, md = minutes.denominator;
    const Wide sn = seconds.numerator, sd = seconds.denominator;
    if (dd == 0 || md == 0 || sd == 0)
        return "0" + separator + "000000";
    // dn/dd + mn/(60 md) + sn/(3600 sd) over one denominator: at most
    // 3600 * 2^96 < 2^108, so the numerator and the scaled remainder fit.
    const Wide den = dd * md * sd * 3600;
    const Wide num = dn * md * sd * 3600 + mn * dd * sd * 60 + sn * dd * md;
    Wide whole = num / den;
    const Wide scaled = (num % den) * 1000000;
    Wide micro = scaled / den;
    // Rounds the magnitude half up; the sign is added later, which makes it half away from zero.
    if ((scaled % den) * 2 >= den)
        ++micro;
    // Rounding can carry into the whole degrees: 0.9999999 gives micro 1000000 and must become
    // "1.000000".
    if (micro == 1000000) {
        ++whole;
        micro = 0;
    }
    std::string fraction = WideToText(micro);
    // Restores leading zeros, so 1234 becomes "001234". The carry above keeps micro to six digits,
    // so the count cannot go below zero.
    fraction.insert(0, 6 - fraction.size(), '0');
    // A coordinate that rounds to zero gets no minus sign.
    const bool negative = (cardinal == "S" || cardinal == "W") && (whole != 0 || micro != 0);
    return (negative ? "-" : "") + WideToText(whole) + separator + fraction;
}

TLX_FileExif::TLX_FileExif(const std::string& filePath) {
    try {
        Read(filePath);
    } catch (...) {
        // Any failure of the reader: no camera data.
        isLoad_ = false;
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void TLX_FileExif::Read(const std::string& filePath) {
    // The reader's own console warnings are not the user's concern here.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // Opened as a local file: a name that looks like an address is not fetched.
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(filePath));
    const int kind = Exiv2::ImageFactory::getType(*io);
    if (kind != Exiv2::ImageType::jpeg && kind != Exiv2::ImageType::tiff &&
        kind != Exiv2::ImageType::png)
        return;
    // Passing the auto pointer hands the file over to the image and leaves io null, so getType has
    // to run before this.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (!image.get())
        return;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    if (exif.empty())
        return;
    // A copy, since the image and its data end with this method.
    TestExif = exif;

    auto date = TestExif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    if (date != TestExif.end())
        isDateTaken = ParseExifDateTime(AsciiText(*date), DateTaken);

    auto orientation = TestExif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != TestExif.end() && orientation->count() > 0) {
        const long value = orientation->toLong(0);
        // Only the int32_t range is checked; a number outside EXIF's orientations 1 to 8 is kept
        // as it is.
        if (value >= 0 && value <= INT32_MAX) {
            ImageOrientation = static_cast<int32_t>(value);
            isImageOrientation = true;
        }
    }

    isLat = ReadCoordinate(TestExif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'N',
                           'S', lat);
    isLon = ReadCoordinate(TestExif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef",
                           'E', 'W', lon);
    isLoad_ = true;
}
#pragma GCC diagnostic pop

}  // namespace tlx::FileBrowser
