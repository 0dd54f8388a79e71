/*
 * Draws a picture with OpenCV, saves it, then reopens the file with exiv2 and adds the tags that
 * are set. The order matters, because saving the picture writes the file afresh. A failed save
 * throws std::runtime_error, and errors from exiv2 pass through as its own exceptions.
 */
#include "tlx/FileBrowser/model/ExifFixture.h"

#include <stdexcept>

#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace testing_support {

ExifTags SampleCameraTags() {
    ExifTags tags;
    tags.orientation = 6;
    tags.dateTimeOriginal = "2024:03:05 07:08:09";
    // In decimal degrees this is 52 + 31/60 + 12/3600 = 52.52, and the longitude below is 13.41.
    tags.latitude = "52/1 31/1 12/1";
    tags.latitudeRef = "N";
    tags.longitude = "13/1 24/1 36/1";
    tags.longitudeRef = "E";
    return tags;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void WritePictureWithExif(const std::filesystem::path& path, const ExifTags& tags, int width,
                          int height) {
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        // Blue follows x and green follows y. The cast wraps at 256, so the gradient repeats every
        // 64 pixels; the default size stays just within that, with 63 * 4 = 252.
        for (int x = 0; x < width; ++x)
            picture.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(x * 4), static_cast<uchar>(y * 4), 128);
    }
    if (!cv::imwrite(path.string(), picture))
        throw std::runtime_error("cannot write " + path.string());
    // With no tag set, the file stays exactly as OpenCV wrote it.
    if (!tags.orientation && !tags.dateTimeOriginal && !tags.latitude && !tags.longitude &&
        !tags.latitudeRef && !tags.longitudeRef)
        return;
    auto image = Exiv2::ImageFactory::open(path.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    if (tags.orientation)
        exif["Exif.Image.Orientation"] = *tags.orientation;
    if (tags.dateTimeOriginal)
        exif["Exif.Photo.DateTimeOriginal"] = *tags.dateTimeOriginal;
    // The explicit type makes exiv2 store unsigned rationals. add() copies the value, so the local
    // one may go.
    auto rationals = [&](const char* key, const std::string& text) {
        Exiv2::URationalValue value;
        value.read(text);
        exif.add(Exiv2::ExifKey(key), &value);
    };
    if (tags.latitude)
        rationals("Exif.GPSInfo.GPSLatitude", *tags.latitude);
    if (tags.latitudeRef)
        exif["Exif.GPSInfo.GPSLatitudeRef"] = *tags.latitudeRef;
    if (tags.longitude)
        rationals("Exif.GPSInfo.GPSLongitude", *tags.longitude);
    if (tags.longitudeRef)
        exif["Exif.GPSInfo.GPSLongitudeRef"] = *tags.longitudeRef;
    // The tags exist only in memory until this call writes them to the file.
    image->writeMetadata();
}
#pragma GCC diagnostic pop

}  // namespace testing_support
