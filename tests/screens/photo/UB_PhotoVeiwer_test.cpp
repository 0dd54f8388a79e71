// The photo viewer driven headless: what it opens from the hand-over, the
// fit, paging, the scan switch, the properties box, the open error, the menu
// layer and going back. Pictures are real files in a temporary folder.
#include "screens/photo/UB_PhotoVeiwer.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/UB_FaceDetector.h"
#include "e2e/scenes/PhotoHandOverScene.h"
#include "platform/ui/widget.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/TLX_ImageReader.h"
#include "screens/photo/UB_ImageViewerControl.h"
#include "screens/photo/photo_test_support.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace fs = std::filesystem;
using namespace platform;
using photo_test::PhotoViewerTest;
using photo_test::WorkerGate;
using tlx::FileBrowser::TLX_FileBrowseOption;
using tlx::MsgBox::TLX_MsgStatus;

namespace {

// Copies the texture's pixels into a Mat, so that what the user would see can be compared with a
// picture decoded apart from the viewer. The texture is dereferenced unchecked: call it only once
// a picture has been shown, as the pointer is null after an opening that failed.
cv::Mat TextureRgb(const UB_PhotoVeiwer& viewer) {
    cv::Mat mat;
    TextureToMat(*viewer.texture, mat);
    return mat;
}

// imread gives the channels as blue, green, red, while the viewer's texture is RGB24, so they are
// swapped before the two can be compared. If the picture cannot be read the Mat is empty and
// cvtColor throws, which ends the test instead of comparing nothing.
cv::Mat PlainRgb(const std::string& picture) {
    cv::Mat mat = cv::imread(testing_support::TestData(picture).string());
    cv::cvtColor(mat, mat, cv::COLOR_BGR2RGB);
    return mat;
}

}  // namespace

// Two worker jobs make up an opening with scanning on: the reading, then the scan. Holding the
// second one separates the plain picture from the marked one, which otherwise might follow each
// other too quickly to be seen apart.
TEST_F(PhotoViewerTest, ThePictureShowsWhileTheScanRunsAndTheMarksWhenItIsDone) {
    auto gate = WorkerGate::Install();
    // The number given to Allow is the total let through since the gate was installed, not an
    // addition: Allow(1) followed by Allow(2) below releases one more job, the scan.
    gate->Allow(1);  // the reading; the scan is held
    TLX_FileBrowseOption::playFileName = testing_support::TestData("astronaut.png").string();
    Launch();
    UB_PhotoVeiwer& viewer = Viewer();
    // Both halves of the condition matter. Entered() counts the held job too, so 2 means that the
    // scan has reached the gate; the cleared flag means that the texture has been brought up to
    // date. Only then is the comparison below made on a finished picture.
    ASSERT_TRUE(FramesUntil([&] { return gate->Entered() == 2 && !viewer.isNeadUpdateTexture; }));
    ASSERT_TRUE(viewer.texture);
    const cv::Mat plain = PlainRgb("astronaut.png");
    // NORM_INF is the largest difference in any channel of any pixel, so 0 means that the two
    // pictures are identical.
    EXPECT_EQ(cv::norm(TextureRgb(viewer), plain, cv::NORM_INF), 0);
    EXPECT_TRUE(viewer.busy());
    EXPECT_FALSE(viewer.scanned());
    EXPECT_DOUBLE_EQ(viewer.frameWidth, 512);

    gate->Allow(2);
    ASSERT_TRUE(FramesUntil([&] { return viewer.scanned(); }));
    EXPECT_FALSE(viewer.busy());
    // NORM_L1 adds up all the differences, so anything above 0 shows that the scan changed some
    // pixels of the picture on the screen.
    EXPECT_GT(cv::norm(TextureRgb(viewer), plain, cv::NORM_L1), 0);
    ASSERT_NE(viewer.UBFaceDetector, nullptr);
    EXPECT_EQ(viewer.UBFaceDetector->facePoints.size(), 1u);
}

// Four jobs pass the gate here in order: the reading of a.png, its scan, the reading of b.png and
// its scan. The paging comes while job 2 is held, so its result arrives when the viewer has
// already moved on to b.png.
TEST_F(PhotoViewerTest, PagingDuringAScanDropsItsResult) {
    const fs::path folder = Folder({{"astronaut.png", "a.png"}, {"coffee.png", "b.png"}});
    HandOver(folder / "a.png");
    auto gate = WorkerGate::Install();
    gate->Allow(1);
    Launch();
    UB_PhotoVeiwer& viewer = Viewer();
    ASSERT_TRUE(FramesUntil([&] { return gate->Entered() == 2 && !viewer.isNeadUpdateTexture; }));
    viewer.OnBtnNextImage();
    Engine::Get().RunFrame();
    // The path changes before the new file is read: from here on curFilePath names b.png while the
    // texture still holds a.png.
    EXPECT_EQ(viewer.curFilePath, (folder / "b.png").string());
    // The old scan ends and is handed back; the new reading is held.
    gate->Allow(2);
    // With two jobs allowed, the third to enter is the reading of b.png, and it stays held. The
    // worker gets to it after the old scan, so that scan's result is there for the next frame to
    // take.
    ASSERT_TRUE(FramesUntil([&] { return gate->Entered() == 3; }));
    Engine::Get().RunFrame();  // takes what the worker handed back before it
    EXPECT_FALSE(viewer.scanned());
    // A stale result that was accepted would show up here as a detector holding the face of a.png,
    // although b.png is the file now asked for.
    EXPECT_EQ(viewer.UBFaceDetector, nullptr);
    EXPECT_TRUE(viewer.rgbMat.empty());
    EXPECT_FALSE(viewer.curVeiwer->isOpen());
    // Between the two pictures the old one stays on the screen, unmarked, and is not blanked; the
    // reader and rgbMat are already empty by then.
    EXPECT_EQ(cv::norm(TextureRgb(viewer), PlainRgb("astronaut.png"), cv::NORM_INF), 0);

    // Raising the total from 2 to 4 releases both the reading and the scan of b.png.
    gate->Allow(4);
    ASSERT_TRUE(FramesUntil([&] { return viewer.scanned(); }));
    EXPECT_DOUBLE_EQ(viewer.frameWidth, 600);
    // The astronaut has one face and the coffee cup none, so 0 also shows that no face was carried
    // over from the picture before.
    EXPECT_EQ(viewer.UBFaceDetector->facePoints.size(), 0u);
    EXPECT_EQ(cv::norm(TextureRgb(viewer), PlainRgb("coffee.png"), cv::NORM_INF), 0);
}

// The size in the properties is known only after the reading. A request made earlier must be
// remembered and answered later, neither lost nor answered with an empty size.
TEST_F(PhotoViewerTest, PropertiesAskedForWhileTheFileIsReadOpenOnceItIs) {
    auto gate = WorkerGate::Install();
    const std::string file = testing_support::TestData("chelsea.png").string();
    TLX_FileBrowseOption::playFileName = file;
    Launch();
    ASSERT_TRUE(FramesUntil([&] { return gate->Entered() == 1; }));
    Viewer().ShowPropertis();
    // A frame is run with the reading still held, so that a box opened too early would be noticed.
    Engine::Get().RunFrame();
    EXPECT_EQ(Box().Status, TLX_MsgStatus::Hiden);
    gate->Allow(2);
    ASSERT_TRUE(FramesUntil([&] { return Box().Status == TLX_MsgStatus::Show; }));
    EXPECT_EQ(Box().ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Info);
    EXPECT_EQ(Box().msgText, "File:'" + file + "'\n Size: 451x300");
}

TEST_F(PhotoViewerTest, OpensTheListingEntryHandedOverAndFitsIt) {
    const fs::path folder = Folder({{"coffee.png", "coffee.png"}, {"astronaut.png", "face.png"}});
    HandOver(folder / "coffee.png");
    Start();
    UB_PhotoVeiwer& viewer = Viewer();
    EXPECT_EQ(viewer.curFilePath, (folder / "coffee.png").string());
    // The viewer's position must be the index of the open file in the listing, since paging counts
    // on from it.
    EXPECT_EQ(viewer.iSelectFile, TLX_FileBrowseOption::curFiles->getIndex(viewer.curFilePath));
    EXPECT_DOUBLE_EQ(viewer.frameWidth, 600);
    EXPECT_DOUBLE_EQ(viewer.frameHeight, 400);
    ASSERT_TRUE(viewer.texture);
    EXPECT_EQ(viewer.texture->format(), TextureFormat::RGB24);
    // The same Mat as the reader's, shown as read (no face in it).
    EXPECT_EQ(viewer.rgbMat.data, viewer.curVeiwer->imgMat.data);
    cv::Mat expected = cv::imread(testing_support::TestData("coffee.png").string());
    cv::cvtColor(expected, expected, cv::COLOR_BGR2RGB);
    EXPECT_EQ(cv::norm(TextureRgb(viewer), expected, cv::NORM_INF), 0);
    Quad* quad = Engine::Get().ActiveScene()->FindQuad(PhotoViewerLayout::kQuad);
    ASSERT_NE(quad, nullptr);
    EXPECT_FLOAT_EQ(quad->size.x, 600);
    EXPECT_EQ(quad->texture, viewer.texture.get());
    // The playFileName handed over is used up by the opening.
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, "");
}

// The half-height is the larger of half the picture's height and half its width times screen
// height over screen width. For 600 x 400 on 540 x 960 that is 533.3 against 200, so the width
// decides; on 960 x 540 it is 168.75 against 200, so the height does. The square 512 x 512 gives
// 455.1 and 256.
TEST_F(PhotoViewerTest, TheFitFillsTheScreensWidthOrHeightAndSetsZoomMax) {
    struct Case {
        int width, height;
        std::string picture;
        float halfHeight;
        float spacing;
    };
    const Case cases[] = {
        {540, 960, "coffee.png", 600.0f * 960 / 540 / 2, 320},  // wider than the screen
        {960, 540, "coffee.png", 200, 620},                     // fills the height
        {540, 960, "astronaut.png", 512.0f * 960 / 540 / 2, 320},
        {960, 540, "astronaut.png", 256, 620},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + " on " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // The hand-over is static and outlives the engine, so each case clears what the one before
        // left behind. playFileName has to be set again as well, because an opening uses it up.
        TLX_FileBrowseOption::ResetToInitialValues();
        TLX_FileBrowseOption::playFileName = testing_support::TestData(c.picture).string();
        Start(c.width, c.height);
        EXPECT_FLOAT_EQ(Camera().orthographicSize, c.halfHeight);
        // zoomMax is the bound for zooming out, so the fitted view is also the farthest one. If
        // the two drifted apart, the wheel and the pinch would stop short of the fit or go beyond
        // it.
        EXPECT_FLOAT_EQ(UB_ImageViewerControl::zoomMax, c.halfHeight);
        // In these cases the spacing follows the screen alone: both pictures give 320 on the
        // narrow screen and 620 on the wide one.
        EXPECT_FLOAT_EQ(Viewer().Panel_MenuBot->spacing.x, c.spacing);
        // The engine is torn down within the loop, so that the next case starts afresh with its
        // own screen size.
        Engine::Destroy();
    }
}

TEST_F(PhotoViewerTest, TurningTheScreenRefitsAndUndoesZoomAndPan) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    Start();
    // 250 lies between the closest zoom, 200, and the portrait fit, 533.3, so it is a zoom that a
    // user could have reached. The landscape fit is 200, half the picture's 400, so neither the
    // old fit nor the zoom can pass for it.
    Camera().orthographicSize = 250;
    Camera().position = {40, -30};
    Engine::Get().backend().Resize(960, 540);
    Frames(2);
    EXPECT_FLOAT_EQ(Camera().orthographicSize, 200);
    EXPECT_FLOAT_EQ(Camera().position.x, 0);
    EXPECT_FLOAT_EQ(Camera().position.y, 0);
    EXPECT_FLOAT_EQ(Viewer().Panel_MenuBot->spacing.x, 620);
}

TEST_F(PhotoViewerTest, PagingGoesBothWaysSkipsFoldersAndWraps) {
    const fs::path folder =
        Folder({{"coffee.png", "a.png"}, {"chelsea.png", "b.png"}, {"astronaut.png", "c.png"}});
    fs::create_directories(folder / "sub");
    HandOver(folder / "a.png");
    Start();
    auto files = TLX_FileBrowseOption::curFiles;
    // The count is asserted because the loop below relies on it: three steps return to the start
    // only if there are three pictures and the fourth entry, the folder, is passed over.
    ASSERT_EQ(files->getCount(), 4);  // the folder first, then the three pictures
    UB_PhotoVeiwer& viewer = Viewer();
    // Forward through the listing comes back to the start, never the folder.
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Run("click Btn_GetNext\nwait 2\n"), "");
        seen.push_back(fs::path(viewer.curFilePath).filename().string());
        // Position and path are set separately, so they are compared at every step; if they
        // disagreed, the next paging would start from the wrong entry.
        EXPECT_EQ(files->getItem(viewer.iSelectFile)->getFullOsName(), viewer.curFilePath);
    }
    // The order of the pictures within the listing is not assumed: it is enough that the third
    // step is back at a.png and that the first two steps differ.
    EXPECT_EQ(seen.back(), "a.png");
    EXPECT_NE(seen[0], seen[1]);
    // Backward retraces the same steps.
    EXPECT_EQ(Run("click Btn_GetPrev\nwait 2\n"), "");
    // One step back from a.png must give the picture seen just before it, seen[1]. The two further
    // steps pass seen[0] and end at a.png again.
    EXPECT_EQ(fs::path(viewer.curFilePath).filename().string(), seen[1]);
    EXPECT_EQ(Run("click Btn_GetPrev\nwait 2\nclick Btn_GetPrev\nwait 2\n"), "");
    EXPECT_EQ(fs::path(viewer.curFilePath).filename().string(), "a.png");
    // Each picture is fitted: the last one shown is a's (600 x 400).
    EXPECT_DOUBLE_EQ(viewer.frameWidth, 600);
    EXPECT_FLOAT_EQ(Camera().orthographicSize, 600.0f * 960 / 540 / 2);
}

// With one picture in the listing, paging wraps round to the same entry. That still counts as a
// new opening, so zoom and pan are undone, unlike paging without a listing, which keeps them.
TEST_F(PhotoViewerTest, ASinglePictureComesBackFittedWhenPaged) {
    const fs::path folder = Folder({{"coffee.png", "only.png"}});
    HandOver(folder / "only.png");
    Start();
    const float fitted = Camera().orthographicSize;
    for (const char* button : {"Btn_GetNext", "Btn_GetPrev"}) {
        // Zoom and pan are disturbed before each click, so that each button has to restore the fit
        // by itself.
        Camera().orthographicSize = fitted / 2;
        Camera().position = {50, 50};
        EXPECT_EQ(Run(std::string("click ") + button + "\nwait 2\n"), "");
        EXPECT_EQ(Viewer().curFilePath, (folder / "only.png").string());
        EXPECT_FLOAT_EQ(Camera().orthographicSize, fitted);
        EXPECT_FLOAT_EQ(Camera().position.x, 0);
    }
}

TEST_F(PhotoViewerTest, PagingWithoutAListingReadsTheSamePictureWithoutRefitting) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    Start();
    Camera().position = {25, 0};
    Viewer().OnBtnNextImage();
    // The click only marks the picture as not open; the reading happens in the frames that follow,
    // so isOpen is false until they have run.
    EXPECT_FALSE(Viewer().isOpen);
    Frames(2);
    EXPECT_TRUE(Viewer().isOpen);
    EXPECT_EQ(Viewer().curFilePath, testing_support::TestData("coffee.png").string());
    // The pan of 25 is still there: the same file was read again, but the camera was left alone.
    EXPECT_FLOAT_EQ(Camera().position.x, 25);
}

TEST_F(PhotoViewerTest, ScanningOffShowsThePlainPictureAndOnScansAfreshKeepingZoomAndPan) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("astronaut.png").string();
    Start();
    UB_PhotoVeiwer& viewer = Viewer();
    cv::Mat plain = cv::imread(testing_support::TestData("astronaut.png").string());
    cv::cvtColor(plain, plain, cv::COLOR_BGR2RGB);
    // Scanning is on when the screen starts: the face is marked.
    EXPECT_GT(cv::norm(TextureRgb(viewer), plain, cv::NORM_L1), 0);
    ASSERT_NE(viewer.UBFaceDetector, nullptr);
    EXPECT_EQ(viewer.UBFaceDetector->facePoints.size(), 1u);
    EXPECT_EQ(Run("expect-visible Btn_NoScaneFace\nexpect-hidden Btn_ScaneFace\n"), "");

    // Both values differ from the fit, which is 455.1 with the camera at 0, so a refit during the
    // switching would be noticed.
    Camera().orthographicSize = 300;
    Camera().position = {20, 10};
    // Of the two scan buttons one is visible at a time: each switches to the other state and then
    // gives way to its counterpart.
    EXPECT_EQ(Run("click Btn_NoScaneFace\nwait 2\nexpect-visible Btn_ScaneFace\n"
                  "expect-hidden Btn_NoScaneFace\n"),
              "");
    EXPECT_FALSE(viewer.displayFacePoints);
    EXPECT_EQ(cv::norm(TextureRgb(viewer), plain, cv::NORM_INF), 0);
    EXPECT_FLOAT_EQ(Camera().orthographicSize, 300);
    EXPECT_FLOAT_EQ(Camera().position.x, 20);

    EXPECT_EQ(Run("click Btn_ScaneFace\nwait 2\nexpect-visible Btn_NoScaneFace\n"), "");
    EXPECT_GT(cv::norm(TextureRgb(viewer), plain, cv::NORM_L1), 0);
    // The count is 1 again and not 2: the second scan does not add its face to that of the first.
    EXPECT_EQ(viewer.UBFaceDetector->facePoints.size(), 1u);
    EXPECT_FLOAT_EQ(Camera().position.y, 10);
}

TEST_F(PhotoViewerTest, APictureWithoutAFaceIsShownUnchangedWithScanningOn) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    Start();
    cv::Mat plain = cv::imread(testing_support::TestData("coffee.png").string());
    cv::cvtColor(plain, plain, cv::COLOR_BGR2RGB);
    EXPECT_TRUE(Viewer().displayFacePoints);
    EXPECT_EQ(cv::norm(TextureRgb(Viewer()), plain, cv::NORM_INF), 0);
}

TEST_F(PhotoViewerTest, AScanThatThrowsIsLoggedAndThePlainPictureIsShown) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("astronaut.png").string();
    UB_Options::init();
    Start();
    UB_PhotoVeiwer& viewer = Viewer();
    // Switching the scan off first puts the unmarked picture into the texture, which is then kept
    // as the reference for the comparison at the end.
    viewer.OnBtnScaneFace(false);
    Frames(2);
    cv::Mat plain = TextureRgb(viewer);
    // Blank the texture, then scan with a detector made for another size:
    // Detect throws, and the picture must still reach the texture.
    std::fill(viewer.texture->pixels().begin(), viewer.texture->pixels().end(), 0);
    // The fields are set directly, because a click on Btn_ScaneFace would read the file again
    // before scanning. This way the next frame works on the picture already open, with the
    // detector prepared for 10 x 10.
    viewer.displayFacePoints = true;
    viewer.UBFaceDetector->init(10, 10, 10, 10);
    viewer.isNeadUpdateTexture = true;
    testing_support::LogCapture log;
    Frames(1);
    // The capture exists before the frame that scans, so the message is caught. It must name the
    // file, as that is how a failed picture is found in the log.
    EXPECT_TRUE(log.Contains("scanning '" + viewer.curFilePath + "' failed"));
    // The flag has to be cleared after a failure too; left set, it would ask for the same failing
    // update in every frame.
    EXPECT_FALSE(viewer.isNeadUpdateTexture);
    // The texture was filled with zeros before, so being equal to the plain picture proves that it
    // was written again after the scan threw.
    EXPECT_EQ(cv::norm(TextureRgb(viewer), plain, cv::NORM_INF), 0);
}

TEST_F(PhotoViewerTest, PicturesWithAnOrientationTagAreShownUpright) {
    // 600 x 400 stored, tagged "turn 90 degrees": shown 400 x 600.
    const fs::path file = temp_ / "turned.jpg";
    photo_test::WriteJpegWithExif(file,
                                  cv::imread(testing_support::TestData("coffee.png").string()),
                                  {6, "2021:06:15 14:30:00", true});
    TLX_FileBrowseOption::playFileName = file.string();
    Start();
    // The frame size is the one after turning, 400 x 600 and not the stored 600 x 400. The texture
    // has to agree with it, or the picture would be shown stretched.
    EXPECT_DOUBLE_EQ(Viewer().frameWidth, 400);
    EXPECT_DOUBLE_EQ(Viewer().frameHeight, 600);
    EXPECT_EQ(Viewer().texture->width(), 400);
}

TEST_F(PhotoViewerTest, PropertiesShowPathAndSizeAndTheCameraDataWhenThereIsSome) {
    // A name with braces is shown as it stands.
    const fs::path plain = temp_ / "ghost {0} {x}.png";
    // Braces mark the places for values in format strings. A path that was itself treated as a
    // format would lose its "{0}" or fail on "{x}", so the name carries both.
    fs::copy_file(testing_support::TestData("chelsea.png"), plain);
    TLX_FileBrowseOption::playFileName = plain.string();
    Start();
    EXPECT_EQ(Run("click Btn_Properties\nwait 2\n"), "");
    EXPECT_EQ(Box().Status, TLX_MsgStatus::Show);
    EXPECT_EQ(Box().ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Info);
    // A PNG without camera data ends after the size; the lines on orientation, GPS and date are
    // left out, not shown empty.
    EXPECT_EQ(Box().msgText, "File:'" + plain.string() + "'\n Size: 451x300");
    Engine::Destroy();

    const fs::path tagged = temp_ / "tagged.jpg";
    photo_test::WriteJpegWithExif(tagged,
                                  cv::imread(testing_support::TestData("coffee.png").string()),
                                  {1, "2021:06:15 14:30:00", true});
    TLX_FileBrowseOption::playFileName = tagged.string();
    Start();
    Viewer().ShowPropertis();
    const std::string& text = Box().msgText;
    // Only the beginning is compared exactly; the position and the date that follow are looked for
    // by their parts. The orientation tag 1 stands for an upright picture, hence "0 deg".
    const std::string head =
        "File:'" + tagged.string() + "'\n Size: 600x400\nOrientation:0 deg\nGPS:";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("52"), std::string::npos) << text;
    EXPECT_NE(text.find("\nShooting date "), std::string::npos) << text;
    // Two spaces before the dash would mean that the label was written with no date after it.
    EXPECT_EQ(text.find("Shooting date  - "), std::string::npos) << text;
}

// The picture is encoded, its provenance is added to the encoded bytes and the result is written
// as a file, so the viewer has to find the data in a real PNG.
TEST_F(PhotoViewerTest, PropertiesSayHowTheAppMadeAPhoto) {
    const cv::Mat picture = cv::imread(testing_support::TestData("chelsea.png").string());
    std::vector<uchar> png;
    ASSERT_TRUE(cv::imencode(".png", picture, png));
    auto provenance = tlx::FileBrowser::ProvenanceNow();
    provenance.detector = "dlib";
    provenance.sensitivity = -0.4;
    provenance.faces = {{1, 2, 30, 40, 5}};
    // The hash is taken from the same pixels that were encoded. PNG loses nothing, so the file
    // decodes to pixels with this very hash.
    provenance.pixelHash = tlx::FileBrowser::PixelHash(picture);
    std::string error;
    ASSERT_TRUE(tlx::FileBrowser::AddProvenanceToPng(png, provenance, error)) << error;
    const fs::path made = temp_ / "made.png";
    testing_support::WriteFile(made, std::string(png.begin(), png.end()));
    TLX_FileBrowseOption::playFileName = made.string();
    Start();
    Viewer().ShowPropertis();
    // The sensitivity of -0.4 is shown with two decimals as "-0.40", and the single entry in faces
    // gives "1 face" in the singular. The version is taken from the provenance itself, so the test
    // holds when it changes.
    EXPECT_EQ(Box().msgText, "File:'" + made.string() +
                                 "'\n Size: " + std::to_string(picture.cols) + "x" +
                                 std::to_string(picture.rows) + "\nMade by Umbrascan " +
                                 provenance.version + ", dlib detector at -0.40, 1 face");
}

TEST_F(PhotoViewerTest, AFileThatIsNoPictureShowsTheOpenErrorAndLeavesTheScreenUsable) {
    const fs::path bad = temp_ / "broken.png";
    testing_support::WriteFile(bad, "not a picture");
    TLX_FileBrowseOption::playFileName = bad.string();
    UB_Options::returnSceene = "UB_FileBrowser";
    Start();
    EXPECT_EQ(Box().Status, TLX_MsgStatus::Show);
    EXPECT_EQ(Box().ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Error);
    EXPECT_EQ(Box().msgText, "Error open file:'" + bad.string() + "'");
    EXPECT_FALSE(Viewer().texture);
    // The properties give the same error; the box is answered and cleared.
    Box().clear();
    Viewer().ShowPropertis();
    EXPECT_EQ(Box().msgText, "Error open file:'" + bad.string() + "'");
    EXPECT_EQ(Run("click ButtonMsg_Ok\nwait 2\n"), "");
    EXPECT_EQ(Box().Status, TLX_MsgStatus::Hiden);
    // After the error has been answered, the way back must still work, or the user would be stuck
    // on a screen without a picture.
    EXPECT_EQ(Run("click Btn_Back\nwait 2\nexpect-scene UB_FileBrowser\n"), "");
}

TEST_F(PhotoViewerTest, ALocaleWithoutTheOpenErrorTextStillReportsTheError) {
    UB_Options::init();
    UB_Options::curLocale = std::make_shared<UB_Locale>();  // a table that lacks every text
    TLX_FileBrowseOption::playFileName = (temp_ / "missing.png").string();
    Start();
    EXPECT_EQ(Box().Status, TLX_MsgStatus::Show);
    // The text is the same as with a full table, so a missing entry falls back to the wording in
    // the code and the user still learns which file failed.
    EXPECT_EQ(Box().msgText, "Error open file:'" + (temp_ / "missing.png").string() + "'");
}

TEST_F(PhotoViewerTest, NothingHandedOverShowsTheErrorWithAnEmptyNameAndLogsIt) {
    // The capture starts before the screen does, because the message is logged during the opening.
    testing_support::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("no picture was handed over"));
    EXPECT_EQ(Box().Status, TLX_MsgStatus::Show);
    EXPECT_EQ(Box().msgText, "Error open file:''");
    EXPECT_FALSE(Viewer().texture);
    EXPECT_EQ(Run("expect-visible Btn_Back\n"), "");
}

TEST_F(PhotoViewerTest, WhatTheHandOverOpens) {
    const fs::path folder = Folder({{"coffee.png", "a.png"}, {"chelsea.png", "b.png"}});
    fs::create_directories(folder / "sub");
    const fs::path outside = temp_ / "picked.png";
    fs::copy_file(testing_support::TestData("astronaut.png"), outside);
    auto listing = [&] { return demo::PhotoListing(folder / "a.png"); };
    // The listing holds sub, a.png and b.png at 0, 1 and 2, so the first picture is at 1.
    const int first = 1;  // the folder comes first
    struct Case {
        const char* what;
        int position;  // -2: the folder's position
        std::string playFileName;
        std::string opens;
        int iSelectFile;
    };
    const Case cases[] = {
        {"a position below 0 without a file opens the first entry", -1, "", "", 0},
        {"a position below 0 opens the file handed over", -1, outside.string(), outside.string(),
         -1},
        {"a folder's position opens the file handed over", -2, outside.string(), outside.string(),
         -1},
        {"a position past the end opens the file handed over", 9, outside.string(),
         outside.string(), -1},
    };
    // Each case starts from reset statics and a newly built listing. Where the file handed over
    // lies outside the listing, iSelectFile must end at -1, whatever position was given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLX_FileBrowseOption::ResetToInitialValues();
        TLX_FileBrowseOption::curFiles = listing();
        // -2 is the test's own mark and never reaches the viewer: it is turned into 0, the index
        // of the folder.
        TLX_FileBrowseOption::iSelectFile = c.position == -2 ? 0 : c.position;
        TLX_FileBrowseOption::playFileName = c.playFileName;
        Start();
        const std::string expected =
            c.opens.empty() ? TLX_FileBrowseOption::curFiles->getItem(0)->getFullOsName() : c.opens;
        EXPECT_EQ(Viewer().curFilePath, expected);
        EXPECT_EQ(Viewer().iSelectFile, c.iSelectFile);
        Engine::Destroy();
    }
    // From the file handed over, paging starts at the listing's ends.
    TLX_FileBrowseOption::curFiles = listing();
    TLX_FileBrowseOption::iSelectFile = -1;
    TLX_FileBrowseOption::playFileName = outside.string();
    Start();
    EXPECT_TRUE(Viewer().curVeiwer->isOpen());
    Viewer().OnBtnNextImage();
    Frames(2);
    // Paging on from -1 first meets the folder at 0 and passes over it, which gives 1.
    EXPECT_EQ(Viewer().iSelectFile, first);
    // The position is put back by hand, so that paging backwards also starts from outside the
    // listing. It enters at the far end, index 2 of the three entries.
    Viewer().iSelectFile = -1;
    Viewer().OnBtnPrevImage();
    Frames(2);
    EXPECT_EQ(Viewer().iSelectFile, TLX_FileBrowseOption::curFiles->getCount() - 1);
}

TEST_F(PhotoViewerTest, AnEmptyListingFallsBackToThePlayFile) {
    TLX_FileBrowseOption::curFiles = demo::PhotoListing(temp_ / "nowhere" / "x.png");
    // With no entries even position 0 is past the end, so the viewer must not ask the listing for
    // an item and takes the file instead.
    TLX_FileBrowseOption::iSelectFile = 0;
    TLX_FileBrowseOption::playFileName = testing_support::TestData("chelsea.png").string();
    Start();
    EXPECT_EQ(Viewer().curFilePath, testing_support::TestData("chelsea.png").string());
    EXPECT_TRUE(Viewer().curVeiwer->isOpen());
}

TEST_F(PhotoViewerTest, TheMenuLayerHidesAndComesBackOnATouchAfterHalfASecond) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    Start();
    EXPECT_EQ(Run("click Btn_HideMenu\nwait 2\nexpect-hidden Canvas_Menu\n"), "");
    // timeLastHiden holds the moment of hiding while the menu is away and goes back to 0 once it
    // is shown again, so it serves both as a clock and as a flag.
    EXPECT_GT(UB_ImageViewerControl::me1->timeLastHiden, 0);
    // Too soon: a touch is ignored.
    Feed({photo_test::TouchAt(270, 500, TouchPhase::Began), photo_test::NoTouch()});
    EXPECT_FALSE(Viewer().Canvas_Menu->active());
    // 40 frames at 60 a second are about 0.67 seconds, enough to pass the half second in which
    // touches are ignored.
    Frames(40);
    Feed({photo_test::TouchAt(270, 500, TouchPhase::Began), photo_test::NoTouch()});
    EXPECT_TRUE(Viewer().Canvas_Menu->active());
    EXPECT_EQ(UB_ImageViewerControl::me1->timeLastHiden, 0);
    // The secondary mouse button brings it back too.
    EXPECT_EQ(Run("click Btn_HideMenu\nwait-seconds 0.6\n"), "");
    Feed({photo_test::MouseButton(1, true), photo_test::MouseButton(1, false)});
    EXPECT_TRUE(Viewer().Canvas_Menu->active());
}

TEST_F(PhotoViewerTest, WithoutThePagingOptionTheLowerBarStaysHidden) {
    UB_Options::init();
    UB_Options::isShowNextPrevButtonInImageViewer = false;
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    Start();
    // The option hides the paging buttons only; Btn_Properties must stay within reach.
    EXPECT_EQ(Run("expect-hidden Btn_GetNext\nexpect-hidden Btn_GetPrev\nexpect-visible "
                  "Btn_Properties\n"),
              "");
}

TEST_F(PhotoViewerTest, BackGoesToTheReturnScreenOrEndsTheApp) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    UB_Options::returnSceene = "UB_FileBrowser";
    Start();
    EXPECT_EQ(Run("click Btn_Back\nwait 2\nexpect-scene UB_FileBrowser\n"), "");
    // The static pointer must be cleared when the screen is left, or later users of it would reach
    // a viewer that is gone.
    EXPECT_EQ(UB_PhotoVeiwer::me1, nullptr);
    Engine::Destroy();

    UB_Options::returnSceene = "";
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    Start();
    // The handler is called directly and the result read at once, without a frame in between.
    Viewer().OnBackButtonClick();
    EXPECT_TRUE(Engine::Get().quitting());
}

TEST_F(PhotoViewerTest, LeavingReleasesThePictureAndTheHandedOverName) {
    TLX_FileBrowseOption::playFileName = testing_support::TestData("coffee.png").string();
    Start();
    UB_PhotoVeiwer& viewer = Viewer();
    // OnDestroy is called by hand while the scene still holds the viewer, so its fields can be
    // examined after the release.
    viewer.OnDestroy();
    EXPECT_TRUE(viewer.rgbMat.empty());
    EXPECT_FALSE(viewer.curVeiwer->isOpen());
    EXPECT_EQ(viewer.UBFaceDetector, nullptr);
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, "");
}
