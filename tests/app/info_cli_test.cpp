// End-to-end tests of `umbrascan info`: the built binary describes real
// files, with and without camera data, as text and as JSON lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/ExifFixture.h"

using testing_support::RunUmbrascan;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Googletest makes a new fixture object for each test, so each one starts with its own picture
// with camera data and its own text file without any.
class InfoCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ExifTags tags = testing_support::SampleCameraTags();
        // Exif orientation 3 is a half turn, which comes out as 180 in both output forms.
        tags.orientation = 3;
        // A southern latitude has to be reported as a negative number.
        tags.latitudeRef = "S";
        testing_support::WritePictureWithExif(temp / "shot.jpg", tags);
        // The text is 12 characters with no newline, which is the size both output tests expect.
        WriteFile(temp / "notes.txt", "twelve bytes");
    }
    // Runs with the app's folders in the temporary folder and the C locale.
    testing_support::CommandResult Run(std::vector<std::string> args) {
        // The folder options are put ahead of the command word and the test's own arguments after
        // it, so Run({"--help"}) asks for the help of info, not for the general one.
        std::vector<std::string> all = {"--data-dir", (temp / "data").string(), "--config-dir",
                                        (temp / "config").string(), "info"};
        all.insert(all.end(), args.begin(), args.end());
        return RunUmbrascan(all);
    }
    TempDir temp;
};

}  // namespace

TEST_F(InfoCommand, PrintsTheBrowserPropertiesAndCameraData) {
    const auto result = Run({(temp / "shot.jpg").string(), (temp / "notes.txt").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The encoded size depends on the JPEG encoder, so it is read from the file rather than
    // written here as a number.
    const std::string size = std::to_string(fs::file_size(temp / "shot.jpg"));
    // The whole text is compared: an empty line separates the two files, and the one without
    // camera data has no orientation, GPS or date line at all.
    const std::string expected = "File:'shot.jpg'\nPath:'" + temp.path().string() + "'\nSize " +
                                 size +
                                 " B.\nOrientation:180 deg\nGPS:-52.520000 13.410000\n"
                                 "Shooting date 2024-03-05 07:08:09\n"
                                 "\nFile:'notes.txt'\nPath:'" +
                                 temp.path().string() + "'\nSize 12 B.\n";
    EXPECT_EQ(result.out, expected);
}

// Both files are described in the order given, one line each, so the records can be checked by
// index.
TEST_F(InfoCommand, JsonLinesOneObjectPerFile) {
    const auto result =
        Run({"--json", (temp / "shot.jpg").string(), (temp / "notes.txt").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::vector<json> records;
    while (std::getline(lines, line)) records.push_back(json::parse(line));
    // This has to stop the test on failure, since the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    // The record holds the path as it was given, while the text form splits it into name and
    // folder.
    EXPECT_EQ(records[0]["file"], (temp / "shot.jpg").string());
    EXPECT_EQ(records[0]["size"], fs::file_size(temp / "shot.jpg"));
    EXPECT_EQ(records[0]["orientation"], 180);
    // Numbers are compared exactly here, so the printed coordinates must parse back to the same
    // doubles as these literals.
    EXPECT_EQ(records[0]["gps"], json::array({-52.52, 13.41}));
    EXPECT_EQ(records[0]["taken"], "2024-03-05T07:08:09");
    EXPECT_EQ(records[1]["size"], 12);
    // Without camera data the orientation is 0, a number, while the position and the date have no
    // value.
    EXPECT_EQ(records[1]["orientation"], 0);
    EXPECT_TRUE(records[1]["gps"].is_null());
    EXPECT_TRUE(records[1]["taken"].is_null());
}

// The missing file comes first and a folder last, with the good file between them, so going on
// after an error is what gets notes.txt printed.
TEST_F(InfoCommand, AMissingFileFailsAfterTheOthersArePrinted) {
    const std::string missing = (temp / "gone.jpg").string();
    const auto result =
        Run({"--json", missing, (temp / "notes.txt").string(), temp.path().string()});
    EXPECT_EQ(result.exitCode, 1);
    // One newline means one record: neither failed argument may leave a line on standard output.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    EXPECT_NE(result.out.find("notes.txt"), std::string::npos);
    EXPECT_NE(result.err.find("no such file: '" + missing + "'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("not a file"), std::string::npos) << result.err;
}

// Wrong usage exits with 2, which keeps it apart from the 1 of a file that cannot be described.
// Asking for help is no error and exits with 0.
TEST_F(InfoCommand, UsageErrors) {
    EXPECT_EQ(Run({}).exitCode, 2);
    EXPECT_EQ(Run({"--bogus", (temp / "notes.txt").string()}).exitCode, 2);
    const auto help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("umbrascan info"), std::string::npos);
}
