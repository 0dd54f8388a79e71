// The scroll-list browser's file actions on real files, through its menu
// buttons and its retained message box: the exact texts, the buttons each
// box offers, and the answers that go on, stop or reload.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/native/share.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/ExifFixture.h"
#include "tlx/FileBrowser/model/IOError.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/screens/FileActionSteps.h"
#include "tlx/FileBrowser/screens/ListBrowserFixture.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace tlx::FileBrowser;
using browser_test::ListBrowserTest;
using tlx::MsgBox::TLX_MsgButtonType;
using tlx::MsgBox::TLX_MsgStatus;

namespace {

// The helpers press the same widgets a user would, so a test runs the path from a row's controls
// through the action menu and the message box to the files on disk, and then checks both the box
// text and the folder.
class ListActionsTest : public ListBrowserTest {
  protected:
    // Unmounting comes before the base tear-down and uses EXPECT, not ASSERT: a failed ASSERT
    // would return here and skip the base class. mounted_ is empty unless the full-device test got
    // its mount.
    void TearDown() override {
        if (!mounted_.empty()) {
            EXPECT_EQ(std::system(("umount '" + mounted_.string() + "'").c_str()), 0);
        }
        ListBrowserTest::TearDown();
    }
    void Reload() {
        UIL().reloadCurDir();
        Frames(1);
    }
    // The select control toggles, so a second call on the same name takes the mark off again.
    void Select(const std::string& name) { Click(Part(name, "select")); }
    // Opens the menu on `name` (marking it) and presses `button` ("Copy", "Delete" ...).
    void Act(const std::string& name, const std::string& button) {
        Click(Part(name, "action"));
        // Builds the widget name from the caption part, so callers pass the spelling the widgets
        // use: "Propertis" gives PropertisLabel_BTN and "Shared" gives SharedLabel_BTN.
        Click(button + "Label_BTN");
    }
    void Ok() { Click("Ok_BTN"); }
    void Cancel() { Click("Cancel_BTN"); }
    void Type(const std::string& text) {
        if (text.empty()) {  // a script cannot type nothing
            auto* field = dynamic_cast<ui::InputField*>(Widget("input_FLD"));
            ASSERT_NE(field, nullptr);
            field->SetText("");
            return;
        }
        EXPECT_EQ(Run("type input_FLD " + text + "\nwait 1\n"), "");
    }
    // Gives a reference to the box's live text. Copy it, as the error test does with question,
    // when it has to be compared after the box has changed.
    const std::string& Message() { return BoxUI().msgText; }
    fs::path mounted_;
    // The box on screen with exactly these buttons.
    void ExpectButtons(bool ok, bool cancel) {
        EXPECT_TRUE(Visible("MsgBox_PNL"));
        EXPECT_EQ(Visible("Ok_BTN"), ok);
        EXPECT_EQ(Visible("Cancel_BTN"), cancel);
    }
    void ExpectIdle() {
        EXPECT_EQ(BoxUI().Status, TLX_MsgStatus::Hiden);
        EXPECT_FALSE(Visible("MsgBox_PNL"));
        EXPECT_EQ(UIL().pendingAction(), TLX_ActionsStandart::None);
        EXPECT_EQ(UIL().curFiles->getSelectCount(), 0);
    }
};

}  // namespace

// Copy works in two steps: the menu notes the pending action, then CopyBtn carries it out into the
// folder being shown. No other folder is opened here, so source and target are the same and both
// files collide with themselves.
TEST_F(ListActionsTest, CopyIntoTheSameFolderFailsPerFileAndOkGoesOn) {
    Start({"a.png", "b.png"});
    Select("a.png");
    Act("b.png", "Copy");
    ASSERT_EQ(UIL().pendingAction(), TLX_ActionsStandart::Copy);
    EXPECT_FALSE(UIL().isShowActionMenu);
    EXPECT_EQ(Run("expect-hidden ActionPanel\nexpect-hidden AddFolderBtn\n"
                  "expect-visible CopyBtn\nexpect-hidden MoveBtn\nexpect-visible ReloadDirBtn\n"),
              "");
    Click("CopyBtn");
    const std::string folder = PhotoDir().string();
    // The files are taken in list order, which is descending, so b.png comes before a.png although
    // a.png was marked first.
    EXPECT_EQ(Message(), "Cannot copy 'b.png' to '" + folder +
                             "':\na file or folder of that name exists already.\n\tContinue?");
    EXPECT_EQ(Widget("msg_TXT")->valueText(), Message());
    EXPECT_TRUE(Visible("ErrorBG_PNL"));
    ExpectButtons(true, true);
    Ok();
    EXPECT_EQ(Message(), "Cannot copy 'a.png' to '" + folder +
                             "':\na file or folder of that name exists already.\n\tContinue?");
    Ok();
    ExpectIdle();
}

TEST_F(ListActionsTest, MoveIntoAnotherFolderWithOneInTheWayAndTheCancelOfAPendingMove) {
    MakePicture(PhotoDir() / "target" / "x2.png");
    Start({"x1.png", "x2.png", "x3.png"});
    Select("x1.png");
    Select("x2.png");
    Act("x3.png", "Move");
    // Opening a folder keeps the move pending; MoveBtn then uses the folder now on screen as the
    // target.
    Click(Part("target", "main"));
    ASSERT_EQ(UIL().curFiles->curPath, (PhotoDir() / "target").string());
    Click("MoveBtn");
    // In list order x3, x2, x1: x3 is moved, x2 is in the way; Cancel drops x1.
    EXPECT_EQ(Message(), "Cannot move 'x2.png' to '" + (PhotoDir() / "target").string() +
                             "':\na file or folder of that name exists already.\n\tContinue?");
    Cancel();
    ExpectIdle();
    // Files moved before the cancel stay moved: x3.png is in the target, while x1.png was not
    // reached.
    EXPECT_TRUE(fs::exists(PhotoDir() / "target" / "x3.png"));
    EXPECT_TRUE(fs::exists(PhotoDir() / "x1.png"));
    EXPECT_EQ(Run("expect-value Row_0/title x3.png\nexpect-value Row_1/title x2.png\n"), "")
        << "the target listed again";
    // A pending move is dropped by the cancel control.
    Act("x3.png", "Move");
    // ReloadDirBtn doubles as the cancel control of a pending action; AddFolderBtn coming back
    // shows that the normal header is restored.
    Click("ReloadDirBtn");
    ExpectIdle();
    EXPECT_TRUE(Visible("AddFolderBtn"));
}

TEST_F(ListActionsTest, DeleteAsksWithTheFullSelectionAndAFullFolderStays) {
    Start({"a.png"});
    fs::create_directories(PhotoDir() / "empty");
    MakePicture(PhotoDir() / "full" / "inside.png");
    Reload();
    Select("full");
    Select("empty");
    Act("a.png", "Delete");
    // Names stand in list order, folders first and each group descending: full, empty, then a.png.
    EXPECT_EQ(Message(), "You really want to delete:'full, empty, a.png' ?");
    EXPECT_TRUE(Visible("InfoBG_PNL"));
    ExpectButtons(true, true);
    Ok();
    // The non-empty folder is the first to be tried and is refused, so the OK that follows proves
    // that one failure does not stop the other two deletions.
    EXPECT_EQ(Message(),
              "Error delete folder:'" + (PhotoDir() / "full").string() + "'.\n\tContinue?");
    Ok();
    ExpectIdle();
    EXPECT_TRUE(fs::exists(PhotoDir() / "full" / "inside.png"));
    EXPECT_FALSE(fs::exists(PhotoDir() / "empty"));
    EXPECT_FALSE(fs::exists(PhotoDir() / "a.png"));
    EXPECT_EQ(UIL().curFiles->Count(), 1);
}

TEST_F(ListActionsTest, RenameKeepsTheExtensionAndTheUnchangedNameDoesNothing) {
    Start({"a.png", "b.png"});
    Act("a.png", "Rename");
    EXPECT_EQ(Message(), "Rename:'a.png'\nNew name:");
    EXPECT_TRUE(Visible("input_FLD"));
    EXPECT_EQ(Widget("input_FLD")->valueText(), "a.png");
    Type("holiday");
    Ok();
    ExpectIdle();
    EXPECT_TRUE(fs::exists(PhotoDir() / "holiday.png"));
    // Both spellings come to the current name, "holiday" by way of the kept extension. They must
    // end quietly instead of reporting that the name exists, which the file itself would cause.
    for (const char* same : {"holiday.png", "holiday"}) {
        SCOPED_TRACE(same);
        Act("holiday.png", "Rename");
        Type(same);
        Ok();
        ExpectIdle();
        EXPECT_TRUE(fs::exists(PhotoDir() / "holiday.png"));
    }
}

TEST_F(ListActionsTest, RenameAndCreateFolderErrorsSayWhyAndOkAsksAgain) {
    const std::string exists = "a file or folder of that name exists already.";
    const struct {
        const char* button;  // "Rename" (of a.png) or "" (the new-folder button)
        const char* typed;
        std::string message;
    } cases[] = {
        {"Rename", "b.png", "Cannot rename 'a.png' to 'b.png':\n" + exists + "\n\tTry again?"},
        {"Rename", "bad/name.png",
         "Cannot rename 'a.png' to 'bad/name.png':\na name cannot hold '/' or '\\'.\n\tTry "
         "again?"},
        {"Rename", "back\\slash",
         "Cannot rename 'a.png' to 'back\\slash':\na name cannot hold "
         "'/' or '\\'.\n\tTry again?"},
        {"Rename", "..",
         "Cannot rename 'a.png' to '..':\n'.' and '..' cannot be names.\n\tTry "
         "again?"},
        {"Rename", "", "Cannot rename 'a.png' to '':\nthe name is empty.\n\tTry again?"},
        {"", "", "Cannot create the folder '':\nthe name is empty.\n\tTry again?"},
        {"", "b.png", "Cannot create the folder 'b.png':\n" + exists + "\n\tTry again?"},
    };
    Start({"a.png", "b.png"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.typed);
        if (*c.button)
            Act("a.png", c.button);
        else
            Click("AddFolderBtn");
        // A copy, because Message() refers to text that the error box is about to replace.
        const std::string question = Message();
        Type(c.typed);
        Ok();
        EXPECT_EQ(Message(), c.message);
        EXPECT_TRUE(Visible("ErrorBG_PNL"));
        ExpectButtons(true, true);
        // OK is "try again": the question comes back holding the typed name.
        Ok();
        EXPECT_EQ(Message(), question);
        EXPECT_EQ(Widget("input_FLD")->valueText(), c.typed);
        Cancel();
        ExpectIdle();
    }
    EXPECT_TRUE(fs::exists(PhotoDir() / "a.png"));
    EXPECT_TRUE(fs::is_regular_file(PhotoDir() / "b.png"));
}

TEST_F(ListActionsTest, CreateFolderMakesTheTypedFolder) {
    Start({});
    Click("AddFolderBtn");
    ASSERT_EQ(UIL().pendingAction(), TLX_ActionsStandart::CreateFolder);
    EXPECT_EQ(Message(), "Create folder in '" + PhotoDir().string() + "'\n\n\tNew folder:");
    Type("trip");
    Ok();
    ExpectIdle();
    EXPECT_TRUE(fs::is_directory(PhotoDir() / "trip"));
    EXPECT_EQ(Run("expect-value Row_0/title trip\n"), "");
    // Now the name belongs to a folder. In the error test above the taken name b.png belongs to a
    // file, and there the box complains.
    Click("AddFolderBtn");
    Type("trip");
    Ok();
    ExpectIdle();  // an existing name simply reloads
}

TEST_F(ListActionsTest, PropertiesOfAPhotoEndWithItsCameraData) {
    testing_support::WritePictureWithExif(PhotoDir() / "shot.jpg",
                                          testing_support::SampleCameraTags());
    Start({"plain.png"});
    const auto size = [this](const char* name) {
        return std::to_string(fs::file_size(PhotoDir() / name));
    };
    Act("plain.png", "Propertis");
    EXPECT_EQ(Message(), "File:'plain.png'\nPath:'" + PhotoDir().string() + "'\nSize " +
                             size("plain.png") + " B.");
    ExpectButtons(true, false);
    EXPECT_FALSE(UIL().isShowActionMenu);
    Ok();
    ExpectIdle();
    Act("shot.jpg", "Propertis");
    const auto entry = UIL().curFiles->getItem(Index("shot.jpg"));
    EXPECT_EQ(Message(), "File:'shot.jpg'\nPath:'" + PhotoDir().string() + "'\nSize " +
                             size("shot.jpg") + " B.\nOrientation:90 deg\nGPS:" +
                             entry->getGPSInfo() + "\nShooting date " + entry->getShotDate());
    // The expected text above is built from the entry's own GPS string and would match a bare " -
    // " as well; this makes sure a position was really read.
    EXPECT_NE(entry->getGPSInfo(), " - ");
    Ok();
    ExpectIdle();
}

// The braces look like a format placeholder. The name has to be put into the message without being
// read as a pattern itself.
TEST_F(ListActionsTest, PropertiesShowBracesInAFileNameAsTheyAre) {
    Start({"odd{0}name.png"});
    Act("odd{0}name.png", "Propertis");
    // 22 characters are the whole first line: 6 for File:', 14 for the name, 1 for the closing
    // quote and 1 for the line break.
    EXPECT_EQ(Message().substr(0, 22), "File:'odd{0}name.png'\n");
    Ok();
    ExpectIdle();
}

TEST_F(ListActionsTest, ShareSendsTheSelectionClosesTheMenuAndReloads) {
    std::vector<native::ShareRequest> sent;
    native::SetShareExecutorForTests([&](const native::ShareRequest& r) {
        sent.push_back(r);
        return std::string();
    });
    Start({"x.png", "y.png"});
    Select("y.png");
    Act("x.png", "Shared");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "image/png");
    EXPECT_EQ(sent[0].streams.size(), 2u);
    EXPECT_FALSE(UIL().isShowActionMenu);
    ExpectIdle();
}

TEST_F(ListActionsTest, AFailedShareSaysWhyAndEitherAnswerBringsTheListBack) {
    const std::string install =
        "Sharing needs the program 'xdg-email', which is not installed.\nInstall xdg-utils (for "
        "example: sudo apt install xdg-utils).";
    const struct {
        bool withTool;  // a stand-in executor that fails, else no mail tool at all
        std::string message;
    } cases[] = {
        {false, install},
        {true, "The files could not be shared: 'xdg-email' failed with exit status 3"},
    };
    // With this search path xdg-email is not found, which gives the install text of the first
    // case. That case has to come first, because the executor set for the second one stays in
    // place.
    testing_support::ShellOnlyPath path;
    Start({"x.png"});
    for (const auto& c : cases) {
        if (c.withTool)
            native::SetShareExecutorForTests([](const native::ShareRequest&) {
                return std::string("'xdg-email' failed with exit status 3");
            });
        for (bool ok : {true, false}) {
            SCOPED_TRACE(c.message + (ok ? " OK" : " Cancel"));
            Act("x.png", "Shared");
            EXPECT_EQ(Message(), c.message);
            ExpectButtons(true, true);
            if (ok)
                Ok();
            else
                Cancel();
            ExpectIdle();
            EXPECT_FALSE(UIL().isShowActionMenu);
            EXPECT_EQ(Run("expect-hidden ActionPanel\nexpect-visible FileViewListPanel\n"
                          "expect-value Row_0/title x.png\n"),
                      "");
        }
    }
}

TEST_F(ListActionsTest, ACopyOntoAFullDeviceSaysSoAndLeavesNothingThere) {
    const fs::path full = PhotoDir() / "full";
    fs::create_directories(full);
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + full.string() + "'";
    if (std::system((mount + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root): " << mount;
    mounted_ = full;
    {
        // Fill the device to its last byte.
        std::ofstream filler(full / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // 64 blocks of 4096 bytes make 256 KiB, four times the device's 64 KiB, so the writes run
        // out of room; the loop stops at the first failed one. Leaving the block closes the stream
        // before the copy starts.
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size());
    }
    Start({"a.png"});
    Act("a.png", "Copy");
    Click(Part("full", "main"));
    Click("CopyBtn");
    EXPECT_EQ(Message(), "Cannot copy 'a.png' to '" + full.string() +
                             "':\nthere is no space left on the device.\n\tContinue?");
    ExpectButtons(true, true);
    Ok();
    ExpectIdle();
    EXPECT_FALSE(fs::exists(full / "a.png"));
    std::vector<std::string> left;
    // Lists the whole folder, since a leftover of the broken copy could have another name than
    // a.png.
    for (const auto& entry : fs::directory_iterator(full))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"filler"});
}

TEST_F(ListActionsTest, EmptyTableTextsFallBackToTheBuiltInOnes) {
    TLX_FileBrowserUI_List::curLocale = std::make_shared<TLX_FileBrowseLocale>();
    Start({"a.png"});
    EXPECT_EQ(Widget("DeleteLabel_TXT")->valueText(), "Delete");
    Act("a.png", "Delete");
    EXPECT_EQ(Message(), "You really want to delete:'a.png' ?");
    // The file goes away while the question is still open, so the confirmed deletion fails. For a
    // file the error gives the bare name, for a folder the full path.
    fs::remove(PhotoDir() / "a.png");
    Ok();
    EXPECT_EQ(Message(), "Error delete file:'a.png'.\n\tContinue?");
    Cancel();
    ExpectIdle();
}

TEST(FileActionReasons, EachKindOfFailureHasItsWords) {
    using tlx::IOError;
    // Makes the error a failed write would give: a message and the error code behind it. Reason
    // chooses its words by the code, not by the message.
    const auto io = [](int error) {
        return IOError("cannot write 'x': " + std::generic_category().message(error),
                       {error, std::generic_category()});
    };
    const TLX_FileBrowseLocaleDft texts;
    const struct {
        std::string name;
        // A reference keeps the real exception type, which a copy into std::exception would cut
        // off. The temporaries bound to it live as long as cases, because the braces initialise an
        // aggregate; a constructor would end that.
        const std::exception& failure;
        const char* reason;
    } cases[] = {
        {"", std::invalid_argument("the name is empty"), "the name is empty."},
        {"a\\b", std::invalid_argument("separator"), "a name cannot hold '/' or '\\'."},
        {".", std::invalid_argument("dot"), "'.' and '..' cannot be names."},
        {"b", io(EEXIST), "a file or folder of that name exists already."},
        {"b", io(ENOSPC), "there is no space left on the device."},
        {"b", io(EDQUOT), "there is no space left on the device."},
        {"b", io(EACCES), "permission denied."},
        {"b", io(EPERM), "permission denied."},
        {"b", io(EIO), "cannot write 'x': Input/output error"},
        {"b", IOError("no code at all"), "no code at all"},
    };
    // A bad name is judged from the name itself: "a\b" has the failure text 'separator' but gets
    // the sentence about '/' and '\'. A code with no words of its own, like EIO, or an error
    // without a code shows the failure's own text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(FileActionSteps::Reason(&texts, &c.name, c.failure), c.reason);
    }
    // Without a typed name only the failure counts.
    const std::string empty;
    EXPECT_EQ(FileActionSteps::Reason(&texts, nullptr, io(EACCES)), "permission denied.");
    // Without a text table the built-in words are used, and the empty name wins over the failure
    // "x".
    EXPECT_EQ(FileActionSteps::Reason(nullptr, &empty, IOError("x")), "the name is empty.");
}
