// A saved file's provenance: written into a PNG's XMP in memory or into a
// recording's sidecar, read back whole, the pixel hash telling an edited
// photo apart, and the one line the properties show.
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "support/TestSupport.h"

using namespace tlx::FileBrowser;
namespace fs = std::filesystem;

namespace {

// The values differ from face to face, so swapped or repeated faces show up: face 0 is {10, 20,
// 30, 40, 7} and face 1 is {11, 20, 30, 41, 8}. The pixel hash is left for the caller to set.
TLX_Provenance Sample(int faces) {
    TLX_Provenance p;
    p.version = "0.9.1";
    p.captured = "2026-12-24T23:59:58Z";
    p.camera = "/dev/video2";
    p.detector = "dlib";
    p.sensitivity = -0.4;
    p.colour = "pink";
    p.marksDrawn = true;
    for (int i = 0; i < faces; ++i) p.faces.push_back({10 + i, 20, 30, 40 + i, 7 + i});
    return p;
}

// EXPECT instead of ASSERT reports every differing field in one run.
void ExpectSame(const TLX_Provenance& a, const TLX_Provenance& b) {
    EXPECT_EQ(a.app, b.app);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.captured, b.captured);
    EXPECT_EQ(a.camera, b.camera);
    EXPECT_EQ(a.detector, b.detector);
    EXPECT_DOUBLE_EQ(a.sensitivity, b.sensitivity);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.marksDrawn, b.marksDrawn);
    EXPECT_EQ(a.faces, b.faces);
    EXPECT_EQ(a.pixelHash, b.pixelHash);
}

// No two pixels are equal, and width and height differ, so moved pixels or swapped sides are
// noticed. The largest values, 4 * 40 = 160 and 5 * 30 = 150, fit into a byte.
cv::Mat Picture() {
    cv::Mat picture(6, 5, CV_8UC4);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec4b>(y, x) = cv::Vec4b(x * 40, y * 30, 200, 255);
    return picture;
}

void Save(const fs::path& path, const std::vector<unsigned char>& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> PngWithProvenance(const cv::Mat& picture, TLX_Provenance p) {
    std::vector<unsigned char> png;
    EXPECT_TRUE(cv::imencode(".png", picture, png));
    // The hash covers the decoded pixels, not the PNG's bytes, so adding the provenance afterwards
    // does not make it stale. It has to be set before the record is written into the PNG.
    p.pixelHash = PixelHash(picture);
    std::string error;
    EXPECT_TRUE(AddProvenanceToPng(png, p, error)) << error;
    return png;
}

TEST(Provenance, APhotoCarriesItInItsXmpChunkAndKeepsItsPixels) {
    testing_support::TempDir temp;
    const cv::Mat picture = Picture();
    const auto png = PngWithProvenance(picture, Sample(2));
    const std::string bytes(png.begin(), png.end());
    // In a PNG the chunk type is followed directly by the keyword, so finding both as one string
    // shows that the keyword belongs to this kind of chunk.
    EXPECT_NE(bytes.find(std::string("iTXtXML:com.adobe.xmp")), std::string::npos);
    EXPECT_NE(bytes.find("http://ns.umbrascan.app/1.0/"), std::string::npos);
    Save(temp / "photo.png", png);
    // The unchanged mode keeps the alpha channel. The default would give three channels, which
    // cannot be compared with the four-channel original.
    const cv::Mat decoded = cv::imread((temp / "photo.png").string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(decoded.empty());
    // This norm is the largest difference in any channel, so 0 means that all pixels are
    // identical.
    EXPECT_EQ(cv::norm(decoded, picture, cv::NORM_INF), 0);

    auto expected = Sample(2);
    // PngWithProvenance() set the hash on its own copy of the sample, so the expected record needs
    // it as well.
    expected.pixelHash = PixelHash(picture);
    const auto report = CheckProvenance((temp / "photo.png").string());
    ASSERT_TRUE(report);
    ExpectSame(report->provenance, expected);
    EXPECT_FALSE(report->modified);
    // Index 1 is the second face, whose id is 7 + 1 = 8.
    EXPECT_EQ(ProvenanceJson(report)["faces"][1]["trackerId"], 8);
}

TEST(Provenance, APixelChangedAfterSavingIsTold) {
    testing_support::TempDir temp;
    cv::Mat edited = Picture();
    // The editor keeps the metadata but one pixel differs.
    auto carried = Sample(1);
    carried.pixelHash = PixelHash(Picture());
    // Flips the lowest bit of one channel, from 2 * 40 = 80 to 81: the smallest change a pixel can
    // have.
    edited.at<cv::Vec4b>(3, 2)[0] ^= 1;
    std::vector<unsigned char> png;
    ASSERT_TRUE(cv::imencode(".png", edited, png));
    std::string error;
    ASSERT_TRUE(AddProvenanceToPng(png, carried, error)) << error;
    Save(temp / "edited.png", png);
    const auto report = CheckProvenance((temp / "edited.png").string());
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->modified);
    // The sensitivity is printed with two decimals, and a single face takes the singular.
    EXPECT_EQ(ProvenanceText(report, nullptr),
              "\nMade by Umbrascan 0.9.1, dlib detector at -0.40, 1 face, modified after capture");
    EXPECT_EQ(ProvenanceJson(report)["modified"], true);
}

TEST(Provenance, ARecordingCarriesItInItsSidecar) {
    testing_support::TempDir temp;
    const std::string video = (temp / "clip.avi").string();
    testing_support::WriteFile(video, "RIFF....AVI ");
    std::string error;
    ASSERT_TRUE(WriteProvenanceSidecar(video, Sample(3), error)) << error;
    // The suffix is added to the whole file name and does not replace the extension.
    EXPECT_TRUE(fs::is_regular_file(temp / "clip.avi.xmp"));
    const auto report = CheckProvenance(video);
    ASSERT_TRUE(report);
    ExpectSame(report->provenance, Sample(3));
    // The sample sets no pixel hash, and a recording without one is not reported as modified.
    EXPECT_FALSE(report->modified);
    EXPECT_EQ(ProvenanceText(report, nullptr),
              "\nMade by Umbrascan 0.9.1, dlib detector at -0.40, 3 faces");
}

TEST(Provenance, AFileWithoutItHasNone) {
    testing_support::TempDir temp;
    std::vector<unsigned char> png;
    ASSERT_TRUE(cv::imencode(".png", Picture(), png));
    Save(temp / "plain.png", png);
    testing_support::WriteFile(temp / "notes.txt", "no picture");
    // A valid PNG without the record, a file of another kind and a missing file all end alike: no
    // report, an empty text and a null JSON value, with no exception.
    for (const char* name : {"plain.png", "notes.txt", "missing.png"}) {
        const auto report = CheckProvenance((temp / name).string());
        EXPECT_FALSE(report) << name;
        EXPECT_EQ(ProvenanceText(report, nullptr), "") << name;
        EXPECT_TRUE(ProvenanceJson(report).is_null()) << name;
    }
    std::string error;
    std::vector<unsigned char> notPng = {'n', 'o'};
    EXPECT_FALSE(AddProvenanceToPng(notPng, Sample(0), error));
    EXPECT_FALSE(error.empty());
    // A refused buffer keeps its two bytes, so the caller still has what it passed in.
    EXPECT_EQ(notPng.size(), 2u);
}

}  // namespace
