// The hand-over to the device's file picker and its answer.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/native/file_picker.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/screens/BrowserFixture.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace tlx::FileBrowser;
using browser_test::BrowserTest;

namespace {
class PickerTest : public BrowserTest {};
}  // namespace

// An empty answer from the picker means it was cancelled; the browser stays open and the stored
// file and return screen keep their values.
TEST_F(PickerTest, ACancelledPickerChangesNothing) {
    std::vector<std::string> asked;
    native::SetFilePickerForTests([&](const std::vector<std::string>& types) {
        asked = types;
        return std::string();
    });
    Open();
    TLX_FileBrowseOption::openCatName = "Save";
    TLX_FileBrowseOption::LoadBrowser(TLX_FileStandartType::Photo);
    Frames(2);
    // Both values are set after the browser has opened, so a write by the cancelled pick would
    // show up in the checks below.
    TLX_FileBrowseOption::playFileName = "/before.png";
    UB_Options::returnSceene = "UB_MainMenu";
    testing_support::LogCapture log;
    TLX_FileBrowseOption::PickFile();
    Frames(2);
    EXPECT_EQ(asked, std::vector<std::string>{"image/*"});
    EXPECT_TRUE(log.Contains("FilePickedCallback"));
    EXPECT_EQ(ActiveName(), "UB_FileBrowser");
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, "/before.png");
    EXPECT_EQ(UB_Options::returnSceene, "UB_MainMenu");
}

TEST_F(PickerTest, APickedPhotoOpensThePhotoViewerWithItsFolder) {
    MakePicture(PicturesDir() / "b.png");
    MakePicture(PicturesDir() / "a.jpg");
    const std::string picked = (PicturesDir() / "a.jpg").string();
    native::SetFilePickerForTests([&](const std::vector<std::string>&) { return picked; });
    Open();
    testing_support::LogCapture log;
    // The browser was not launched here, so the test sets the filter itself.
    TLX_FileBrowseOption::FileTypes = {"image/*"};
    TLX_FileBrowseOption::PickFile();
    EXPECT_EQ(ActiveName(), "UB_WebCam");  // the answer comes from a later frame
    Frames(2);
    EXPECT_EQ(ActiveName(), "UB_ImageViewer");
    EXPECT_TRUE(log.Contains("Umbrascan receive URI: '" + picked + "'"));
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, picked);
    // The screen that was active when the pick was made becomes the one to return to.
    EXPECT_EQ(UB_Options::returnSceene, "UB_WebCam");
    EXPECT_EQ(TLX_FileBrowseOption::returnPath, "");
    const auto& files = TLX_FileBrowseOption::curFiles;
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->curPath, PicturesDir().string());
    EXPECT_EQ(files->type->name, "photo");
    // The whole folder of the picked file is listed, not just that file, and the selected position
    // has to point at the picked one among the two.
    ASSERT_EQ(files->Count(), 2);
    EXPECT_EQ(files->getItem(TLX_FileBrowseOption::iSelectFile)->FileName, "a.jpg");
}

TEST_F(PickerTest, OtherFilesOpenTheVideoScreenAndAnUnlistedOneHasNoPosition) {
    Open();
    const std::string picked = (temp_ / "nowhere" / "clip.avi").string();
    // The answer is handed in directly, without a picker. The folder "nowhere" does not exist, so
    // the listing is empty and the position is -1, yet the video screen still opens.
    TLX_FileBrowseOption::FilePickedCallback(picked);
    Frames(1);
    EXPECT_EQ(ActiveName(), "UB_VideoPlayer");
    ASSERT_NE(TLX_FileBrowseOption::curFiles, nullptr);
    EXPECT_EQ(TLX_FileBrowseOption::curFiles->type->name, "video");
    EXPECT_EQ(TLX_FileBrowseOption::curFiles->Count(), 0);
    EXPECT_EQ(TLX_FileBrowseOption::iSelectFile, -1);
}
