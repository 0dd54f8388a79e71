// The immediate-mode browser screen driven headless: launch and return,
// categories, opening folders and files, the layout metrics, the scroll
// target, selection, the action menu and the back key.
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/gui/imgui_pass.h"
#include "platform/services/paths.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/screens/BrowserFixture.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserControl.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace tlx::FileBrowser;
using browser_test::BrowserTest;

namespace {

// Adds nothing to the shared fixture. GoogleTest requires a suite to use one fixture class, so
// this subclass gives these tests a suite name of their own while Open, LaunchPhotos, Row, Click
// and Frames come from BrowserTest.
class BrowserScreenTest : public BrowserTest {};

}  // namespace

TEST_F(BrowserScreenTest, LaunchOpensTheSaveFolderAndQuitReturnsToTheLauncher) {
    // Made before the launch, so the first listing already has a row for the File_0 check.
    MakePicture(PhotoDir() / "a.png");
    Open();
    LaunchPhotos();
    ASSERT_EQ(ActiveName(), "UB_FileBrowser");
    // Launching records the scene it came from; the leave control at the end of this test goes
    // back there.
    EXPECT_EQ(TLX_FileBrowseOption::returnSceene, "UB_WebCam");
    EXPECT_FALSE(UI().isShowCategories);
    EXPECT_EQ(UI().curFiles->curPath, PhotoDir().string());
    EXPECT_EQ(Run("expect-value CurPath " + PhotoDir().string() +
                  "\nexpect-visible File_0\nexpect-visible Button_AddFolder\n"),
              "");
    EXPECT_FALSE(Drawn("ButtonStdAction_Copy"));  // no pending copy
    EXPECT_EQ(Run("click Button_BackSceen\nwait 1\nexpect-scene UB_WebCam\n"), "");
}

TEST_F(BrowserScreenTest, QuitWithNoReturnScreenEndsTheApp) {
    // The browser is opened directly as the start scene, without LoadBrowser, so the kind and
    // category have to be in the static options before Open builds the screen.
    TLX_FileBrowseOption::standartType = TLX_FileStandartType::Video;
    TLX_FileBrowseOption::openCatName = "Save";
    Open(540, 960, 160, "UB_FileBrowser");
    EXPECT_EQ(UI().curFiles->curPath, (DataDir() / "video").string());
    EXPECT_EQ(UI().typeFile->name, "video");
    Run("click Button_BackSceen\n");
    // With nowhere to return to, the same control asks the engine to quit instead of loading a
    // scene.
    EXPECT_TRUE(Engine::Get().quitting());
}

TEST_F(BrowserScreenTest, ABrowserWithNoKnownKindStillDrawsItsLeaveControl) {
    TLX_FileBrowseOption::returnSceene = "UB_MainMenu";
    Open(540, 960, 160, "UB_FileBrowser");
    // With no kind chosen both pointers stay null, so the drawing code must not touch the type or
    // the listing. Only what needs neither, such as the leave control, can be drawn.
    EXPECT_EQ(UI().typeFile, nullptr);
    EXPECT_EQ(UI().curFiles, nullptr);
    EXPECT_FALSE(Drawn("Button_AddFolder"));
    EXPECT_FALSE(Drawn("CurPath"));
    EXPECT_EQ(Run(""
                  "click Button_BackSceen\nwait 1\nexpect-scene UB_MainMenu\n"),
              "");
}

TEST_F(BrowserScreenTest, OpeningAFolderThenAFileHandsTheListingToTheViewer) {
    MakePicture(PhotoDir() / "trip" / "one.png");
    MakePicture(PhotoDir() / "trip" / "two.jpg");
    Open();
    LaunchPhotos();
    const std::string trip = (PhotoDir() / "trip").string();
    // A planted value. Without it the -1 expected below could be just the untouched starting state
    // rather than a reset on entering the folder.
    UI().scrolTo = 3;
    ASSERT_EQ(Run("click File_" + Row("trip") + "\nwait 1\nexpect-value CurPath " + trip + "\n"),
              "");
    EXPECT_EQ(UI().scrolTo, -1);
    // Just the two pictures: the parent folder does not get a row of its own.
    ASSERT_EQ(UI().curFiles->Count(), 2);
    const std::string row = Row("one.png");
    // Kept before the click because the click leaves the browser scene, and the handed-over
    // listing has to be compared with this one.
    const auto listing = UI().curFiles;
    ASSERT_EQ(Run("click File_" + row + "\nwait 1\nexpect-scene UB_ImageViewer\n"), "");
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, trip + "/one.png");
    EXPECT_EQ(TLX_FileBrowseOption::iSelectFile, std::stoi(row));
    EXPECT_EQ(TLX_FileBrowseOption::curFiles, listing);  // the listing itself, not a copy
    EXPECT_EQ(TLX_FileBrowseOption::returnPath, trip);
    // Two return scenes are in play: UB_Options holds the viewer's way back to the browser, while
    // TLX_FileBrowseOption keeps the browser's own way back to its launcher. Mixing them up would
    // break the last step of this test.
    EXPECT_EQ(UB_Options::returnSceene, "UB_FileBrowser");
    // The viewer's back control: the browser reopens the same folder.
    Engine::Get().LoadScene(UB_Options::returnSceene);
    // The load takes effect while frames run, so the new browser screen is only looked at
    // afterwards.
    Frames(2);
    EXPECT_FALSE(UI().isShowCategories);
    EXPECT_EQ(UI().curFiles->curPath, trip);
    // Quitting still goes to the screen that launched the browser.
    EXPECT_EQ(Run("click Button_BackSceen\nwait 1\nexpect-scene UB_WebCam\n"), "");
}

TEST_F(BrowserScreenTest, CategoriesListOpenAndComeBack) {
    MakePicture(PicturesDir() / "camera.jpg");
    Open();
    TLX_FileBrowseOption::openCatName = "";
    TLX_FileBrowseOption::LoadBrowser(TLX_FileStandartType::Photo);
    Frames(3);
    ASSERT_TRUE(UI().isShowCategories);
    // A reference into the current screen's type. Use it only before the scene change further
    // down, which builds a new screen.
    const auto& cats = UI().typeFile->Categories;
    ASSERT_EQ(cats.Count(), 4);
    // Parallel arrays: the key identifies a category and ends its control names, the name is the
    // text shown. They can differ, as with "Save" and "Saved".
    const char* keys[] = {"Save", "MyPhoto", "MyDocuments", "Downloads"};
    const char* names[] = {"Saved", "My Photo", "My Documents", "Downloads"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(cats.getItem(k)->name, keys[k]);
        EXPECT_EQ(Run(std::string("expect-value Cat_") + keys[k] + " " + names[k] + "\n"), "");
    }
    // No new-folder control over the category list.
    EXPECT_FALSE(Drawn("Button_AddFolder"));
    // camera.jpg, made at the start, is what fills File_0 here. The second click goes from the
    // listing back to the categories.
    EXPECT_EQ(Run("click CatIcon_MyPhoto\nwait 1\n"
                  "expect-value CurPath " +
                  PicturesDir().string() +
                  "\nexpect-visible File_0\nclick Button_ShowCategore\nwait 1\n"
                  "expect-visible Cat_Save\n"),
              "");
    EXPECT_TRUE(UI().isShowCategories);
    // An unknown key shows the list too.
    Engine::Get().LoadScene("UB_WebCam");
    // The launcher has to be the active scene first, so that the next launch starts a new browser
    // and reads the changed category.
    Frames(1);
    TLX_FileBrowseOption::openCatName = "Nowhere";
    TLX_FileBrowseOption::LoadBrowser(TLX_FileStandartType::Photo);
    Frames(2);
    EXPECT_TRUE(UI().isShowCategories);
}

TEST_F(BrowserScreenTest, PhotoAndVideoTypes) {
    // Set before the type is built, because the photo type is expected to carry this scene.
    // Neither builder needs an open screen: this test never calls Open.
    TLX_FileBrowseOption::mainActionScene = "UB_ImageViewer";
    auto photo = TLX_FileBrowserUI::initForPhotoFile();
    ASSERT_NE(photo, nullptr);
    // Compared as a vector, so the order of the filters counts as well as their content.
    EXPECT_EQ(photo->FileFilters, (std::vector<std::string>{"*.bmp", "*.jpg", "*.jpeg", "*.png"}));
    EXPECT_EQ(photo->mainFileExtention, "bmp");
    EXPECT_EQ(photo->nameLocale, "Photo");
    EXPECT_EQ(photo->SharedSubjectForSend, "The ghost photo.");
    EXPECT_EQ(photo->mainActionScene, "UB_ImageViewer");
    EXPECT_EQ(photo->Categories.getItem(0)->Path, PhotoDir().string());
    EXPECT_EQ(photo->Categories.getItem(1)->Path, PicturesDir().string());
    auto video = TLX_FileBrowserUI::initForVideoFile();
    ASSERT_NE(video, nullptr);
    // The immediate-mode screen lists no ".mov" videos.
    EXPECT_EQ(video->FileFilters, (std::vector<std::string>{"*.mp4", "*.avi", "*.mjpeg"}));
    EXPECT_EQ(video->Categories.getItem(1)->name, "MyVideo");
    EXPECT_EQ(video->SharedStringForSend, "The ghost video I'm shooting...");
}

TEST_F(BrowserScreenTest, MetricsFollowTheScreen) {
    struct Case {
        int w, h;
        float dpi, button, row, pitch, listTop, listHeight, cat, catPitch;
    };
    // First row traced: row = 128 + 2 * 4 = 136, pitch = 1.1 * 136 = 149.6, list top = 6 + 2 * 136
    // + 12 = 290, list height = 0.98 * 1920 - 290 = 1591.6, category pitch = 1.1 * (180 + 12) =
    // 211.2. The second row spells out the same sums because 320 / 3 has no short decimal form.
    const Case cases[] = {
        {1080, 1920, 480, 128, 136, 149.6f, 290, 1591.6f, 180, 211.2f},
        {720, 1280, 320, 320.0f / 3, 320.0f / 3 + 8, 1.1f * (320.0f / 3 + 8),
         6 + 2 * (320.0f / 3 + 8) + 12, 0.98f * 1280 - (6 + 2 * (320.0f / 3 + 8) + 12), 120,
         1.1f * 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Open(c.w, c.h, c.dpi);
        LaunchPhotos();
        EXPECT_EQ(UI().ScreenWidth, c.w);
        // The metrics are static members, so they outlive the screen. The two cases expect
        // different sizes, which shows up a value left over from the pass before.
        EXPECT_FLOAT_EQ(TLX_FileBrowserUI::WidthButtonSt, c.button);
        EXPECT_FLOAT_EQ(TLX_FileBrowserUI::SViewBorderWight, 4);
        EXPECT_FLOAT_EQ(TLX_FileBrowserUI::SViewItemHeight, c.row);
        EXPECT_NEAR(TLX_FileBrowserUI::SViewBtnInter, c.pitch, 1e-3);
        EXPECT_NEAR(TLX_FileBrowserUI::SViewLeftTopY, c.listTop, 1e-3);
        EXPECT_NEAR(TLX_FileBrowserUI::SViewHeight, c.listHeight, 1e-2);
        EXPECT_FLOAT_EQ(TLX_FileBrowserUI::WidthButtonCat, c.cat);
        EXPECT_NEAR(TLX_FileBrowserUI::CatViewBtnInter, c.catPitch, 1e-3);
        // Each pass needs a new engine, since the screen size and dpi are given to Open.
        Engine::Destroy();
    }
    // Turning the screen recomputes everything at the next frame.
    Open(1080, 1920, 480);
    LaunchPhotos();
    Engine::Get().backend().Resize(1920, 1080);
    Frames(1);
    EXPECT_EQ(UI().ScreenWidth, 1920);
    EXPECT_NEAR(TLX_FileBrowserUI::SViewWight, 0.94f * 1920, 1e-2);
}

TEST_F(BrowserScreenTest, LandscapeCategoryListScrollsToShowTheLastRowWhole) {
    Open(800, 480, 160);
    TLX_FileBrowseOption::openCatName = "";
    TLX_FileBrowseOption::LoadBrowser(TLX_FileStandartType::Photo);
    Frames(3);
    // These two numbers make the test meaningful: four rows of 101.2 need 404.8, but the view is
    // only 470.4 - 87.2 = 383.2 high, so the last row cannot show whole without scrolling.
    ASSERT_NEAR(TLX_FileBrowserUI::CatViewBtnInter, 101.2f, 1e-3);
    ASSERT_NEAR(TLX_FileBrowserUI::CatViewHeight, 0.98f * 480 - (6 + 72 + 9.2f), 1e-2);
    // The wheel over the list, far more than needed.
    Engine::Get().AddInputHook([](InputState& s) {
        s.mouseInside = true;
        // Written as height minus 300 to place the pointer 300 pixels below the top, within the
        // list, which runs from 87.2 to 470.4.
        s.mousePosition = {400, 480 - 300};
        s.wheel = -3;
    });
    Frames(30);
    Engine::Get().ClearInputHooks();
    // One frame without the wheel, so the control record read next comes from a list at rest.
    Frames(1);
    const GUIControlRecord* last = GUI::FindControl("Cat_Downloads");
    ASSERT_NE(last, nullptr);
    // The visible rect is the part left after clipping. Matching top and height mean that neither
    // edge of the row is cut off.
    EXPECT_NEAR(last->visibleRect.y, last->rect.y, 0.5);
    EXPECT_NEAR(last->visibleRect.height, last->rect.height, 0.5);
}

TEST_F(BrowserScreenTest, DraggingMovesTheScrollTargetAndTheListFollows) {
    for (int i = 0; i < 20; ++i) MakePicture(PhotoDir() / ("p" + std::to_string(10 + i) + ".png"));
    Open(1080, 1920, 480);
    LaunchPhotos();
    ASSERT_EQ(UI().curFiles->Count(), 20);
    // One drag is a frame with a single moved touch, then a frame with no touch, so the next call
    // starts a new drag. The hooks are cleared after each step, or the touch would repeat in later
    // frames.
    auto drag = [&](float dy) {
        Engine::Get().AddInputHook([dy](InputState& s) {
            Touch t;
            t.phase = TouchPhase::Moved;
            t.position = {500, 900};
            t.deltaPosition = {0, dy};
            // Falls back to a sixtieth of a second so the touch never reports a zero or negative
            // time step.
            t.deltaTime = Time::deltaTime() > 0 ? Time::deltaTime() : 1.0f / 60;
            s.touches = {t};
        });
        Frames(1);
        Engine::Get().ClearInputHooks();
        Engine::Get().AddInputHook([](InputState& s) { s.touches.clear(); });
        Frames(1);
        Engine::Get().ClearInputHooks();
    };
    // A first upward drag jumps a view height of rows: 1591.6 / 149.6 -> 10.
    drag(200);
    // The target starts at -1, so a jump of 10 rows lands on 9.
    EXPECT_EQ(UI().scrolTo, 9);
    EXPECT_EQ(UI().scrolDirect, -1);
    drag(200);  // 200 / 149.6 -> one row on
    EXPECT_EQ(UI().scrolTo, 10);
    drag(100);  // less than a row pitch: no change
    EXPECT_EQ(UI().scrolTo, 10);
    Frames(2);
    const GUIControlRecord* row = GUI::FindControl("File_10");
    ASSERT_NE(row, nullptr);
    // The drawn list has caught up with the target: row 10 is whole, not just partly in view.
    EXPECT_TRUE(row->visible);
    EXPECT_NEAR(row->visibleRect.height, row->rect.height, 0.5);
    // Turning down jumps back a view height; the target never goes below -1
    // nor past the last row.
    drag(-200);
    // The turn jumps by 10 rows, whatever the drag length: 10 - 10 = 0.
    EXPECT_EQ(UI().scrolTo, 0);
    drag(-2000);
    // Same direction again, so distance counts: 2000 / 149.6 gives 13 rows, and 0 - 13 is held at
    // -1.
    EXPECT_EQ(UI().scrolTo, -1);
    // Called directly, with the sign opposite to drag: a negative value moves the target towards
    // the end. -1 + 10 = 9.
    UI().setPosition(0, -20000);  // the turn: a view height of rows
    EXPECT_EQ(UI().scrolTo, 9);
    UI().setPosition(0, -20000);
    // 20000 / 149.6 is 133 rows, held at 19, the last index of 20 rows.
    EXPECT_EQ(UI().scrolTo, 19);
}

TEST_F(BrowserScreenTest, UpKeepsTheTargetAndEnteringAFolderResetsIt) {
    MakePicture(PhotoDir() / "inner" / "x.png");
    Open();
    LaunchPhotos();
    ASSERT_EQ(Run("click File_" + Row("inner") + "\nwait 1\n"), "");
    // Differs from the -1 that entering a folder sets, so a reset on the way up would be noticed.
    UI().scrolTo = 0;
    ASSERT_EQ(
        Run("click Button_BackDir\nwait 1\nexpect-value CurPath " + PhotoDir().string() + "\n"),
        "");
    EXPECT_EQ(UI().scrolTo, 0);
}

TEST_F(BrowserScreenTest, SelectionMarksAndTheActionMenu) {
    MakePicture(PhotoDir() / "a.png");
    MakePicture(PhotoDir() / "b.png");
    fs::create_directories(PhotoDir() / "dir");
    Open();
    LaunchPhotos();
    // Rows are looked up by name, so the test does not depend on how files and folders are
    // ordered.
    const std::string a = Row("a.png"), b = Row("b.png"), dir = Row("dir");
    // Collects the drawn actions in table order and compares the whole list, so an extra action
    // fails as much as a missing one. Callers must pass the names in that same order.
    auto offered = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> shown;
        for (const char* n : {"Share", "Copy", "Move", "Propertis", "Rename", "Delete"})
            if (Drawn(std::string("Action_") + n))
                shown.push_back(n);
        return shown == std::vector<std::string>(names.begin(), names.end());
    };
    // A second tap clears the mark.
    Click("FileIcon_" + a);
    EXPECT_TRUE(Drawn("FileSelected_" + a));
    Click("FileIcon_" + a);
    EXPECT_FALSE(Drawn("FileSelected_" + a));
    // One file: all six actions.
    Click("FileActions_" + a);
    ASSERT_TRUE(UI().isShowActionMenu);
    EXPECT_EQ(Run("expect-value ActionMenu_Selection a.png\n"), "");
    EXPECT_TRUE(offered({"Share", "Copy", "Move", "Propertis", "Rename", "Delete"}));
    EXPECT_EQ(TLX_FileBrowserUI::SActionMenuNum, 6);
    // While the menu is open, rows, categories and up do nothing.
    for (const std::string& name :
         {"FileIcon_" + b, "File_" + dir, std::string("Button_ShowCategore"),
          std::string("Button_BackDir")})
        Click(name);
    EXPECT_FALSE(Drawn("FileSelected_" + b));
    EXPECT_EQ(UI().curFiles->curPath, PhotoDir().string());
    EXPECT_FALSE(UI().isShowCategories);
    // Cancel with one selected clears it.
    Click("ActionMenu_Cancel");
    EXPECT_FALSE(Drawn("ActionMenu_Cancel"));
    EXPECT_FALSE(Drawn("FileSelected_" + a));
    // The actions button adds to the selection: two files get the group actions.
    Click("FileIcon_" + a);
    Click("FileActions_" + b);
    EXPECT_TRUE(offered({"Share", "Copy", "Move", "Delete"}));
    EXPECT_EQ(TLX_FileBrowserUI::SActionMenuNum, 4);
    // Cancel with two selected keeps both marks.
    Click("ActionMenu_Cancel");
    EXPECT_TRUE(Drawn("FileSelected_" + a));
    EXPECT_TRUE(Drawn("FileSelected_" + b));
    // A file and a folder: Delete only.
    Click("FileIcon_" + b);
    Click("FileActions_" + dir);
    EXPECT_TRUE(offered({"Delete"}));
    Click("ActionMenu_Cancel");
    // One folder: Rename and Delete.
    Click("FileIcon_" + a);
    Click("FileIcon_" + dir);
    ASSERT_EQ(UI().curFiles->getSelectCount(), 0);
    Click("FileActions_" + dir);
    EXPECT_TRUE(offered({"Rename", "Delete"}));
    // The leave control works with the menu open.
    ASSERT_EQ(Run("click Button_BackSceen\nwait 1\nexpect-scene UB_WebCam\n"), "");
}

TEST_F(BrowserScreenTest, ActionMenuWindowSitsAtTheBottom) {
    MakePicture(PhotoDir() / "a.png");
    Open(1080, 1920, 480);
    LaunchPhotos();
    ASSERT_EQ(Run("click FileActions_0\nwait 2\n"), "");
    const GUIControlRecord* cancel = GUI::FindControl("ActionMenu_Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->windowId, 20);
    // Seven row pitches: six actions plus the heading row with the cancel button. 149.6 * 7 =
    // 1047.2, so the window starts at 1920 - 1047.2 = 872.8.
    const float height = 149.6f * 7;
    EXPECT_NEAR(TLX_FileBrowserUI::SActionMenuHeight, height, 1e-2);
    EXPECT_NEAR(TLX_FileBrowserUI::SActionMenuLeftTopY, 1920 - height, 1e-2);
    // Inner width of the menu: 0.94 * 1080 = 1015.2 is the list width, 0.9 of it is 913.68, less
    // 12 leaves 901.68. The cancel button, 128 wide, ends 4 short of that.
    const float m = 0.9f * 0.94f * 1080 - 12;
    // The window sits on whole pixels.
    EXPECT_NEAR(cancel->rect.x, TLX_FileBrowserUI::SActionMenuLeftTopX + m - 128 - 4, 1);
    EXPECT_NEAR(cancel->rect.y, 1920 - height + 6, 1);
    const GUIControlRecord* last = GUI::FindControl("Action_Delete");
    ASSERT_NE(last, nullptr);
    // Delete is the sixth action, so five pitches lie between it and the first: 872.8 + 4 + 149.6
    // + 6 + 748 = 1780.4.
    EXPECT_NEAR(last->rect.y, 1920 - height + 4 + 149.6f + 6 + 5 * 149.6f, 1);
}

TEST_F(BrowserScreenTest, ActionTableOfferings) {
    TLX_FileBrowseOption::standartType = TLX_FileStandartType::Photo;
    Open(540, 960, 160, "UB_FileBrowser");
    const TLX_Ations& actions = UI().stdActions;
    ASSERT_EQ(actions.getCount(), 6);
    using S = TLX_FileSelectType;
    // kind is what the selection holds, group tells whether more than one item is selected, and
    // offered lists the expected actions in table order.
    struct Case {
        S kind;
        bool group;
        std::vector<TLX_ActionsStandart> offered;
    };
    using A = TLX_ActionsStandart;
    const Case cases[] = {
        {S::File, false, {A::Share, A::Copy, A::Move, A::Propertis, A::Rename, A::Delete}},
        {S::File, true, {A::Share, A::Copy, A::Move, A::Delete}},
        {S::Dir, false, {A::Rename, A::Delete}},
        {S::Dir, true, {A::Delete}},
        {S::FileAndDir, true, {A::Delete}},
        {S::None, false, {A::Share, A::Copy, A::Move, A::Propertis, A::Rename, A::Delete}},
    };
    for (const Case& c : cases) {
        std::vector<A> got;
        int index = 0;
        // index is both the place to search from and the place to go on from. A negative value
        // means nothing follows, so the returned action is stored before that check; otherwise the
        // last one would be lost.
        while (auto action = actions.getNextItem(index, c.kind, c.group, index)) {
            got.push_back(action->StdType);
            if (index < 0)
                break;
        }
        EXPECT_EQ(got, c.offered) << static_cast<int>(c.kind) << " " << c.group;
        // The count must agree with the walk for the same selection.
        EXPECT_EQ(actions.getCountByType(c.kind, c.group), static_cast<int>(c.offered.size()));
    }
    int next = 0;
    // 6 is one past the last action, so there is nothing to return and the next position becomes
    // -1.
    EXPECT_EQ(actions.getNextItem(6, S::File, false, next), nullptr);
    EXPECT_EQ(next, -1);
    EXPECT_EQ(actions.getItem(0)->name, "Share");
    EXPECT_NE(actions.getItem(1)->GuiCntButtonDo.image, nullptr);  // "ButtonStdAction_Copy"
    EXPECT_EQ(actions.getItem(6), nullptr);
}

TEST_F(BrowserScreenTest, BackKeyLeavesOncePerPressAndIgnoresAKeyHeldAtStart) {
    Open();
    LaunchPhotos();
    ASSERT_EQ(Run("key back\nwait 1\nexpect-scene UB_WebCam\n"), "");

    // A browser that returns to itself: a held key leaves once, and the new
    // screen ignores the key until it goes up.
    int built = 0;
    // Registers the browser scene anew with a counter, so built shows how many times the browser
    // has been created.
    Engine::Get().RegisterScene("UB_FileBrowser", [&built](Scene& scene) {
        ++built;
        scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
        scene.AddComponent<TLX_FileBrowserControl>();
        scene.AddComponent<TLX_FileBrowserUI>();
    });
    LaunchPhotos();
    ASSERT_EQ(built, 1);
    // Set after the launch, because launching writes the launcher's scene into this option.
    TLX_FileBrowseOption::returnSceene = "UB_FileBrowser";
    bool held = true;
    // The hook reads held on each frame, so changing the variable below presses or releases the
    // key.
    Engine::Get().AddInputHook(
        [&held](InputState& s) { s.keys[static_cast<int>(Key::Escape)] = held; });
    Frames(10);
    // One build from the launch and one from leaving. If a new screen accepted the key already
    // down, the count would go on climbing over these ten frames.
    EXPECT_EQ(built, 2);
    held = false;
    // Lets the screen see the key up. The release itself must not leave, so the count stays at 2.
    Frames(2);
    EXPECT_EQ(built, 2);
    held = true;
    Frames(3);
    EXPECT_EQ(built, 3);
    // The hook refers to the local variable held, so it must be gone before this function ends.
    Engine::Get().ClearInputHooks();
}
