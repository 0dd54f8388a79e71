// The browser's file actions on real files: copy and move with conflicts,
// delete, rename, create folder, properties and share, with the exact texts
// of their boxes and the answers that go on or stop.
#include <filesystem>

#include <gtest/gtest.h>
#include <exiv2/exiv2.hpp>

#include "platform/engine/engine.h"
#include "platform/native/share.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/screens/BrowserFixture.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace tlx::FileBrowser;
using browser_test::BrowserTest;
using tlx::MsgBox::TLX_MsgStatus;

namespace {

// Helpers that drive the browser by control name, as a user would. A typical test selects rows,
// starts an action from a row's menu, reads the message box and answers it, then checks the disk
// and calls ExpectIdle to see that no state is left behind.
class BrowserActionsTest : public BrowserTest {
  protected:
    void Select(const std::string& name) { Click("FileIcon_" + Row(name)); }
    // Opens the menu on `name` (selecting it) and runs `action`.
    void Act(const std::string& name, const std::string& action) {
        // Opening the menu adds this row to the selection and keeps the rows selected before, so
        // Select on "a.png" followed by Act on "b.png" works on both files.
        Click("FileActions_" + Row(name));
        Click("Action_" + action);
    }
    void Ok() { Click("ButtonMsg_Ok"); }
    void Cancel() { Click("ButtonMsg_Cancel"); }
    void Type(const std::string& text) {
        // Typing replaces the text already in the box: the rename test types "holiday" over
        // "a.png" and ends up with "holiday.png".
        EXPECT_EQ(Run("type inputText " + text + "\nwait 1\n"), "");
    }
    bool Exists(const fs::path& p) { return fs::exists(p); }
    TLX_MsgStatus Status() { return Box().Status; }
    const std::string& Message() { return Box().msgText; }
    // Idle again: no box, nothing pending, nothing selected.
    void ExpectIdle() {
        EXPECT_EQ(Status(), TLX_MsgStatus::Hiden);
        EXPECT_EQ(UI().pendingAction(), TLX_ActionsStandart::None);
        EXPECT_EQ(UI().curFiles->getSelectCount(), 0);
    }
};

}  // namespace

// Copy has two stages: the menu only marks the action as pending, and a second button carries it
// out in the folder shown at that time.
TEST_F(BrowserActionsTest, CopyIntoTheSameFolderFailsPerFileAndOkGoesOn) {
    Start({"a.png", "b.png"});
    Select("a.png");
    Act("b.png", "Copy");
    ASSERT_EQ(UI().pendingAction(), TLX_ActionsStandart::Copy);
    EXPECT_FALSE(UI().isShowActionMenu);
    // While a copy is pending the toolbar changes, with the cancel button in place of the
    // add-folder button.
    EXPECT_FALSE(Drawn("Button_AddFolder"));
    EXPECT_TRUE(Drawn("ButtonFB_Cancel"));
    // The browser has not left the source folder, so each file collides with itself and gets its
    // own error box.
    Click("ButtonStdAction_Copy");
    // Listed in descending order: b.png first.
    const std::string folder = PhotoDir().string();
    EXPECT_EQ(Message(), "Cannot copy 'b.png' to '" + folder +
                             "':\na file or folder of that name exists already.\n\tContinue?");
    EXPECT_EQ(Box().ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Error);
    // OK skips the failed file and goes on to the next one; after the last file the action ends.
    Ok();
    EXPECT_EQ(Message(), "Cannot copy 'a.png' to '" + folder +
                             "':\na file or folder of that name exists already.\n\tContinue?");
    Ok();
    ExpectIdle();
}

TEST_F(BrowserActionsTest, CopyIntoAnotherFolderAfterBrowsingThere) {
    Start({"a.png", "b.png"});
    fs::create_directories(PhotoDir() / "target");
    // The folder was made after the listing, so it has no row until the reload.
    UI().reloadCurDir();
    Select("a.png");
    Act("b.png", "Copy");
    // Clicking a folder opens it, and the pending copy and its two files survive the change of
    // folder.
    Click("File_" + Row("target"));
    Click("ButtonStdAction_Copy");
    ExpectIdle();
    for (const char* name : {"a.png", "b.png"}) {
        EXPECT_TRUE(Exists(PhotoDir() / name));
        EXPECT_TRUE(Exists(PhotoDir() / "target" / name));
    }
    // The browser stays in the target folder, and its listing has to include the two files just
    // copied.
    EXPECT_EQ(UI().curFiles->Count(), 2);  // the target listed again
}

// Runs the same conflict twice, once per answer, to show what happens to the file after the one in
// the way.
TEST_F(BrowserActionsTest, MoveThreeWithTheSecondInTheWayOkAndCancel) {
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "OK" : "Cancel");
        fs::remove_all(PhotoDir());
        // The obstacle is made first; creating it also creates the target folder that the move
        // needs.
        MakePicture(PhotoDir() / "target" / "x2.png");
        Start({"x1.png", "x2.png", "x3.png"});
        Select("x1.png");
        Select("x2.png");
        Act("x3.png", "Move");
        Click("File_" + Row("target"));
        Click("ButtonStdAction_Move");
        // In list order x3, x2, x1: x3 is moved, x2 is in the way.
        EXPECT_FALSE(Exists(PhotoDir() / "x3.png"));
        EXPECT_TRUE(Exists(PhotoDir() / "target" / "x3.png"));
        EXPECT_EQ(Message(), "Cannot move 'x2.png' to '" + (PhotoDir() / "target").string() +
                                 "':\na file or folder of that name exists already.\n\tContinue?");
        if (goOn)
            Ok();
        else
            Cancel();
        ExpectIdle();
        // The blocked file stays where it was with either answer, so nothing is overwritten.
        EXPECT_TRUE(Exists(PhotoDir() / "x2.png"));
        // x1.png comes after the conflict, so its place tells the answers apart: OK moves it to
        // the target, Cancel leaves it in the source folder.
        EXPECT_EQ(Exists(PhotoDir() / "target" / "x1.png"), goOn);
        EXPECT_EQ(Exists(PhotoDir() / "x1.png"), !goOn);
        // Start opens a new engine in each round, so the one from this round has to go first.
        Engine::Destroy();
    }
}

TEST_F(BrowserActionsTest, CancellingAPendingCopyDropsIt) {
    Start({"a.png"});
    Act("a.png", "Copy");
    Click("ButtonFB_Cancel");
    ExpectIdle();
    // The add-folder button coming back shows that the toolbar has left its pending mode.
    EXPECT_TRUE(Drawn("Button_AddFolder"));
}

TEST_F(BrowserActionsTest, DeleteAsksWithTheFullSelectionAndDeletes) {
    Start({"a.png", "b.png"});
    fs::create_directories(PhotoDir() / "empty");
    MakePicture(PhotoDir() / "full" / "inside.png");
    UI().reloadCurDir();
    Select("a.png");
    Act("b.png", "Delete");
    // The names follow the order of the listing, not of the clicks: a.png was selected first but
    // stands second.
    EXPECT_EQ(Message(), "You really want to delete:'b.png, a.png' ?");
    EXPECT_EQ(Box().ErrLevel, tlx::MsgBox::TLX_MsgErrLevel::Info);
    Cancel();
    // Cancel also clears the selection, so the files for the next round are selected anew and
    // b.png is no longer among them.
    ExpectIdle();
    EXPECT_TRUE(Exists(PhotoDir() / "a.png"));
    // A folder with files cannot go; OK goes on with the rest.
    Select("full");
    Select("empty");
    Act("a.png", "Delete");
    const std::string full = (PhotoDir() / "full").string();
    Ok();
    // A folder is named by its full path here, while the error for a file in the next test gives
    // just the file name.
    EXPECT_EQ(Message(), "Error delete folder:'" + full + "'.\n\tContinue?");
    Ok();
    ExpectIdle();
    EXPECT_TRUE(Exists(PhotoDir() / "full" / "inside.png"));
    // The empty folder and a.png are gone although "full" failed before them, so one failure does
    // not end the run once OK is pressed.
    EXPECT_FALSE(Exists(PhotoDir() / "empty"));
    EXPECT_FALSE(Exists(PhotoDir() / "a.png"));
    EXPECT_TRUE(Exists(PhotoDir() / "b.png"));
}

TEST_F(BrowserActionsTest, DeletingAFileThatWentAwayShowsItsError) {
    Start({"a.png"});
    Act("a.png", "Delete");
    // The file vanishes between the question and the answer, so the delete finds nothing to remove
    // and has to report that as an error.
    fs::remove(PhotoDir() / "a.png");
    Ok();
    EXPECT_EQ(Message(), "Error delete file:'a.png'.\n\tContinue?");
    Cancel();
    ExpectIdle();
}

TEST_F(BrowserActionsTest, RenameKeepsTheExtensionAndRetriesOnOk) {
    Start({"a.png", "b.png"});
    fs::create_directories(PhotoDir() / "dir");
    UI().reloadCurDir();
    Act("a.png", "Rename");
    EXPECT_EQ(Message(), "Rename:'a.png'\nNew name:");
    EXPECT_EQ(Box().inputText, "a.png");
    // The name is typed without an extension and the file still becomes holiday.png, because a
    // file keeps its own extension.
    Type("holiday");
    Ok();
    ExpectIdle();
    EXPECT_TRUE(Exists(PhotoDir() / "holiday.png"));
    // A folder takes the typed name unchanged.
    Act("dir", "Rename");
    Type("x.y");
    Ok();
    EXPECT_TRUE(Exists(PhotoDir() / "x.y"));
    // An existing name: the error names both and why; OK asks again with
    // the typed name, and a second try with a free name works.
    Act("holiday.png", "Rename");
    // Here the extension is typed as well, and it is not added twice: the message below names
    // 'b.png'.
    Type("b.png");
    Ok();
    EXPECT_EQ(Message(),
              "Cannot rename 'holiday.png' to 'b.png':\na file or folder of that name exists "
              "already.\n\tTry again?");
    EXPECT_EQ(Box().ButtonType, tlx::MsgBox::TLX_MsgButtonType::OKCancel);
    Ok();
    EXPECT_EQ(Message(), "Rename:'holiday.png'\nNew name:");
    // The question comes back with the rejected name filled in, so it can be corrected instead of
    // typed from scratch.
    EXPECT_EQ(Box().inputText, "b.png");
    // The same taken name is entered again, so the error box returns, and Cancel then ends the
    // action with holiday.png unchanged.
    Type("b.png");
    Ok();
    Cancel();
    ExpectIdle();
    EXPECT_TRUE(Exists(PhotoDir() / "holiday.png"));
}

// A slash would turn the name into a path through another folder. The name is refused with the
// reason in the same retry box that other rename errors use.
TEST_F(BrowserActionsTest, ANameThePlatformRejectsIsReportedNotThrown) {
    Start({"a.png"});
    Act("a.png", "Rename");
    Type("bad/name.png");
    Ok();
    EXPECT_EQ(Message(),
              "Cannot rename 'a.png' to 'bad/name.png':\na name cannot hold '/' or '\\'.\n\tTry "
              "again?");
    Cancel();
    ExpectIdle();
    EXPECT_TRUE(Exists(PhotoDir() / "a.png"));
}

TEST_F(BrowserActionsTest, CreateFolder) {
    Start({});
    Click("Button_AddFolder");
    ASSERT_EQ(UI().pendingAction(), TLX_ActionsStandart::CreateFolder);
    EXPECT_EQ(Message(), "Create folder in '" + PhotoDir().string() + "'\n\n\tNew folder:");
    EXPECT_EQ(Box().inputText, "");
    Type("trip");
    Ok();
    ExpectIdle();
    EXPECT_TRUE(fs::is_directory(PhotoDir() / "trip"));
    // An existing name simply reloads.
    Click("Button_AddFolder");
    Type("trip");
    Ok();
    // A folder that already exists is not an error here: no box appears, unlike a rename to a
    // taken name.
    ExpectIdle();
    // An empty name: the error says so and asks to try again with OK and
    // Cancel; OK asks for the name again.
    Click("Button_AddFolder");
    // The question starts with an empty input, so OK without typing submits an empty name.
    Ok();
    EXPECT_EQ(Message(), "Cannot create the folder '':\nthe name is empty.\n\tTry again?");
    EXPECT_EQ(Box().ButtonType, tlx::MsgBox::TLX_MsgButtonType::OKCancel);
    Ok();
    EXPECT_EQ(Message(), "Create folder in '" + PhotoDir().string() + "'\n\n\tNew folder:");
    Type("second");
    Ok();
    ExpectIdle();
    EXPECT_TRUE(fs::is_directory(PhotoDir() / "second"));
    // The same error again, this time answered with Cancel, which has to end the action rather
    // than ask once more.
    Click("Button_AddFolder");
    Ok();
    Cancel();
    ExpectIdle();
    // Cancel on the question makes nothing.
    Click("Button_AddFolder");
    Type("never");
    Cancel();
    ExpectIdle();
    EXPECT_FALSE(Exists(PhotoDir() / "never"));
}

TEST_F(BrowserActionsTest, PropertiesShowNameFolderAndSize) {
    Start({"a.png"});
    // A JPEG with camera data: this screen's box gives the file lines only.
    const fs::path jpeg = PhotoDir() / "shot.jpg";
    MakePicture(jpeg);
    {
        auto image = Exiv2::ImageFactory::open(jpeg.string());
        image->readMetadata();
        // Writes one camera tag into the JPEG, so the file has metadata that the properties box
        // could show and must leave out.
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->writeMetadata();
    }
    UI().reloadCurDir();
    for (const char* name : {"a.png", "shot.jpg"}) {
        SCOPED_TRACE(name);
        Act(name, "Propertis");
        // The size is read after the tag was written, so it matches the file the box describes.
        const auto size = fs::file_size(PhotoDir() / name);
        EXPECT_EQ(Message(), std::string("File:'") + name + "'\nPath:'" + PhotoDir().string() +
                                 "'\nSize " + std::to_string(size) + " B.");
        EXPECT_EQ(Box().ButtonType, tlx::MsgBox::TLX_MsgButtonType::OK);
        Ok();
        ExpectIdle();
    }
}

// A file that carries a provenance record gets one more line in its properties box, built from
// that record.
TEST_F(BrowserActionsTest, PropertiesSayHowTheAppMadeAFile) {
    Start({"a.png"});
    const fs::path made = PhotoDir() / "made.png";
    MakePicture(made);
    const std::string plain = testing_support::ReadFile(made);
    std::vector<unsigned char> png(plain.begin(), plain.end());
    auto provenance = ProvenanceNow();
    provenance.detector = "cat";
    provenance.sensitivity = 0.5;
    // Two entries give "2 faces" in the text below, and the sensitivity 0.5 is printed with two
    // decimals as 0.50.
    provenance.faces = {{1, 2, 3, 4, 0}, {5, 6, 7, 8, 1}};
    std::string error;
    // The record is added to the bytes in memory, which makes them longer. The expected size
    // further down is therefore taken from this buffer, not from the picture as first written.
    ASSERT_TRUE(AddProvenanceToPng(png, provenance, error)) << error;
    testing_support::WriteFile(made, std::string(png.begin(), png.end()));
    UI().reloadCurDir();
    Act("made.png", "Propertis");
    EXPECT_EQ(Message(), "File:'made.png'\nPath:'" + PhotoDir().string() + "'\nSize " +
                             std::to_string(png.size()) + " B.\nMade by Umbrascan " +
                             provenance.version + ", cat detector at 0.50, 2 faces");
    Ok();
    ExpectIdle();
}

TEST_F(BrowserActionsTest, ShareSendsTheSelectionAndReloads) {
    std::vector<native::ShareRequest> sent;
    native::SetShareExecutorForTests([&](const native::ShareRequest& r) {
        sent.push_back(r);
        return std::string();
    });
    Start({"x.png"});
    Act("x.png", "Share");
    // The request is already there after the menu click, so sharing runs at once, without a
    // question box.
    ASSERT_EQ(sent.size(), 1u);
    const native::ShareRequest& r = sent[0];
    // The action for several files is used even when just one is sent.
    EXPECT_EQ(r.action, "android.intent.action.SEND_MULTIPLE");
    EXPECT_EQ(r.type, "image/png");
    EXPECT_EQ(r.subject, "The ghost photo.");
    EXPECT_EQ(r.chooserTitle, "The ghost photo.");
    EXPECT_EQ(r.text,
              "The ghost photo I'm shooting...\nView using app: 'Umbrascan'\n Get app from "
              "the website: " +
                  TLX_FileBrowseOption::UrlHomeApp + "\n Get app from the GooglePlay(Android): " +
                  TLX_FileBrowseOption::UrlAppGooglPlay +
                  "\n Get app from the AppStore(IOS):" + TLX_FileBrowseOption::UrlAppAppStore);
    ASSERT_EQ(r.streams.size(), 1u);
    EXPECT_FALSE(r.streams[0].viaFileProvider);
    EXPECT_EQ(r.streams[0].uri, "file://" + (PhotoDir() / "x.png").string());
    // After a successful share the selection is cleared and no box is left open.
    ExpectIdle();
}

// A non-empty string from the share function is an error text, and the box shows it after its own
// introduction. Since nothing is left to continue, both answers lead back to the idle state.
TEST_F(BrowserActionsTest, AFailedShareShowsItsErrorAndEitherAnswerEndsIt) {
    native::SetShareExecutorForTests(
        [](const native::ShareRequest&) { return std::string("'xdg-email' failed"); });
    Start({"x.png"});
    for (bool ok : {true, false}) {
        Act("x.png", "Share");
        EXPECT_EQ(Message(), "The files could not be shared: 'xdg-email' failed");
        EXPECT_EQ(Box().ButtonType, tlx::MsgBox::TLX_MsgButtonType::OK);
        if (ok)
            Ok();
        else
            Box().onBtnCancel();  // however the box gets its Cancel
        Frames(1);
        ExpectIdle();
    }
}

TEST_F(BrowserActionsTest, EmptyTableTextsFallBackToTheBuiltInOnes) {
    // A locale file that lacks the action texts leaves them empty.
    auto table = std::make_shared<TLX_FileBrowseLocale>();
    table->Btn_Delete = "Delete";
    // The table is set after SetUp has cleared the static one and before the browser opens;
    // TearDown drops it again.
    TLX_FileBrowserUI::curLocale = table;
    Start({"a.png"});
    Act("a.png", "Delete");
    // The table has no text for this question, so the built-in wording has to appear instead of an
    // empty box. The delete error and the create-folder question below are checked for the same
    // reason.
    EXPECT_EQ(Message(), "You really want to delete:'a.png' ?");
    fs::remove(PhotoDir() / "a.png");
    Ok();
    EXPECT_EQ(Message(), "Error delete file:'a.png'.\n\tContinue?");
    Cancel();
    ExpectIdle();
    Click("Button_AddFolder");
    EXPECT_EQ(Status(), TLX_MsgStatus::Show);
    EXPECT_EQ(Message(), "Create folder in '" + PhotoDir().string() + "'\n\n\tNew folder:");
}
