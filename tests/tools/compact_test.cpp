// The shape predictor reader and writer of tools/compact: what it writes must
// be read by stock dlib and predict what its reference evaluation predicts.
#include "predictor_file.h"

#include <dlib/array2d.h>
#include <dlib/opencv/cv_image.h>
#include <dlib/rand.h>
#include <dlib/serialize.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using compact::PredictorData;
using compact::Schedule;

// A small random predictor with 68 points built by dlib itself: 3 levels of 6
// depth-2 trees reading 20 feature pixels each.
dlib::shape_predictor SmallPredictor() {
    // The fixed seed gives the same predictor on each call, so tests can build it separately and
    // still compare results.
    dlib::rand rnd(7);
    // 68 points with an x and a y each; coordinates are fractions of the face box, and 0.2 to 0.8
    // keeps the starting shape well inside it.
    dlib::matrix<float, 0, 1> initial(136);
    for (long i = 0; i < initial.size(); ++i)
        initial(i) = 0.2f + 0.6f * static_cast<float>(rnd.get_random_double());
    std::vector<std::vector<dlib::impl::regression_tree>> forests(3);
    std::vector<std::vector<dlib::vector<float, 2>>> pixels(3);
    for (size_t level = 0; level < forests.size(); ++level) {
        for (int p = 0; p < 20; ++p) {
            pixels[level].emplace_back(static_cast<float>(rnd.get_random_double()),
                                       static_cast<float>(rnd.get_random_double()));
        }
        for (int t = 0; t < 6; ++t) {
            dlib::impl::regression_tree tree;
            // A full tree of depth 2 has three splits and four leaves. Both pixel indices of a
            // split must stay below the level's 20 feature pixels, and the threshold is compared
            // with a difference of two grey values.
            for (int s = 0; s < 3; ++s) {
                tree.splits.push_back({rnd.get_random_32bit_number() % 20,
                                       rnd.get_random_32bit_number() % 20,
                                       static_cast<float>(rnd.get_random_double() * 60 - 30)});
            }
            for (int leaf = 0; leaf < 4; ++leaf) {
                // Each leaf moves a coordinate by at most 0.02 of the box, so all 18 trees
                // together move it by at most 0.36.
                dlib::matrix<float, 0, 1> step(136);
                for (long i = 0; i < step.size(); ++i) {
                    step(i) = static_cast<float>(rnd.get_random_double() * 0.04 - 0.02);
                }
                tree.leaf_values.push_back(step);
            }
            forests[level].push_back(tree);
        }
    }
    // This constructor works out the anchor points and offsets from the pixel positions, so the
    // files under test hold dlib's own encoding.
    return dlib::shape_predictor(initial, forests, pixels);
}

std::string Serialised(const dlib::shape_predictor& predictor) {
    std::ostringstream out;
    dlib::serialize(predictor, out);
    return out.str();
}

std::string Written(const PredictorData& data) {
    std::ostringstream out;
    compact::Write(out, data);
    return out.str();
}

PredictorData ReadString(const std::string& bytes) {
    std::istringstream in(bytes);
    return compact::Read(in);
}

// Reads with dlib's own code and not with compact::Read, so an error that the writer and reader
// here had in common would still show.
dlib::shape_predictor StockLoad(const std::string& bytes) {
    std::istringstream in(bytes);
    dlib::shape_predictor predictor;
    dlib::deserialize(predictor, in);
    return predictor;
}

// Noise makes neighbouring pixels differ strongly in both directions, so the splits take both
// branches. The seed is fixed, which keeps the predictions repeatable.
dlib::array2d<unsigned char> NoiseImage() {
    dlib::rand rnd(3);
    dlib::array2d<unsigned char> img(120, 160);
    for (long r = 0; r < img.nr(); ++r) {
        for (long c = 0; c < img.nc(); ++c)
            img[r][c] = static_cast<unsigned char>(rnd.get_random_8bit_number());
    }
    return img;
}

// Copies the points into a vector so that whole shapes can be compared with ==.
std::vector<dlib::point> Parts(const dlib::full_object_detection& d) {
    std::vector<dlib::point> parts;
    for (unsigned long k = 0; k < d.num_parts(); ++k) parts.push_back(d.part(k));
    return parts;
}

TEST(CompactPredictorFile, ReadsWhatDlibWritesAndWritesTheSameBytes) {
    const std::string bytes = Serialised(SmallPredictor());
    const PredictorData data = ReadString(bytes);
    EXPECT_EQ(data.NumParts(), 68u);
    EXPECT_EQ(data.TreesPerLevel(), (std::vector<size_t>{6, 6, 6}));
    // One anchor is stored for each feature pixel of the level.
    EXPECT_EQ(data.anchor_idx[1].size(), 20u);
    EXPECT_EQ(compact::SerialisedSize(data), bytes.size());
    // Byte equality also covers the fields that are not checked one by one above.
    EXPECT_EQ(Written(data), bytes);
}

TEST(CompactPredictorFile, CompactedModelLoadsInDlibAndPredictsAsTheReference) {
    const dlib::shape_predictor full = SmallPredictor();
    const PredictorData data = ReadString(Serialised(full));
    const Schedule schedule = {4, 0, 2};  // the middle level dropped
    // Not const, because unused feature pixels are removed from it in place on the next line. The
    // full data stays untouched and serves as the reference.
    PredictorData small = compact::Compact(data, schedule);
    EXPECT_GT(compact::DropUnusedFeatures(small), 0u);  // 6 trees cannot read all 40 pixels
    // Removing pixels renumbers those that stay, so the split indices have to be checked against
    // the shorter lists. An empty text means no problem was found.
    EXPECT_EQ(compact::Validate(small), "");
    const dlib::shape_predictor stock = StockLoad(Written(small));
    EXPECT_EQ(stock.num_parts(), 68u);
    EXPECT_EQ(stock.num_features(), 6u * 4u);  // leaves of the kept trees

    const dlib::array2d<unsigned char> img = NoiseImage();
    size_t changed = 0;
    // An 80 x 80 box, one that is not square, and one that starts at -10, so feature pixels
    // outside the image are covered as well.
    for (const dlib::rectangle& box :
         {dlib::rectangle(20, 10, 99, 89), dlib::rectangle(50, 30, 149, 119),
          dlib::rectangle(-10, -10, 60, 60)}) {
        // The reference runs the full data under the schedule, so it uses neither the compacted
        // trees nor the renumbered pixels that it is compared with.
        const auto reference =
            compact::ToDlibPoints(compact::PredictShape(data, schedule, img, box), box);
        EXPECT_EQ(Parts(stock(img, box)), reference) << box;
        // The reference with every tree is stock dlib's full model.
        const auto fullReference = compact::ToDlibPoints(
            compact::PredictShape(data, compact::FullSchedule(data), img, box), box);
        EXPECT_EQ(Parts(full(img, box)), fullReference) << box;
        if (reference != fullReference)
            ++changed;
    }
    // Without this the comparisons would also pass if the schedule had no effect at all.
    EXPECT_GT(changed, 0u) << "dropping trees should move some points";
}

TEST(CompactPredictorFile, RejectsWhatIsNotAConsistentPredictor) {
    const std::string bytes = Serialised(SmallPredictor());
    // Input that breaks off is reported as dlib's serialization_error; data that can be read but
    // contradicts itself gives a runtime_error further down.
    EXPECT_THROW(ReadString(bytes.substr(0, bytes.size() / 2)), dlib::serialization_error);

    // The number at the front of the file is swapped for the next one. Its serialised length is
    // measured, not assumed, so the rest of the bytes stays aligned.
    std::ostringstream version, otherVersion;
    dlib::serialize(compact::kPredictorVersion, version);
    dlib::serialize(compact::kPredictorVersion + 1, otherVersion);
    EXPECT_THROW(ReadString(otherVersion.str() + bytes.substr(version.str().size())),
                 dlib::serialization_error);

    PredictorData data = ReadString(bytes);
    data.forests[2][5].splits[1].idx2 = 20;  // one past the level's feature pixels
    // The bad index is written out and has to be caught on reading. serialization_error does not
    // derive from runtime_error, so a mere read failure would not pass here.
    EXPECT_THROW(ReadString(Written(data)), std::runtime_error);
}

TEST(CompactPredictorFile, SchedulesAreCheckedAndParsed) {
    const PredictorData data = ReadString(Serialised(SmallPredictor()));
    EXPECT_EQ(compact::CheckSchedule(data, {6, 6, 6}), "");
    // In turn: more trees than the 6 a level has, more entries than the 3 levels, and a schedule
    // that keeps no tree.
    EXPECT_NE(compact::CheckSchedule(data, {7}), "");
    EXPECT_NE(compact::CheckSchedule(data, {1, 1, 1, 1}), "");
    EXPECT_NE(compact::CheckSchedule(data, {0, 0}), "");
    // Compact applies the same check itself and throws, so a caller that skips CheckSchedule still
    // gets no bad model.
    EXPECT_THROW(compact::Compact(data, {7}), std::invalid_argument);

    // Falls evenly from the first count to the last: (100 - 20) / 4 = 20 for each level.
    EXPECT_EQ(compact::TaperedSchedule(5, 100, 20), (Schedule{100, 80, 60, 40, 20}));
    EXPECT_EQ(compact::ParseSchedule("500,0,12"), (Schedule{500, 0, 12}));
    EXPECT_EQ(compact::FormatSchedule({500, 0, 12}), "500,0,12");
    // An empty entry is an error and is not read as 0, which is a valid count meaning a dropped
    // level.
    EXPECT_THROW(compact::ParseSchedule("5,,2"), std::invalid_argument);
    EXPECT_THROW(compact::ParseSchedule("5,-2"), std::invalid_argument);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro above when building with -fsanitize=address.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// libdlib-data's full 68-point predictor (95 MB), read once for the tests
// below. Sanitised builds take seconds per read and run the same code on the
// small predictor above, so they leave it out.
class DebianPredictor : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. Both early returns leave the pointers null,
    // which SetUp takes as the sign to skip.
    static void SetUpTestSuite() {
        if (kSanitized)
            return;
        std::error_code ec;
        // With the error_code a missing or unreadable path gives false instead of an exception.
        if (!std::filesystem::is_regular_file(COMPACT_TEST_PREDICTOR, ec))
            return;
        std::ifstream in(COMPACT_TEST_PREDICTOR, std::ios::binary);
        bytes_ = std::make_unique<std::string>(std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>());
        data_ = std::make_unique<PredictorData>(ReadString(*bytes_));
    }
    // Static members would otherwise keep the file and its parsed form in memory until the program
    // ends.
    static void TearDownTestSuite() {
        bytes_.reset();
        data_.reset();
    }
    // A skip in SetUp keeps the test body from running, so the bodies can use both pointers
    // without checking them. The sanitiser check comes first because data_ is null in that case
    // too and would give the wrong reason.
    void SetUp() override {
        if (kSanitized)
            GTEST_SKIP() << "the 95 MB predictor is read in unsanitised builds only";
        if (!data_)
            GTEST_SKIP() << COMPACT_TEST_PREDICTOR << " is not installed (libdlib-data)";
    }
    // Shared by the tests of the suite, which must only read them; a change would carry over into
    // the next test.
    static std::unique_ptr<std::string> bytes_;
    static std::unique_ptr<PredictorData> data_;
};
std::unique_ptr<std::string> DebianPredictor::bytes_;
std::unique_ptr<PredictorData> DebianPredictor::data_;

TEST_F(DebianPredictor, KeepingEveryTreeWritesTheFileByteForByte) {
    EXPECT_EQ(data_->NumParts(), 68u);
    EXPECT_EQ(data_->NumLevels(), 15u);
    // The expected side is the raw file, so reading, compacting and writing together may not lose
    // or reorder anything.
    EXPECT_EQ(Written(compact::Compact(*data_, compact::FullSchedule(*data_))), *bytes_);
}

TEST_F(DebianPredictor, FirstTreesPredictInDlibAsTheReferenceOnAFace) {
    const cv::Mat grey = cv::imread(COMPACT_TEST_FACE, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(grey.empty()) << COMPACT_TEST_FACE;
    // A view onto the pixels of grey without a copy, so grey has to outlive it.
    const dlib::cv_image<unsigned char> img(grey);
    // Fifteen levels to match the model, going from 8 trees down to 2.
    const Schedule schedule = compact::TaperedSchedule(15, 8, 2);
    PredictorData small = compact::Compact(*data_, schedule);
    compact::DropUnusedFeatures(small);
    const dlib::shape_predictor stock = StockLoad(Written(small));
    ASSERT_EQ(stock.num_parts(), 68u);
    // Where dlib's frontal face detector finds the astronaut's face, and the
    // same box shifted.
    for (const dlib::rectangle& box :
         {dlib::rectangle(179, 83, 266, 170), dlib::rectangle(183, 80, 270, 167)}) {
        EXPECT_EQ(Parts(stock(img, box)),
                  compact::ToDlibPoints(compact::PredictShape(*data_, schedule, img, box), box))
            << box;
    }
}

}  // namespace
