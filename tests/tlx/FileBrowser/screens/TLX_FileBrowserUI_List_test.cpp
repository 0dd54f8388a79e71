// The scroll-list browser screen driven headless on real files: rows and
// previews, the recycled row views, categories, opening folders and files,
// selection and the action menu, the device picker, the choice of screen and
// a browser launched for no known kind.
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"
#include "app/cli/WindowOptions.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "app/browser_choice.h"
#include "platform/native/file_picker.h"
#include "platform/runner/app_runner.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/ExifFixture.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/screens/ListBrowserFixture.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"
#include "tlx/FileBrowser/screens/TLX_ItemListBehaviour.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace tlx::FileBrowser;
using browser_test::ListBrowserTest;

namespace {

// Drives the browser by scripts and clicks and reads the result from the row widgets, the listing
// and the scene. Row widgets are named by item number, as in Row_0/title, while Part finds a row's
// control by file name.
class ListScreenTest : public ListBrowserTest {
  protected:
    // Tests compare textures by pointer, so they count on LoadIcon handing out the same texture
    // for the same name.
    static std::shared_ptr<Texture2D> Stock(const char* name) { return ui::LoadIcon(name); }
};

}  // namespace

TEST_F(ListScreenTest, ShowsTheSaveFolderWithStockIconsThenPreviews) {
    fs::create_directories(PhotoDir() / "trip");
    Start({"a.png", "b.jpg"});
    ASSERT_EQ(ActiveName(), "UB_FileBrowser");
    EXPECT_FALSE(UIL().isShowCategories);
    EXPECT_EQ(UIL().curFiles->curPath, PhotoDir().string());
    // Folders come before files and each group runs in descending order, so trip is followed by
    // b.jpg and then a.png.
    EXPECT_EQ(Run("expect-value HeaderTitile_TXT /photo\n"
                  "expect-visible FileViewListPanel\nexpect-hidden CategoryPanel\n"
                  "expect-visible AddFolderBtn\nexpect-visible BackDirBtn\n"
                  "expect-visible ShowCategorBtn\nexpect-hidden CopyBtn\n"
                  "expect-hidden ReloadDirBtn\nexpect-hidden ActionPanel\n"
                  "expect-value Row_0/title trip\nexpect-value Row_1/title b.jpg\n"
                  "expect-value Row_2/title a.png\nexpect-visible Row_2/main\n"
                  "expect-visible Row_2/action\nexpect-visible Row_2/select\n"),
              "");
    EXPECT_EQ(Icon("trip").sprite.texture, Stock("Icon_Folder"));
    // Previews arrive later from a loader, so rows start with stock icons and change over the next
    // frames.
    AwaitPreviews();
    for (const char* name : {"a.png", "b.jpg"}) {
        SCOPED_TRACE(name);
        const auto entry = UIL().curFiles->getItem(Index(name));
        ASSERT_FALSE(entry->PreviewIcon().empty());
        EXPECT_EQ(Icon(name).sprite.texture, entry->PreviewIcon().texture);
        EXPECT_EQ(Icon(name).rotationDegrees, 0);
        EXPECT_TRUE(Adapter().HolderOf(Index(name))->curBehaviour->isSetPreviewIcon);
    }
    EXPECT_EQ(Icon("trip").sprite.texture, Stock("Icon_Folder"));
}

TEST_F(ListScreenTest, OnlyTheRowsOnScreenExistAndScrollingReusesThem) {
    // Starting at 100 gives three digits throughout, so that sorting by name is also sorting by
    // number: dir100 to dir159.
    for (int i = 0; i < 60; ++i)
        fs::create_directories(PhotoDir() / ("dir" + std::to_string(100 + i)));
    Start({});
    ASSERT_EQ(UIL().curFiles->Count(), 60);
    // Rounded up so that a row cut off at the bottom counts. When the list stands between two rows
    // one more can be partly visible, which is the extra view allowed below.
    const int fit = static_cast<int>(std::ceil(List().screenRect().height / List().rowHeight()));
    const int views = Adapter().rowViewCount();
    EXPECT_GE(views, fit);
    EXPECT_LE(views, fit + 1);
    // Guards against a list so tall that the two checks above would hold with a view for nearly
    // every one of the 60 entries.
    EXPECT_LT(views, 20);
    // Folders sort descending: dir159 first.
    std::vector<int> opened;
    // Replaces the screen's own action, so a press is recorded and does not open the folder. Row
    // 57 must hand over dir102, as 159 - 57 = 102.
    Adapter().onMainBtnEvent = [&](const std::shared_ptr<TLX_File>& entry, int row) {
        EXPECT_EQ(entry->FileName, "dir" + std::to_string(159 - row));
        opened.push_back(row);
    };
    // Down to the end and back up again, a few rows at a time.
    for (int pass = 0; pass < 2; ++pass) {
        // Steps of two and a half rows stop in the middle of a row every other time, where one
        // more view can be needed.
        for (float y = 0; y <= List().maxOffset().y; y += 2.5f * List().rowHeight()) {
            List().SetContentOffset({0, pass == 0 ? y : List().maxOffset().y - y});
            Frames(1);
        }
    }
    // The second pass ended near the top; this goes to the exact end, where row 59 is shown.
    List().SetContentOffset({0, List().maxOffset().y});
    Frames(1);
    EXPECT_EQ(Adapter().rowViewCount(), views) << "scrolling makes no new row views";
    // Views carry the number of the item they show, so with the list at its end none is called
    // Row_0.
    EXPECT_EQ(Widget("Row_0"), nullptr);
    EXPECT_EQ(Run("expect-value Row_59/title dir100\nclick Row_57/main\nwait 1\n"), "");
    // A view that kept the handlers of its earlier rows would report more than one press here.
    EXPECT_EQ(opened, std::vector<int>{57}) << "one press, one main action";
    List().SetContentOffset({0, 0});
    Frames(1);
    EXPECT_EQ(Run("click Row_1/main\nwait 1\n"), "");
    EXPECT_EQ(opened, (std::vector<int>{57, 1}));
}

TEST_F(ListScreenTest, APortraitPreviewTurnsAndTheReusedRowShowsAFolderUpright) {
    testing_support::ExifTags tags;
    // Orientation 6 means the picture has to be turned by 90 degrees to stand upright, the angle
    // used below.
    tags.orientation = 6;
    testing_support::WritePictureWithExif(PhotoDir() / "portrait.jpg", tags, 48, 64);
    // Two folders are needed: they sort as inner2, inner1, which puts a folder at item 1, the
    // place the photo has in the parent.
    fs::create_directories(PhotoDir() / "sub" / "inner1");
    fs::create_directories(PhotoDir() / "sub" / "inner2");
    Start({});
    // "sub" then "portrait.jpg": the photo is item 1.
    ASSERT_EQ(Index("portrait.jpg"), 1);
    AwaitPreviews();
    auto* holder = Adapter().HolderOf(1);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->curBehaviour->isSetPreviewIcon);
    EXPECT_EQ(Icon("portrait.jpg").rotationDegrees, TLX_ItemListBehaviour::PreviewRotation(90));
    EXPECT_EQ(TLX_ItemListBehaviour::PreviewRotation(90), -90) << "clockwise on screen";
    EXPECT_EQ(TLX_ItemListBehaviour::PreviewRotation(180), -180);
    EXPECT_EQ(TLX_ItemListBehaviour::PreviewRotation(270), -270);
    // In "sub", item 1 is the folder "inner1", shown by the same row view.
    EXPECT_EQ(Run("click Row_0/main\nwait 1\nexpect-value Row_1/title inner1\n"), "");
    // The same holder proves that the row view was reused, so the checks after it show that the
    // preview flag, icon and rotation left by the photo were reset.
    EXPECT_EQ(Adapter().HolderOf(1), holder);
    EXPECT_FALSE(holder->curBehaviour->isSetPreviewIcon);
    EXPECT_EQ(Icon("inner1").sprite.texture, Stock("Icon_Folder"));
    EXPECT_EQ(Icon("inner1").rotationDegrees, 0);
}

TEST_F(ListScreenTest, ABmpPhotoKeepsTheVideoIconAndGetsNoPreview) {
    MakePicture(PhotoDir() / "old.bmp");
    Start({"new.png"});
    AwaitPreviews();
    EXPECT_EQ(Icon("old.bmp").sprite.texture, Stock("Icon_FileVideo"));
    EXPECT_FALSE(Adapter().HolderOf(Index("old.bmp"))->curBehaviour->isSetPreviewIcon);
    // Shows that previews had arrived by now, so the bmp lacks one by rule and not because the
    // test looked too early.
    EXPECT_NE(Icon("new.png").sprite.texture, Stock("Icon_FilePhoto"));
}

TEST_F(ListScreenTest, GoingUpGivesTheRowsPreviewsAgainAndReusesTheOnesMade) {
    MakePicture(PhotoDir() / "top.png");
    MakePicture(PhotoDir() / "trip" / "inside.png");
    Start({});
    AwaitPreviews();
    // Kept to compare by pointer after the way back: the same texture means the preview was reused
    // and not made again.
    const auto made = Icon("top.png").sprite.texture;
    ASSERT_NE(made, Stock("Icon_FilePhoto"));
    Click(Part("trip", "main"));
    ASSERT_EQ(UIL().curFiles->curPath, (PhotoDir() / "trip").string());
    AwaitPreviews();
    // A photo saved meanwhile has no preview yet: the loader makes it.
    MakePicture(PhotoDir() / "later.png");
    Click("BackDirBtn");
    ASSERT_EQ(UIL().curFiles->curPath, PhotoDir().string());
    AwaitPreviews();
    EXPECT_EQ(Icon("top.png").sprite.texture, made);
    EXPECT_NE(Icon("later.png").sprite.texture, Stock("Icon_FilePhoto"));
    EXPECT_FALSE(Icon("later.png").sprite.empty());
    // Back down and up again from a folder opened by a viewer's return.
    TLX_FileBrowseOption::returnPath = (PhotoDir() / "trip").string();
    TLX_FileBrowseOption::standartType = TLX_FileStandartType::Photo;
    Open(540, 960, 160, "UB_FileBrowser");
    Click("BackDirBtn");
    AwaitPreviews();
    EXPECT_NE(Icon("top.png").sprite.texture, Stock("Icon_FilePhoto"));
    // An empty sprite would also differ from the stock icon, so the check above is not enough
    // alone.
    EXPECT_FALSE(Icon("top.png").sprite.empty());
}

TEST_F(ListScreenTest, CategoryViewsShowEveryStartFolderAndOpenIt) {
    MakePicture(PicturesDir() / "camera.jpg");
    Start({});
    // keys name both the widgets and the icons, texts are the captions at the same index. Both
    // arrays have to keep the same order.
    const char* keys[] = {"Save", "MyPhoto", "MyDocuments", "Downloads"};
    const char* texts[] = {"Saved", "My Photo", "My Documents", "Downloads"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(keys[k]);
        auto* view = Widget(std::string("Cat_") + keys[k]);
        ASSERT_NE(view, nullptr);
        auto* title = dynamic_cast<ui::Text*>(Widget(std::string("Cat_") + keys[k] + "/title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text, texts[k]);
        auto* icon = dynamic_cast<ui::Image*>(Widget(std::string("Cat_") + keys[k] + "/icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->sprite.texture, Stock((std::string("Icon_Categor_") + keys[k]).c_str()));
    }
    // The panel is hidden once the start folder is open; shown, a view opens its folder.
    EXPECT_FALSE(Visible("Cat_MyPhoto"));
    // The flag is set directly because ShowCategorBtn would ask the desktop's file picker first.
    // The panels follow it in the next frame, hence the wait.
    UIL().isShowCategories = true;
    EXPECT_EQ(Run("wait 1\nexpect-visible CategoryPanel\nexpect-hidden FileViewListPanel\n"
                  "expect-hidden AddFolderBtn\nexpect-hidden ShowCategorBtn\n"
                  "expect-hidden BackDirBtn\n"),
              "");
    EXPECT_EQ(UIL().HeaderTitile_TXT->text, "") << "no title over the categories";
}

TEST_F(ListScreenTest, APressedCategoryViewOpensItsFolder) {
    MakePicture(PicturesDir() / "camera.jpg");
    Start({});
    UIL().isShowCategories = true;
    EXPECT_EQ(Run("wait 1\nclick Cat_MyPhoto\nwait 1\nexpect-hidden CategoryPanel\n"
                  "expect-value Row_0/title camera.jpg\n"),
              "");
    EXPECT_EQ(UIL().curFiles->curPath, PicturesDir().string());
}

TEST_F(ListScreenTest, OpeningAFolderThenAFileHandsOverAndReturnReopensTheFolder) {
    MakePicture(PhotoDir() / "trip" / "one.png");
    MakePicture(PhotoDir() / "trip" / "two.jpg");
    Start({});
    const std::string trip = (PhotoDir() / "trip").string();
    ASSERT_EQ(Run("click " + Part("trip", "main") +
                  "\nwait 1\nexpect-value HeaderTitile_TXT /photo/trip\n"),
              "");
    ASSERT_EQ(UIL().curFiles->curPath, trip);
    const auto listing = UIL().curFiles;
    const int row = Index("one.png");
    EXPECT_EQ(Run("click " + Part("one.png", "main") + "\nwait 1\nexpect-scene UB_ImageViewer\n"),
              "");
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, trip + "/one.png");
    EXPECT_EQ(TLX_FileBrowseOption::iSelectFile, row);
    EXPECT_EQ(TLX_FileBrowseOption::curFiles, listing) << "the listing itself, not a copy";
    EXPECT_EQ(UB_Options::returnSceene, "UB_FileBrowser");
    EXPECT_EQ(TLX_FileBrowseOption::returnPath, trip);
    // The viewer's back control returns to the browser, in the same folder.
    SceneManager::LoadScene(UB_Options::returnSceene);
    Frames(2);
    EXPECT_FALSE(UIL().isShowCategories);
    EXPECT_EQ(UIL().curFiles->curPath, trip);
    EXPECT_EQ(Run("expect-value Row_0/title two.jpg\nexpect-hidden CategoryPanel\n"), "");
    // The hand-over set UB_Options::returnSceene to the browser itself. Leaving must still go to
    // the scene the browser was started from, or it would open itself again.
    EXPECT_EQ(Run("click BackSceenBtn\nwait 1\nexpect-scene UB_WebCam\n"), "");
}

TEST_F(ListScreenTest, TheIconTogglesTheMarkAndTheActionsButtonOpensTheMenu) {
    Start({"a.png", "b.png"});
    EXPECT_EQ(Run("click " + Part("a.png", "select") + "\nwait 1\nexpect-visible " +
                  Part("a.png", "mark") + "\n"),
              "");
    EXPECT_TRUE(UIL().curFiles->getItem(Index("a.png"))->isSelect);
    EXPECT_EQ(Run("click " + Part("a.png", "select") + "\nwait 1\nexpect-hidden " +
                  Part("a.png", "mark") + "\n"),
              "");
    EXPECT_EQ(UIL().curFiles->getSelectCount(), 0);
    // The actions button marks the entry and opens the menu; cancel takes a single mark off.
    EXPECT_EQ(Run("click " + Part("b.png", "action") +
                  "\nwait 1\nexpect-visible ActionPanel\nexpect-value HeaderLabel_TXT b.png\n"
                  "expect-hidden AddFolderBtn\nexpect-hidden BackDirBtn\n"
                  "expect-visible ShowCategorBtn\nexpect-visible " +
                  Part("b.png", "mark") + "\nclick ActionCancelBtn\nwait 1\n" +
                  "expect-hidden ActionPanel\nexpect-hidden " + Part("b.png", "mark") + "\n"),
              "");
    EXPECT_EQ(UIL().curFiles->getSelectCount(), 0);
    // With two marked, cancel keeps both.
    EXPECT_EQ(
        Run("click " + Part("a.png", "select") + "\nwait 1\nclick " + Part("b.png", "action") +
            "\nwait 1\nexpect-value HeaderLabel_TXT b.png, a.png\n"
            "click ActionCancelBtn\nwait 1\n"),
        "");
    EXPECT_EQ(UIL().curFiles->getSelectCount(), 2);
}

// Each case marks some entries, then opens the menu on a further one, which marks that too. Rename
// needs a single entry, properties a single file, and a folder in the selection rules out copy,
// move and share; so a.png with dir leaves Delete, and dir alone leaves Delete and Rename.
TEST_F(ListScreenTest, TheMenuOffersTheActionsThatFitTheSelection) {
    fs::create_directories(PhotoDir() / "dir");
    Start({"a.png", "b.png"});
    const std::vector<std::string> all = {"CopyLabel_BTN",   "MoveLabel_BTN",
                                          "SharedLabel_BTN", "DeleteLabel_BTN",
                                          "RenameLabel_BTN", "PropertisLabel_BTN"};
    struct Case {
        std::vector<const char*> marked;
        const char* opened;
        std::vector<std::string> shown;
    } cases[] = {
        {{}, "a.png", all},
        {{"a.png"},
         "b.png",
         {"CopyLabel_BTN", "MoveLabel_BTN", "SharedLabel_BTN", "DeleteLabel_BTN"}},
        {{"a.png"}, "dir", {"DeleteLabel_BTN"}},
        {{}, "dir", {"DeleteLabel_BTN", "RenameLabel_BTN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        // Clears the marks of the previous case, because cancel takes off a single mark but keeps
        // two.
        UIL().reloadCurDir();
        Frames(1);
        for (const char* name : c.marked) Click(Part(name, "select"));
        Click(Part(c.opened, "action"));
        for (const std::string& button : all) {
            const bool want = std::find(c.shown.begin(), c.shown.end(), button) != c.shown.end();
            EXPECT_EQ(Visible(button), want) << button;
        }
        Click("ActionCancelBtn");
    }
    // The captions are the table's button texts.
    const std::pair<const char*, const char*> captions[] = {{"CopyLabel_TXT", "Copy"},
                                                            {"MoveLabel_TXT", "Move"},
                                                            {"DeleteLabel_TXT", "Delete"},
                                                            {"RenameLabel_TXT", "Rename"},
                                                            {"PropertisLabel_TXT", "Properties"},
                                                            {"SharedLabel_TXT", "Share"}};
    for (const auto& [name, text] : captions) EXPECT_EQ(Widget(name)->valueText(), text) << name;
}

TEST_F(ListScreenTest, ShowCategoriesOpensThePickerAndACancelLeavesTheFolder) {
    std::vector<std::string> asked;
    std::string answer;
    native::SetFilePickerForTests([&](const std::vector<std::string>& types) {
        asked = types;
        return answer;
    });
    MakePicture(PicturesDir() / "picked.jpg");
    Start({"a.png"});
    Click("ShowCategorBtn");
    Frames(1);
    EXPECT_EQ(asked, std::vector<std::string>{"image/*"});
    EXPECT_EQ(ActiveName(), "UB_FileBrowser");
    EXPECT_FALSE(UIL().isShowCategories);
    EXPECT_EQ(UIL().curFiles->curPath, PhotoDir().string());
    EXPECT_EQ(Run("expect-value Row_0/title a.png\nexpect-visible FileViewListPanel\n"), "");
    // A picked file opens in the photo viewer with its folder.
    answer = (PicturesDir() / "picked.jpg").string();
    Click("ShowCategorBtn");
    Frames(2);
    EXPECT_EQ(ActiveName(), "UB_ImageViewer");
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, answer);
    EXPECT_EQ(UB_Options::returnSceene, "UB_FileBrowser");
    ASSERT_NE(TLX_FileBrowseOption::curFiles, nullptr);
    EXPECT_EQ(TLX_FileBrowseOption::curFiles->curPath, PicturesDir().string());
}

TEST_F(ListScreenTest, VideosIncludeMovFilesAndQuitWithoutReturnEndsTheApp) {
    fs::create_directories(DataDir() / "video");
    // The contents do not matter for listing. c.mkv matches none of the filters and is left out,
    // so the count is 2.
    for (const char* name : {"a.mov", "b.avi", "c.mkv"})
        testing_support::WriteFile(DataDir() / "video" / name, "x");
    TLX_FileBrowseOption::standartType = TLX_FileStandartType::Video;
    Open(540, 960, 160, "UB_FileBrowser");
    EXPECT_EQ(UIL().typeFile->name, "video");
    EXPECT_EQ(UIL().typeFile->FileFilters,
              (std::vector<std::string>{"*.mp4", "*.avi", "*.mjpeg", "*.mov"}));
    // The immediate-mode browser's video type stays at three filters, against the four of this
    // screen.
    EXPECT_EQ(TLX_FileBrowserUI::initForVideoFile()->FileFilters.size(), 3u);
    EXPECT_EQ(TLX_FileBrowseOption::openCatName, "Save");
    EXPECT_EQ(Run("expect-value Row_0/title b.avi\nexpect-value Row_1/title a.mov\n"), "");
    EXPECT_EQ(UIL().curFiles->Count(), 2);
    Run("click BackSceenBtn\n");
    // No return scene was set, unlike in the next test, so leaving ends the program.
    EXPECT_TRUE(Engine::Get().quitting());
}

// No kind is chosen before opening, so there is neither a file type nor a listing, and the screen
// must still draw and let the user leave.
TEST_F(ListScreenTest, ABrowserWithNoKnownKindShowsOnlyItsLeaveControl) {
    TLX_FileBrowseOption::returnSceene = "UB_MainMenu";
    Open(540, 960, 160, "UB_FileBrowser");
    Frames(3);
    EXPECT_EQ(UIL().typeFile, nullptr);
    EXPECT_EQ(UIL().curFiles, nullptr);
    EXPECT_EQ(Widget("Cat_Save"), nullptr);
    EXPECT_EQ(Run("expect-visible BackSceenBtn\nexpect-hidden AddFolderBtn\n"
                  "expect-hidden BackDirBtn\nexpect-hidden ShowCategorBtn\n"),
              "");
    EXPECT_EQ(UIL().HeaderTitile_TXT->text, "");
    // The buttons for these are hidden, so they are called directly. With curFiles null they have
    // to return without touching a listing or leaving an action pending.
    UIL().onBackDirBtn();
    UIL().reloadCurDir();
    UIL().ActionCreateFolderStart();
    UIL().ActionListCancel();
    EXPECT_EQ(UIL().pendingAction(), TLX_ActionsStandart::None);
    EXPECT_EQ(Run("click BackSceenBtn\nwait 1\nexpect-scene UB_MainMenu\n"), "");
}

TEST_F(ListScreenTest, TheBackKeyLeavesTheBrowser) {
    Start({});
    EXPECT_EQ(Run("key back\nwait 2\nexpect-scene UB_WebCam\n"), "");
}

// The setting and the command-line option choosing the screen.
class BrowserChoiceTest : public ListBrowserTest {
  protected:
    // Opens the browser scene and tells which screen it built: true for the immediate-mode one.
    // The EXPECT_NE demands exactly one of the two components, since both or neither would make
    // the values equal.
    bool ImmediateMode() {
        Open(540, 960, 160, "UB_FileBrowser");
        Scene* scene = Engine::Get().ActiveScene();
        const bool imgui = scene->FindComponent<TLX_FileBrowserUI>() != nullptr;
        EXPECT_NE(imgui, scene->FindComponent<TLX_FileBrowserUI_List>() != nullptr);
        // The choice is made when the scene is built, so the engine is thrown away to let the next
        // call choose anew. scene must not be used after this; the answer was copied before.
        Engine::Destroy();
        return imgui;
    }
};

TEST_F(BrowserChoiceTest, TheSettingAndTheOptionChooseTheScreen) {
    app::SetBrowserOption("");
    EXPECT_FALSE(ImmediateMode()) << "the scroll-list screen by default";
    Prefs::Instance().SetString("browser", "imgui");
    EXPECT_TRUE(ImmediateMode());
    app::SetBrowserOption("list");
    EXPECT_FALSE(ImmediateMode()) << "the option wins over the setting";
    // Takes the option away again, so that the unknown setting below is what counts.
    app::SetBrowserOption("");
    Prefs::Instance().SetString("browser", "grid");
    // Started before the browser opens, or the warning would be missed; the unknown value falls
    // back to the scroll-list screen.
    testing_support::LogCapture log;
    EXPECT_FALSE(ImmediateMode());
    EXPECT_TRUE(log.Contains("unknown browser setting 'grid'"));
}

TEST(BrowserOption, TheCommandLineTakesImguiOrList) {
    for (const char* value : {"imgui", "list"}) {
        std::vector<std::string> args = {"--browser", value, "--headless"};
        AppOptions options;
        std::string error;
        ASSERT_TRUE(cli::ParseWindowOptions(args, options, error)) << error;
        EXPECT_EQ(app::BrowserVariant(), value);
        EXPECT_TRUE(args.empty());
    }
    // This form joins name and value with an equals sign, and the unknown value is refused with a
    // message naming it.
    std::vector<std::string> args = {"--browser=grid"};
    AppOptions options;
    std::string error;
    EXPECT_FALSE(cli::ParseWindowOptions(args, options, error));
    EXPECT_EQ(error, "--browser needs imgui or list, not 'grid'");
}

TEST_F(ListScreenTest, WithoutADesktopPickerTheOwnCategoriesShowAndABoxSaysWhy) {
    // Hides zenity and kdialog from the search path for as long as path lives, so that opening the
    // picker fails.
    testing_support::ShellOnlyPath path;
    Start({"a.png"});
    ASSERT_FALSE(UIL().isShowCategories);
    Click("ShowCategorBtn");
    // The failure may come some frames after the press, so the test runs frames until the
    // categories appear, and stops if they do not.
    ASSERT_TRUE(FramesUntil([&] { return UIL().isShowCategories; }));
    Frames(1);
    EXPECT_EQ(ActiveName(), "UB_FileBrowser");
    EXPECT_EQ(UIL().ErrHelper->msgText,
              "No desktop file dialog (zenity or kdialog) is installed, so the browser's own "
              "categories are shown.\nInstall zenity or kdialog (for example: sudo apt install "
              "zenity).");
    // The box lies over the categories: OK closes it and leaves them usable, which the press on
    // Cat_Save then shows.
    EXPECT_EQ(Run("expect-visible MsgBox_PNL\nexpect-visible Ok_BTN\nexpect-hidden Cancel_BTN\n"
                  "click Ok_BTN\nwait 1\nexpect-hidden MsgBox_PNL\nexpect-visible CategoryPanel\n"
                  "expect-visible Cat_Save\nexpect-hidden FileViewListPanel\n"),
              "");
    Click("Cat_Save");
    EXPECT_FALSE(UIL().isShowCategories);
    EXPECT_EQ(UIL().curFiles->curPath, PhotoDir().string());
}

TEST_F(ListScreenTest, ANoticeForTheBrowserIsShownOnceWhenItOpens) {
    // Set before Start, because the browser looks for the notice when it opens.
    TLX_FileBrowseOption::noticeOnOpen = "Why the browser opened.";
    Start({"a.png"});
    EXPECT_EQ(UIL().ErrHelper->msgText, "Why the browser opened.");
    EXPECT_EQ(Run("expect-visible MsgBox_PNL\nclick Ok_BTN\nwait 1\nexpect-hidden MsgBox_PNL\n"
                  "expect-value Row_0/title a.png\n"),
              "");
    // Emptied once shown, so the next browser to open does not repeat it.
    EXPECT_EQ(TLX_FileBrowseOption::noticeOnOpen, "");
}
