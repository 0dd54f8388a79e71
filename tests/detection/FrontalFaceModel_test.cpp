// The frontal face model's copy in the cache folder: made on first use, read
// as it is afterwards, and made again when it is damaged, cut short or of
// another dlib version.
#include "detection/FrontalFaceModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/services/sha256.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

std::string Serialised(const dlib::frontal_face_detector& model) {
    std::ostringstream out;
    dlib::serialize(model, out);
    return out.str();
}

// dlib's own model, decoded once for the tests.
const dlib::frontal_face_detector& DlibsModel() {
    static const dlib::frontal_face_detector model = dlib::get_frontal_face_detector();
    return model;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(FrontalFaceModel, TheCopyIsMadeOnceThenReadAsItIs) {
    TempDir temp;
    const fs::path copy = temp.path() / "models" / "frontal.dat";
    const std::string dlibs = Serialised(DlibsModel());
    {
        LogCapture log;
        EXPECT_EQ(Serialised(ReadOrMakeFrontalFaceModel(copy)), dlibs);
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
    }
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy.string() + ".part"));

    // A sound copy is what is read: one holding a model of its own (the first
    // filter only, its digest made right) comes back as that model.
    dlib::frontal_face_detector one(DlibsModel().get_scanner(), DlibsModel().get_overlap_tester(),
                                    DlibsModel().get_w(0));
    const std::string file = ReadAll(copy);
    const size_t header = file.find('\n');
    const std::string payload = Serialised(one);
    platform::Sha256 sha;
    sha.Update(payload);
    WriteAll(copy, file.substr(0, header + 1) + sha.HexDigest() + "\n" + payload);
    LogCapture log;
    EXPECT_EQ(ReadOrMakeFrontalFaceModel(copy).num_detectors(), 1u);
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST(FrontalFaceModel, AnUnsoundCopyIsMadeAgainWithOneWarning) {
    const std::string dlibs = Serialised(DlibsModel());
    struct Case {
        const char* what;
        std::string (*spoil)(const std::string&);
    };
    const Case cases[] = {
        {"a byte changed",
         [](const std::string& s) {
             std::string t = s;
             t[t.size() / 2] = static_cast<char>(t[t.size() / 2] ^ 0x40);
             return t;
         }},
        {"cut short", [](const std::string& s) { return s.substr(0, s.size() / 3); }},
        {"another version",
         [](const std::string& s) {
             return "umbrascan frontal face model 0" + s.substr(s.find('\n'));
         }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    for (const Case& c : cases) {
        TempDir temp;
        const fs::path copy = temp.path() / "frontal.dat";
        ReadOrMakeFrontalFaceModel(copy);
        const std::string sound = ReadAll(copy);
        WriteAll(copy, c.spoil(sound));
        LogCapture log;
        EXPECT_EQ(Serialised(ReadOrMakeFrontalFaceModel(copy)), dlibs) << c.what;
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << c.what;
        EXPECT_TRUE(log.Contains("face model copy")) << c.what;
        EXPECT_EQ(ReadAll(copy), sound) << c.what << ": the copy is written whole again";
    }
}
