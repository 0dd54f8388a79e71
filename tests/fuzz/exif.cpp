// The camera data reader on a real JPEG whose APP1 block carries the input as
// its EXIF payload (after "Exif\0\0"): it reads or gives up, never crashes,
// and the coordinates it reads can be printed.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "tlx/FileBrowser/model/TLX_FileExif.h"

namespace {

// The committed picture without EXIF, after its start-of-image marker.
const std::string& PictureBody() {
    static const std::string body = [] {
        std::ifstream in(std::string(UMBRASCAN_FUZZ_DATA) + "/plain.jpg", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzz::Check(bytes.size() > 2, "the committed picture is there");
        return bytes.substr(2);
    }();
    return body;
}

void Print(const tlx::FileBrowser::TLX_GeoCoordinate& c) {
    if (c.degrees.denominator && c.minutes.denominator && c.seconds.denominator)
        (void)c.decimalDegrees();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    // One APP1 segment holds at most 65533 bytes after its length field.
    if (size > 65533 - 6)
        size = 65533 - 6;
    const size_t length = size + 6 + 2;
    std::string jpeg = "\xFF\xD8\xFF\xE1";
    jpeg += static_cast<char>(length >> 8);
    jpeg += static_cast<char>(length & 0xFF);
    jpeg += std::string("Exif\0\0", 6);
    jpeg.append(reinterpret_cast<const char*>(data), size);
    jpeg += PictureBody();
    const std::string path = (fuzz::Scratch() / "input.jpg").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << jpeg;
    }
    tlx::FileBrowser::TLX_FileExif exif(path);
    if (exif.isLat)
        Print(exif.lat);
    if (exif.isLon)
        Print(exif.lon);
    return 0;
}
