// Camera data: what is read from real JPEG and PNG files with EXIF tags, the
// exact degree arithmetic, and the three texts made from it.
#include "tlx/FileBrowser/model/TLX_FileExif.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/services/user_locale.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/ExifFixture.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/locale/TLX_LocaleHelper.h"

using namespace tlx::FileBrowser;
using testing_support::ExifTags;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WritePictureWithExif;
namespace fs = std::filesystem;

namespace {

// Gives each caller a copy of the full sample tags, so a test can spoil one field and use the
// untouched ones to show that the rest is still read.
ExifTags Berlin() {
    return testing_support::SampleCameraTags();
}

// Each part is a numerator and a denominator, as EXIF stores it, and the letter alone carries the
// sign. {52, 1}, {31, 1}, {12, 1} with "N" stands for 52 degrees 31 minutes 12 seconds north.
TLX_GeoCoordinate Coordinate(TLX_ExifRational d, TLX_ExifRational m, TLX_ExifRational s,
                             std::string letter) {
    return TLX_GeoCoordinate{d, m, s, std::move(letter)};
}

class ExifTest : public ::testing::Test {
  protected:
    // The expected texts below hold a decimal point and a year-first date, so they match only
    // under this locale. A failed assertion here keeps googletest from running the test body.
    void SetUp() override { ASSERT_TRUE(platform::SetUserLocale("C")); }
    void TearDown() override { platform::SetUserLocale(""); }
    // An entry for a picture with `tags`, camera data read.
    std::unique_ptr<TLX_File> Picture(const ExifTags& tags, const std::string& name = "p.jpg") {
        // The file must be on disk before the entry is made, because the constructor already reads
        // the camera data.
        WritePictureWithExif(temp / name, tags);
        return std::make_unique<TLX_File>((temp / name).string());
    }
    // googletest builds a new fixture for each test, so names such as p.jpg can be used again in
    // another test without a clash.
    TempDir temp;
};

}  // namespace

TEST_F(ExifTest, ReadsOrientationDateAndPositionFromAJpeg) {
    auto entry = Picture(Berlin());
    // Guards the dereference of exifData on the next line.
    ASSERT_TRUE(entry->isExifLoad());
    const TLX_FileExif& exif = *entry->exifData;
    EXPECT_TRUE(exif.isImageOrientation);
    // The field keeps the raw tag value 6, while getImageOrientation() below turns it into 90
    // degrees.
    EXPECT_EQ(exif.ImageOrientation, 6);
    EXPECT_TRUE(exif.isDateTaken);
    EXPECT_EQ(exif.DateTaken.year, 2024);
    EXPECT_EQ(exif.DateTaken.second, 9);
    EXPECT_TRUE(exif.isLat);
    EXPECT_TRUE(exif.isLon);
    EXPECT_EQ(exif.lat.cardinal, "N");
    EXPECT_FALSE(exif.TestExif.empty());
    EXPECT_EQ(entry->getImageOrientation(), 90);
    EXPECT_EQ(entry->getGPSInfo(), "52.520000 13.410000");
    EXPECT_EQ(entry->getShotDate(), "2024-03-05 07:08:09");
    // The text starts with a line break and joins the three getters' results, each behind its own
    // label.
    EXPECT_EQ(entry->getExifStr(),
              "\nOrientation:90 deg\nGPS:52.520000 13.410000\nShooting date 2024-03-05 07:08:09");
}

TEST_F(ExifTest, SouthAndWestAreNegativeAndAMissingLongitudeIsZero) {
    ExifTags tags = Berlin();
    tags.latitudeRef = "S";
    tags.longitudeRef = "W";
    EXPECT_EQ(Picture(tags)->getGPSInfo(), "-52.520000 -13.410000");
    tags = Berlin();
    // Value and letter both go, so the longitude is absent rather than malformed. The latitude
    // alone is still enough for a text, with zero in the second place.
    tags.longitude.reset();
    tags.longitudeRef.reset();
    EXPECT_EQ(Picture(tags, "q.jpg")->getGPSInfo(), "52.520000 0.000000");
}

TEST_F(ExifTest, MalformedValuesCountAsAbsent) {
    struct Case {
        const char* what;
        ExifTags tags;
    };
    ExifTags zeroDenominator = Berlin();
    // The minutes are 31/0, which has no value. The whole position then counts as absent, not just
    // its minutes.
    zeroDenominator.latitude = "52/1 31/0 12/1";
    ExifTags badRef = Berlin();
    badRef.latitudeRef = "X";
    ExifTags longRef = Berlin();
    // The first letter alone would be valid, so this catches a reader that looks at one character
    // only.
    longRef.latitudeRef = "NN";
    ExifTags shortDate = Berlin();
    shortDate.dateTimeOriginal = "2024:03:05 07:08";
    ExifTags dashDate = Berlin();
    dashDate.dateTimeOriginal = "2024-03-05 07:08:09";
    ExifTags impossibleDate = Berlin();
    // Month, day and time are each within their usual range, and 2024 is a leap year with 29 days
    // in February. Only a check against the calendar can reject this date.
    impossibleDate.dateTimeOriginal = "2024:02:30 07:08:09";
    const Case cases[] = {{"zero denominator", zeroDenominator},
                          {"bad reference", badRef},
                          {"two-letter reference", longRef},
                          {"short date", shortDate},
                          {"dashed date", dashDate},
                          {"30 February", impossibleDate}};
    // Numbers the files m0.jpg, m1.jpg and so on, so that each case reads its own picture.
    int n = 0;
    for (const auto& c : cases) {
        auto entry = Picture(c.tags, "m" + std::to_string(n++) + ".jpg");
        ASSERT_TRUE(entry->isExifLoad()) << c.what;
        const std::string gps = entry->getGPSInfo();
        const std::string date = entry->getShotDate();
        // The label decides which half is expected to fail. "short date" and "dashed date" contain
        // "date", "30 February" does not and is named on its own. A new date case needs one of
        // these two forms, or it is taken for a position case.
        const bool gpsBroken = std::string(c.what).find("date") == std::string::npos &&
                               std::string(c.what) != "30 February";
        // Comparing two truth values checks both directions: the broken part must read " - " and
        // the intact part must not.
        EXPECT_EQ(gps == " - ", gpsBroken) << c.what << ": " << gps;
        EXPECT_EQ(date == " - ", !gpsBroken) << c.what << ": " << date;
        // The orientation is valid in every case, so one bad value must not cost the others.
        EXPECT_EQ(entry->getImageOrientation(), 90) << c.what;
    }
}

TEST_F(ExifTest, OrientationDegrees) {
    // Only 3, 6 and 8 give a turn. In EXIF, 2 and 5 are mirrored forms, and both give 0 here, like
    // the upright value 1.
    const std::pair<uint16_t, int> cases[] = {{1, 0}, {2, 0}, {3, 180}, {6, 90}, {8, 270}, {5, 0}};
    for (const auto& [value, degrees] : cases) {
        ExifTags tags;
        tags.orientation = value;
        auto entry = Picture(tags, "o" + std::to_string(value) + ".jpg");
        EXPECT_EQ(entry->getImageOrientation(), degrees) << value;
        EXPECT_EQ(entry->getGPSInfo(), " - ");
        EXPECT_EQ(entry->getShotDate(), " - ");
    }
}

TEST_F(ExifTest, FilesWithoutCameraDataHaveNone) {
    // A picture without an EXIF block, a text file named like a picture, a
    // missing file and a BMP (not a kind the reader takes).
    WritePictureWithExif(temp / "plain.png", {});
    // The extension fits but the content does not, so the name alone must not count as camera
    // data.
    WriteFile(temp / "fake.jpg", "not a picture");
    WritePictureWithExif(temp / "pic.bmp", {});
    for (const char* name : {"plain.png", "fake.jpg", "missing.jpg", "pic.bmp"}) {
        TLX_File entry((temp / name).string());
        EXPECT_FALSE(entry.isExifLoad()) << name;
        // Asking again explicitly fails in the same way as the attempt made by the constructor.
        EXPECT_FALSE(entry.loadExif()) << name;
        EXPECT_EQ(entry.getImageOrientation(), 0);
        // Missing data still gives the full text, with 0 degrees and dashes in place of the
        // values.
        EXPECT_EQ(entry.getExifStr(), "\nOrientation:0 deg\nGPS: - \nShooting date  - ");
    }
    // This entry is filled by hand instead of from a path. It gives an empty text, not the one
    // with dashes, although plain.png exists.
    TLX_File noLocale;
    noLocale.FileName = "plain.png";
    noLocale.path = temp.path().string();
    EXPECT_EQ(noLocale.getExifStr(), "");
}

TEST_F(ExifTest, ACorruptExifBlockGivesNoCameraDataAndNoConsoleNoise) {
    WritePictureWithExif(temp / "good.jpg", Berlin());
    const std::string good = testing_support::ReadFile(temp / "good.jpg");
    // The length 6 is needed because the marker ends in two zero bytes, at which a plain C string
    // would stop.
    const size_t tiff = good.find(std::string("Exif\0\0", 6));
    ASSERT_NE(tiff, std::string::npos);
    const size_t header = tiff + 6;  // "II*\0" or "MM\0*", then the first directory's offset
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badOrder = good, badOffset = good;
    badOrder.replace(header, 2, "XY");
    // The four bytes replace four, so nothing behind them shifts. Read in either byte order they
    // give an offset far behind the end of the file: 0x7FFFFFF0 or 0xF0FFFF7F.
    badOffset.replace(header + 4, 4, "\xF0\xFF\xFF\x7F");
    // The cut keeps the eight-byte TIFF header and twelve bytes more, so the block starts well and
    // then ends too soon.
    const Case cases[] = {{"byte order", badOrder},
                          {"directory offset", badOffset},
                          {"cut inside the block", good.substr(0, header + 20)}};
    // The browser's string table is loaded (and its loading logged) first.
    ASSERT_NE(tlx::TLX_LocaleHelper::getFileBrowseLocale(), nullptr);
    for (const auto& c : cases) {
        const fs::path file = temp / (std::string(c.what) + ".jpg");
        WriteFile(file, c.bytes);
        // The capture encloses just the constructor, since that is where the file is read.
        testing::internal::CaptureStderr();
        TLX_File entry(file.string());
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(entry.isExifLoad()) << c.what;
        EXPECT_EQ(entry.getImageOrientation(), 0) << c.what;
        EXPECT_EQ(entry.getGPSInfo(), " - ") << c.what;
        EXPECT_EQ(entry.getShotDate(), " - ") << c.what;
        EXPECT_EQ(console, "") << c.what << ": the reader's warnings are muted";
    }
}

TEST_F(ExifTest, APngWithExifIsReadAndAFailedReadIsRetried) {
    TLX_File entry((temp / "later.png").string());
    EXPECT_FALSE(entry.isExifLoad());
    entry.loadInfo();
    // The flag stays false after a failed read, which lets the second loadInfo() on the same entry
    // try again.
    EXPECT_FALSE(entry.isLoadInfo);
    WritePictureWithExif(temp / "later.png", Berlin());
    entry.loadInfo();
    EXPECT_TRUE(entry.isLoadInfo);
    EXPECT_EQ(entry.getGPSInfo(), "52.520000 13.410000");
}

// The value is degrees + minutes / 60 + seconds / 3600, so 52 + 31/60 + 12/3600 gives 52.52. In
// the last case each part equals 1, and 1 + 1/60 + 1/3600 is 1.016944 after rounding. A common
// denominator made by multiplying those three would need about 96 bits.
TEST(ExifArithmetic, DegreesAreExactAndRoundHalfAwayFromZero) {
    struct Case {
        TLX_GeoCoordinate coordinate;
        std::string text;
    } cases[] = {
        {Coordinate({52, 1}, {31, 1}, {12, 1}, "N"), "52.520000"},
        {Coordinate({13, 1}, {24, 1}, {36, 1}, "W"), "-13.410000"},
        // Fractions in every part: 10.5 + 0.25 + 0.0025 (9 s).
        {Coordinate({21, 2}, {15, 1}, {90, 10}, "N"), "10.752500"},
        // 1/3600 degree = 0.000277777...: rounds down; 2 s = 0.000555... rounds up.
        {Coordinate({0, 1}, {0, 1}, {1, 1}, "N"), "0.000278"},
        {Coordinate({0, 1}, {0, 1}, {2, 1}, "S"), "-0.000556"},
        // Exactly half a millionth: 0.0018 s = 0.0000005 degrees, away from zero.
        {Coordinate({0, 1}, {0, 1}, {18, 10000}, "S"), "-0.000001"},
        // Rounding that carries into the whole degrees.
        {Coordinate({89, 1}, {59, 1}, {599999, 10000}, "N"), "90.000000"},
        // Tiny negative values print without a sign.
        {Coordinate({0, 1}, {0, 1}, {1, 10000}, "W"), "0.000000"},
        // The largest rationals do not overflow.
        {Coordinate({4294967295u, 4294967295u}, {4294967295u, 4294967295u},
                    {4294967295u, 4294967295u}, "E"),
         "1.016944"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.coordinate.decimalDegrees(), c.text);
    // The separator is an optional argument. Without it, as in the loop above, the text has a
    // point.
    EXPECT_EQ(cases[0].coordinate.decimalDegrees(","), "52,520000");
}

TEST(ExifUserLocale, DecimalSeparatorAndDateFollowTheUserLocale) {
    // This test is outside the fixture and sets the locale itself. A system without the German
    // locale skips it instead of failing.
    if (!platform::SetUserLocale("de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
    TempDir temp;
    WritePictureWithExif(temp / "p.jpg", Berlin());
    TLX_File entry((temp / "p.jpg").string());
    // The comma replaces the decimal point only; a blank still parts the two numbers.
    EXPECT_EQ(entry.getGPSInfo(), "52,520000 13,410000");
    EXPECT_EQ(entry.getShotDate(), "05.03.2024 07:08:09");
    // Reached even after a mismatch above, since EXPECT does not leave the test, so the German
    // setting does not leak into later tests.
    platform::SetUserLocale("");
}
