// Tests of the cat-face training rules: the nine-point reader, the split, the
// face box rule, the 9 -> 68 point map and the counting of detector hits.
// The annotation files in tests/data/cats are three of the photo set's; the
// pictures are made here.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "cat_data.h"

namespace fs = std::filesystem;
using namespace cattools;

namespace {

// The data root is a macro that the build has to define; the tests read these files and never
// write beside them.
fs::path CatData(const std::string& name) {
    return fs::path(UMBRASCAN_TEST_DATA) / "cats" / name;
}

// Owns one folder on disk for the length of a test. The destructor also runs when an ASSERT leaves
// the test early, so paths taken from it are valid only while the object lives.
class ScratchDir {
  public:
    ScratchDir() {
        std::random_device rd;
        // The random suffix keeps test programs running at the same time out of each other's
        // folders.
        path_ = fs::temp_directory_path() / ("umbrascan-cat-test-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The picture has one flat colour because its callers need only a file that exists. A failed
// ASSERT returns from this helper, not from the calling test, and it is the reason the helper
// returns void.
void WritePicture(const fs::path& path, int width, int height) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(
        cv::imwrite(path.string(), cv::Mat(height, width, CV_8UC3, cv::Scalar(90, 120, 150))));
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the caller reads it.
    std::ofstream(path) << text;
}

// A face in the eye frame (units of eye distance, origin between the eyes,
// y down the face), turned by `roll` radians, scaled and placed at (cx, cy).
NinePoints MakeFace(double cx, double cy, double eyes, double roll) {
    // Rows follow the annotation order: eyes, mouth, left ear outer, tip, inner, then right ear
    // inner, tip, outer. The two ears differ slightly, so a mixed-up left and right changes the
    // coordinates instead of cancelling out.
    static const double kFrame[kNinePoints][2] = {{-0.5, 0},      {0.5, 0},       {0, 0.76},
                                                  {-1.14, -0.43}, {-1.27, -1.55}, {-0.48, -0.9},
                                                  {0.45, -0.9},   {1.25, -1.54},  {1.12, -0.42}};
    NinePoints p{};
    for (int i = 0; i < kNinePoints; ++i) {
        // Offsets from the eyes' midpoint in pixels, before turning. With 60 between the eyes and
        // no roll, the right eye lands at (cx + 30, cy) and the mouth at (cx, cy + 45.6).
        const double a = kFrame[i][0] * eyes, b = kFrame[i][1] * eyes;
        p[static_cast<size_t>(i)] = Point(cx + a * std::cos(roll) - b * std::sin(roll),
                                          cy + a * std::sin(roll) + b * std::cos(roll));
    }
    return p;
}

// The tolerance holds for each axis separately. Failures are reported at these lines, so the
// caller's text has to say which face or point was compared.
void ExpectNear(const Point& a, const Point& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x(), b.x(), tolerance) << what;
    EXPECT_NEAR(a.y(), b.y(), tolerance) << what;
}

}  // namespace

TEST(CatAnnotation, ReadsTheNinePointsOfAFile) {
    const NinePoints p = ReadCatFile(CatData("00000001_000.jpg.cat"));
    // Whole numbers are exact in a double, so the points are compared without a tolerance.
    const double expected[kNinePoints][2] = {{175, 160}, {239, 162}, {199, 199},
                                             {149, 121}, {137, 78},  {166, 93},
                                             {281, 101}, {312, 96},  {296, 133}};
    for (int i = 0; i < kNinePoints; ++i) {
        EXPECT_EQ(p[static_cast<size_t>(i)], Point(expected[i][0], expected[i][1]))
            << "point " << i;
    }
}

TEST(CatAnnotation, RejectsMalformedText) {
    // In turn: no count, a count other than 9 with matching coordinates, too few coordinates, a
    // trailing word, a trailing number. The last two need the parser to look past the ninth point.
    for (const char* text : {"", "8 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "9 1 2 3",
                             "9 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 x",
                             "9 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"}) {
        EXPECT_THROW(ParseCatAnnotation(text), std::runtime_error) << "'" << text << "'";
    }
    // Tabs, fractions and trailing white space are accepted, since stream extraction skips any
    // white space between numbers.
    EXPECT_NO_THROW(ParseCatAnnotation("9\t1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18.5 \n"));
}

TEST(CatAnnotation, KeepsAndCountsPointsOutsideThePicture) {
    // (file, the photo's size, points outside it)
    const struct {
        // One file appears with two sizes, which shows that the count depends on the size passed
        // in and not on the annotation alone. A point is inside from 0 up to and including width -
        // 1 and height - 1.
        const char* file;
        int width, height, outside;
    } cases[] = {{"00000001_000.jpg.cat", 375, 500, 0},
                 {"00000001_005.jpg.cat", 500, 375, 1},
                 {"00000004_023.jpg.cat", 500, 448, 2},
                 {"00000004_023.jpg.cat", 300, 300, 6}};
    for (const auto& c : cases) {
        const NinePoints p = ReadCatFile(CatData(c.file));
        EXPECT_EQ(CountOutside(p, c.width, c.height), c.outside)
            << c.file << " in " << c.width << "x" << c.height;
    }
    // Coordinates are kept as written, not clipped to the picture. In the 500x448 case this tip is
    // outside through its y alone, as 480 is still below 499.
    EXPECT_EQ(ReadCatFile(CatData("00000004_023.jpg.cat"))[kRightEarTip], Point(480, -32));
}

TEST(CatAnnotation, ListsAnnotatedPhotosByNameAndRejectsDuplicateNames) {
    ScratchDir dir;
    const std::string text =
        "9 175 160 239 162 199 199 149 121 137 78 166 93 281 101 312 96 296 133 ";
    // The photo that sorts last is written first and in a subfolder, so the listing has to search
    // folders and sort by file name instead of relying on the order in which the disk returns
    // entries.
    WritePicture(dir.path() / "b" / "zeta.jpg", 64, 48);
    WriteText(dir.path() / "b" / "zeta.jpg.cat", text);
    WritePicture(dir.path() / "alpha.jpg", 64, 48);
    WriteText(dir.path() / "alpha.jpg.cat", text);
    // A photo without a .cat file beside it is skipped silently, which is why two samples are
    // expected from three pictures.
    WritePicture(dir.path() / "unannotated.jpg", 64, 48);
    const std::vector<Sample> samples = ListDataset(dir.path());
    // This has to be an ASSERT: the lines below index the list and would read past its end if it
    // were shorter.
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].name, "alpha.jpg");
    EXPECT_EQ(samples[1].name, "zeta.jpg");
    EXPECT_EQ(samples[1].image, dir.path() / "b" / "zeta.jpg");
    EXPECT_EQ(samples[1].points[kMouth], Point(199, 199));

    // The same file name in another folder must be refused, because the name alone decides a
    // photo's part and serves as its key.
    WritePicture(dir.path() / "c" / "alpha.jpg", 64, 48);
    WriteText(dir.path() / "c" / "alpha.jpg.cat", text);
    EXPECT_THROW(ListDataset(dir.path()), std::runtime_error);
}

TEST(CatSplit, IsAFixedFunctionOfTheNameWithDisjointPartsOfTheIntendedSizes) {
    // FNV-1a 64-bit reference values.
    EXPECT_EQ(NameHash(""), 0xcbf29ce484222325ULL);
    // Each byte is xored in before the multiplication. The opposite order is plain FNV-1, gives
    // other values and would move photos between the parts.
    EXPECT_EQ(NameHash("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(NameHash("foobar"), 0x85944171f73967e8ULL);

    std::vector<Sample> all;
    for (int i = 0; i < 3000; ++i) {
        char name[32];
        // Every i gives a different name: 20 becomes 00000001_003.jpg, from 20 / 17 = 1 and 20 %
        // 17 = 3.
        std::snprintf(name, sizeof name, "%08d_%03d.jpg", i / 17, i % 17);
        all.push_back(Sample{fs::path(name), name, {}});
    }
    const auto train = SamplesIn(all, {Part::Train});
    const auto validation = SamplesIn(all, {Part::Validation});
    const auto test = SamplesIn(all, {Part::Test});
    // Equal totals alone would miss a photo that is in two parts while another is in none;
    // together with the check for repeated names below they show that each photo is in exactly
    // one.
    EXPECT_EQ(train.size() + validation.size() + test.size(), all.size());
    std::set<std::string> seen;
    for (const auto* part : {&train, &validation, &test}) {
        for (const Sample& s : *part)
            EXPECT_TRUE(seen.insert(s.name).second) << s.name << " is in two parts";
    }
    // Two of ten hash buckets go to the test part and one to validation. For 3000 names the
    // tolerance allows 510 to 690 test photos; the names are fixed, so the result is the same on
    // each run.
    EXPECT_NEAR(static_cast<double>(test.size()) / all.size(), 0.20, 0.03);
    EXPECT_NEAR(static_cast<double>(validation.size()) / all.size(), 0.10, 0.03);
    // The part depends on the name only, not on which other photos are there.
    std::vector<Sample> reversed(all.rbegin(), all.rend());
    // Leaves the last 500 names of the full list, in reverse order.
    reversed.resize(500);
    for (const Sample& s : SamplesIn(reversed, {Part::Test})) EXPECT_EQ(PartOf(s.name), Part::Test);
    // The loop above finds no wrong photo among the chosen ones; the equal count shows that none
    // was left out.
    EXPECT_EQ(
        SamplesIn(reversed, {Part::Test}).size(),
        static_cast<size_t>(std::count_if(reversed.begin(), reversed.end(), [](const Sample& s) {
            return PartOf(s.name) == Part::Test;
        })));
}

TEST(CatFaceBox, IsASquareAroundEyesMouthAndEarBasesWithTheMargin) {
    const NinePoints p = ReadCatFile(CatData("00000001_000.jpg.cat"));
    // Eyes, mouth and ear bases span x 149..296 and y 93..199: 147 x 106,
    // centred at (222.5, 146); the square is 1.2 * 147 = 176.4 wide.
    const Box box = FaceBox(p);
    // The tolerance covers rounding only, as 1.2 has no exact binary form.
    EXPECT_NEAR(box.w, 176.4, 1e-9);
    EXPECT_NEAR(box.h, 176.4, 1e-9);
    EXPECT_NEAR(box.x, 222.5 - 88.2, 1e-9);
    EXPECT_NEAR(box.y, 146 - 88.2, 1e-9);
    const dlib::rectangle pixels = FaceBoxPixels(p);
    // A dlib rectangle includes its right and bottom pixels, hence the - 1. Side 176.4 rounds to
    // 176, left 134.3 to 134 and top 57.8 to 58, so the right edge is 309 and the bottom 233.
    EXPECT_EQ(pixels, dlib::rectangle(134, 58, 134 + 176 - 1, 58 + 176 - 1));

    // Square for every pose, holding the seven points, and mirrored with the face.
    for (double roll : {-0.6, -0.2, 0.0, 0.3, 0.7}) {
        const NinePoints face = MakeFace(300, 200, 60, roll);
        const Box b = FaceBox(face);
        EXPECT_DOUBLE_EQ(b.w, b.h);
        // The ear tips are left out because the box ignores them; they may lie outside it.
        for (int i : {kLeftEye, kRightEye, kMouth, kLeftEarOuter, kLeftEarInner, kRightEarInner,
                      kRightEarOuter}) {
            const Point& q = face[static_cast<size_t>(i)];
            // The comparison can be strict because the margin leaves a tenth of the larger span
            // free on each side, 14.7 pixels for the face above.
            EXPECT_TRUE(q.x() > b.x && q.x() < b.x + b.w && q.y() > b.y && q.y() < b.y + b.h)
                << roll << " " << i;
        }
        // Mirroring sends x to 639 - x, so the old right edge becomes the new left edge.
        const Box m = FaceBox(MirrorNine(face, 640));
        EXPECT_NEAR(m.x, 639 - (b.x + b.w), 1e-9);
        EXPECT_NEAR(m.y, b.y, 1e-9);
        EXPECT_NEAR(m.w, b.w, 1e-9);
    }
}

TEST(CatShapeMap, GivesBackTheNinePointsAndIsMirrorSymmetric) {
    std::vector<NinePoints> faces = {ReadCatFile(CatData("00000001_000.jpg.cat")),
                                     ReadCatFile(CatData("00000004_023.jpg.cat"))};
    for (double roll : {-0.5, 0.0, 0.4}) faces.push_back(MakeFace(200, 150, 50, roll));
    const auto& mirrorIndex = MirrorIndex68();
    for (int i = 0; i < kShapePoints; ++i) {
        // Applying the table twice must lead back to the start; otherwise two points would share a
        // partner or a pair would not agree.
        EXPECT_EQ(mirrorIndex[static_cast<size_t>(mirrorIndex[static_cast<size_t>(i)])], i);
    }
    // Samples from each index range of the table. Points on the middle line, such as 27, 33, 51
    // and 57, are their own partners.
    for (auto [a, b] : {std::pair{0, 16},
                        {17, 26},
                        {21, 22},
                        {27, 27},
                        {31, 35},
                        {33, 33},
                        {36, 45},
                        {39, 42},
                        {40, 47},
                        {48, 54},
                        {51, 51},
                        {57, 57},
                        {60, 64},
                        {65, 67}}) {
        EXPECT_EQ(mirrorIndex[static_cast<size_t>(a)], b);
    }
    for (size_t f = 0; f < faces.size(); ++f) {
        const NinePoints& nine = faces[f];
        const Shape68 shape = MapTo68(nine);
        // The way back is exact up to rounding: an eye is the mean of its ring, and an ear tip is
        // solved from the brow's middle point, which lies halfway between the tip and the midpoint
        // of the ear bases.
        const NinePoints back = NineFrom68(shape);
        for (size_t i = 0; i < kNinePoints; ++i)
            ExpectNear(back[i], nine[i], 1e-9, "face " + std::to_string(f));
        // Mapping the mirrored face must equal mirroring the mapped face. Positions need 499 - x
        // and the labels need the mirror table; leaving out either one fails here.
        const Shape68 mirrored = MapTo68(MirrorNine(nine, 500));
        for (size_t i = 0; i < kShapePoints; ++i) {
            const Point& m = mirrored[static_cast<size_t>(mirrorIndex[i])];
            ExpectNear(Point(499 - m.x(), m.y()), shape[i], 1e-9,
                       "face " + std::to_string(f) + " point " + std::to_string(i));
        }
    }
}

TEST(CatShapeMap, PlacesTheGroupsInTheFaceLayoutOrder) {
    // No roll, so down the face is plain +y and along the eyes is plain +x. The comparisons below
    // hold only for such an upright face.
    const Shape68 s = MapTo68(MakeFace(200, 150, 50, 0));
    const NinePoints nine = MakeFace(200, 150, 50, 0);
    // Jaw: from below the left outer ear base, down round the chin (8, the lowest
    // point, below the mouth) to below the right outer ear base.
    EXPECT_GT(s[0].y(), nine[kLeftEarOuter].y());
    // The jaw starts straight below the ear base, by 0.45 eye distances, 22.5 pixels here, so x
    // stays the same.
    EXPECT_NEAR(s[0].x(), nine[kLeftEarOuter].x(), 1e-9);
    for (size_t i = 0; i < 16; ++i) EXPECT_LT(s[i].x(), s[i + 1].x()) << i;
    for (size_t i = 0; i <= 16; ++i) EXPECT_LE(s[i].y(), s[8].y() + 1e-9) << i;
    EXPECT_GT(s[8].y(), nine[kMouth].y());
    // Brows above the eyes, nose bridge between the eyes and the mouth point.
    for (size_t i = 17; i <= 26; ++i) EXPECT_LT(s[i].y(), nine[kLeftEye].y()) << i;
    // The bridge goes from the eyes at y 150 in quarters towards the mouth at 188, so 28 is at
    // 159.5 and 30 at 178.5.
    EXPECT_LT(s[27].y(), s[28].y());
    EXPECT_LT(s[30].y(), nine[kMouth].y());
    // Eye rings: 36 and 42 are their rings' left corners, 39 and 45 the right ones.
    EXPECT_LT(s[36].x(), s[39].x());
    EXPECT_LT(s[42].x(), s[45].x());
    EXPECT_LT(s[39].x(), s[42].x());
    EXPECT_LT(s[37].y(), s[41].y());  // upper lid above the lower one
    // Mouth rings below the mouth point; 48 / 54 and 60 / 64 are the corners.
    for (size_t i = 48; i <= 67; ++i) EXPECT_GT(s[i].y(), nine[kMouth].y()) << i;
    EXPECT_LT(s[48].x(), s[54].x());
    // The rings' centre is at y 198 and the outer one reaches 5.5 up and down, so 51 is at 192.5,
    // still below the mouth point at 188, and 57 at 203.5.
    EXPECT_LT(s[51].y(), s[57].y());
    EXPECT_LT(s[60].x(), s[64].x());
}

TEST(CatDetectorScore, CountsEachFaceAndDetectionOnce) {
    const Box face{100, 100, 100, 100};
    EXPECT_DOUBLE_EQ(IoU(face, face), 1.0);
    // The boxes share 50 x 100 = 5000 of a union of 15000.
    EXPECT_DOUBLE_EQ(IoU(face, Box{150, 100, 100, 100}), 50.0 / 150.0);
    EXPECT_DOUBLE_EQ(IoU(face, Box{300, 300, 10, 10}), 0.0);
    EXPECT_DOUBLE_EQ(IoU(face, Box{100, 100, 50, 100}), 0.5);
    // Each list is scored against the single face above. In the fifth case the shifted box comes
    // first with an IoU of about 0.82 and takes the face, so the exact box after it finds none
    // free.
    const struct {
        std::vector<Box> detections;
        long hits;
    } cases[] = {
        {{}, 0},
        {{{100, 100, 100, 100}}, 1},
        {{{100, 100, 50, 100}}, 1},                        // IoU exactly 0.5 is a hit
        {{{150, 100, 100, 100}}, 0},                       // IoU 1/3
        {{{105, 95, 100, 100}, {100, 100, 100, 100}}, 1},  // a second box on the same face is false
        {{{400, 400, 80, 80}, {95, 105, 110, 110}}, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HitCount c = CountHits({face}, cases[i].detections);
        EXPECT_EQ(c.faces, 1) << i;
        // Misses and false detections are not stored; they follow from the totals less the hits.
        EXPECT_EQ(c.detections, static_cast<long>(cases[i].detections.size())) << i;
        EXPECT_EQ(c.hits, cases[i].hits) << i;
    }
    // Two faces, two detections, one each.
    const HitCount two =
        CountHits({face, Box{300, 100, 100, 100}}, {{305, 100, 100, 100}, {100, 102, 100, 100}});
    // The detections are listed in the opposite order to the faces, so matching by position would
    // give no hits.
    EXPECT_EQ(two.hits, 2);
}

TEST(CatPicture, LoadsAsGrey) {
    ScratchDir dir;
    // OpenCV takes rows before columns and stores blue first, so this is 40 wide, 30 high, with
    // blue 10 and red 60.
    cv::Mat colour(30, 40, CV_8UC3, cv::Scalar(10, 200, 60));
    // PNG is lossless, so the grey value below depends on the conversion alone.
    ASSERT_TRUE(cv::imwrite((dir.path() / "p.png").string(), colour));
    dlib::array2d<unsigned char> grey;
    LoadGrey(dir.path() / "p.png", grey);
    EXPECT_EQ(grey.nr(), 30);
    EXPECT_EQ(grey.nc(), 40);
    // BT.601 luma of (R 60, G 200, B 10): 0.299*60 + 0.587*200 + 0.114*10 = 136.5
    EXPECT_NEAR(grey[5][7], 136.5, 1.0);
    // imread returns an empty picture for a missing file instead of throwing; LoadGrey has to turn
    // that into an error.
    EXPECT_THROW(LoadGrey(dir.path() / "missing.png", grey), std::runtime_error);
}
