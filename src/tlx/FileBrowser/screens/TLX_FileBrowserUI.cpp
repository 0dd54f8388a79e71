/*
 * Draws the media browser anew on every GUI pass from size metrics and a few state flags. Awake
 * picks the file type, init builds the listings and opens the start place, and from then on OnGUI
 * reads that state while presses change it. Update has to run before the first drawing, because it
 * fills the static metrics that the drawing reads. Presses found inside a scroll view or window
 * are kept and carried out after it is closed, so a handler can replace the listing without
 * disturbing the loop that draws it.
 */
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/services/log.h"
#include "platform/ui/icons.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/model/TLX_PathCategor.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
#include "tlx/FileBrowser/screens/FileBrowserCommon.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::FileBrowser {
namespace {

namespace GUI = platform::GUI;
using platform::GUIColor;
using platform::GUIRect;
using platform::GUISkin;

// The box border of the three looks; the rows' inner margin is half of it.
constexpr float kBoxBorder = 8;

// Builds one colour scheme: rowBackground goes to the boxes behind rows, background to the window
// and scroll area. Font size and scroll bar width are left out because they depend on the screen;
// calkScaleButton fills them in later.
GUISkin MakeLook(GUIColor background, GUIColor rowBackground, GUIColor border) {
    GUISkin skin;
    skin.box.background = rowBackground;
    skin.box.borderColor = border;
    skin.box.boxBorder = kBoxBorder;
    skin.box.padding = kBoxBorder;
    // The window copies the finished box style, border and padding included, and then changes just
    // its background. Box settings added below this line would not reach the window.
    skin.window = skin.box;
    skin.window.background = background;
    skin.label.textColor = {0.93f, 0.94f, 0.97f, 1};
    skin.label.alignment = platform::TextAnchor::MiddleLeft;
    skin.label.hoverBackground = {1, 1, 1, 0.08f};
    skin.label.activeBackground = {1, 1, 1, 0.16f};
    skin.scrollView.background = background;
    return skin;
}

// Draws with `skin` as the global one (scroll bars take their width from
// it) and puts the old one back.
class SkinScope {
  public:
    // The old skin is held by value, so scopes can nest: DrawCategories puts CatSkin over the
    // ViewSkin set by OnGUI, and its end gives ViewSkin back. Doing this in the destructor also
    // covers the early returns in OnGUI.
    explicit SkinScope(const GUISkin& skin) : saved_(GUI::skin()) { GUI::skin() = skin; }
    ~SkinScope() { GUI::skin() = saved_; }
    // A copy would restore the saved skin a second time, at whatever moment it died, so copying is
    // ruled out.
    SkinScope(const SkinScope&) = delete;
    SkinScope& operator=(const SkinScope&) = delete;

  private:
    GUISkin saved_;
};

// A picture by its icon name; the tooltip is the icon's from the browser's
// table unless one is given.
platform::GUIContent Picture(const std::string& name, const std::string& tooltip = "") {
    return {"", platform::ui::LoadIcon(name),
            tooltip.empty() ? tlx::TLX_LocaleHelper::IconTooltip(name) : tooltip};
}

// The image is passed as a plain pointer, so `content` has to stay alive through the call. `name`
// identifies the button and carries the row number where rows repeat, as in "FileIcon_3".
bool PictureButton(const GUIRect& rect, const platform::GUIContent& content,
                   const std::string& name) {
    return GUI::Button(rect, content.image.get(), TLX_FileBrowserUI::GuiStCommon, name,
                       content.tooltip);
}

}  // namespace

// With no padding the picture fills the whole rectangle. The white tints, at 0.12 alpha under the
// pointer and 0.25 while pressed, are the feedback a picture button gives.
platform::GUIStyle TLX_FileBrowserUI::GuiStCommon = [] {
    platform::GUIStyle style;
    style.padding = 0;
    style.hoverBackground = {1, 1, 1, 0.12f};
    style.activeBackground = {1, 1, 1, 0.25f};
    return style;
}();

// The three looks share one structure and differ in colour alone, so a change to their shape
// belongs in MakeLook.
TLX_FileBrowserUI::TLX_FileBrowserUI()
    : ViewSkin(
          MakeLook({0.07f, 0.08f, 0.10f, 1}, {0.13f, 0.15f, 0.19f, 1}, {0.30f, 0.36f, 0.46f, 1})),
      CatSkin(
          MakeLook({0.07f, 0.08f, 0.10f, 1}, {0.12f, 0.17f, 0.22f, 1}, {0.28f, 0.45f, 0.55f, 1})),
      ActionSkin(MakeLook({0.10f, 0.12f, 0.17f, 0.97f}, {0.16f, 0.19f, 0.26f, 1},
                          {0.45f, 0.60f, 0.90f, 1})) {}

// The pointer is cleared just when it still names this screen. If a newer screen has already put
// itself there in its Awake, the end of the old one must not wipe it out.
TLX_FileBrowserUI::~TLX_FileBrowserUI() {
    if (me1 == this)
        me1 = nullptr;
}

// The table is static, so a second screen of this class reuses the one loaded by the first. When
// loading gives null, the next call tries again.
void TLX_FileBrowserUI::setCurLocale() {
    if (!curLocale)
        curLocale = TLX_LocaleHelper::getFileBrowseLocale();
}

std::shared_ptr<TLX_FilesType> TLX_FileBrowserUI::initForPhotoFile() {
    setCurLocale();
    return FileBrowserCommon::MakeFileType(true, curLocale, false);
}

std::shared_ptr<TLX_FilesType> TLX_FileBrowserUI::initForVideoFile() {
    setCurLocale();
    return FileBrowserCommon::MakeFileType(false, curLocale, false);
}

// The order matters: the message box is looked up before the opening notice needs it, and the
// string table is loaded before the file type, the actions and the tooltips take their texts from
// it.
void TLX_FileBrowserUI::Awake() {
    me1 = this;
    if (scene())
        ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    setCurLocale();
    stdActions.Clear();
    // With neither of the two standard types, typeFile stays as it was. If that is null, init does
    // nothing, curFiles stays null and OnGUI draws just the leave control.
    if (TLX_FileBrowseOption::standartType == TLX_FileStandartType::Photo)
        typeFile = initForPhotoFile();
    else if (TLX_FileBrowseOption::standartType == TLX_FileStandartType::Video)
        typeFile = initForVideoFile();
    init();
    GuiCntBackDir = Picture("Button_BackDir");
    GuiCntShowCategore = Picture("Button_ShowCategore");
    GuiCntBackSceen = Picture("Button_BackSceen");
    GuiCntButtonActions = Picture("Button_Ations");
    // The scroll bar choice is made before the first Update, whose calkScaleButton reads
    // isUseScrol to reserve the bar's width.
    TLX_FileBrowseOption::setDftUseScrol();
    FileBrowserCommon::ShowNoticeOnOpen(ErrHelper);
}

void TLX_FileBrowserUI::init() {
    if (!typeFile)
        return;
    // Emptied here as well as in Awake, so that calling init again does not add the six actions
    // twice.
    stdActions.Clear();
    const std::string& cancel = curLocale ? curLocale->Btn_Cancel : std::string();
    GuiCntButtonFolder = Picture("Icon_Folder");
    GuiCntButtonSelect = Picture("Icon_Select");
    GuiCntActionsEndCopy = Picture("ButtonStdAction_Copy", curLocale ? curLocale->Btn_Copy : "");
    GuiCntActionsEndMove = Picture("ButtonStdAction_Move", curLocale ? curLocale->Btn_Move : "");
    GuiCntButtonCancel = Picture("ButtonFB_Cancel", cancel);
    GuiCntButtonCreateFolder =
        Picture("Button_AddFolder", curLocale ? curLocale->Btn_CreateFolder : "");
    // Files take the picture of the browsed type. GuiCntButtonOpenUse is a working value that
    // DrawFolderView sets again for each row, to the folder or the file picture.
    GuiCntButtonOpen = GuiCntButtonOpenUse = typeFile->IconGuiCnt;
    scrolTo = -1;
    scrolDirect = 0;
    // From here on curLocale must be set. On the way through Awake it is, since the two initFor
    // functions return no type without a string table and the guard above then leaves early.
    const TLX_FileBrowseLocale& t = *curLocale;
    using A = TLX_ActionsStandart;
    using S = TLX_FileSelectType;
    // Each action is stored with the kind of selection it suits and a flag for groups.
    // DrawActionMenu queries the list with selType and isGroup, so what the menu offers is decided
    // by these arguments and not by the drawing code.
    stdActions.Add(t.Btn_Share, A::Share, S::File, true);
    stdActions.Add(t.Btn_Copy, A::Copy, S::File, true);
    stdActions.Add(t.Btn_Move, A::Move, S::File, true);
    stdActions.Add(t.Btn_Propertis, A::Propertis, S::File, false);
    stdActions.Add(t.Btn_Rename, A::Rename, S::FileAndDir, false);
    stdActions.Add(t.Btn_Delete, A::Delete, S::FileAndDir, true);
    curFiles = std::make_shared<TLX_Files>(typeFile);
    curFiles->curLocale = curLocale;
    selectFiles = std::make_shared<TLX_Files>(typeFile);
    // A return path wins over the category name: coming back from another screen reopens that
    // folder directly and hides the category list.
    if (TLX_FileBrowseOption::returnPath.empty()) {
        openCategories(TLX_FileBrowseOption::openCatName);
    } else {
        isShowCategories = false;
        curFiles->loadDir(TLX_FileBrowseOption::returnPath);
    }
}

// An unknown key is no error: the category list is shown instead, so the user can choose. The same
// happens when there is no file type to look the key up in.
void TLX_FileBrowserUI::openCategories(const std::string& CatName) {
    std::shared_ptr<TLX_PathCategor> cat =
        typeFile ? typeFile->Categories.getItem(CatName) : nullptr;
    if (cat)
        openCategories(*cat);
    else
        isShowCategories = true;
}

void TLX_FileBrowserUI::openCategories(const TLX_PathCategor& openCat) {
    if (!curFiles)
        return;
    curFiles->loadDir(openCat.Path);
    isShowCategories = false;
    // scrolTo is a row index in the listing just replaced. Kept, it would pull the new folder to
    // an unrelated row; -1 matches no row.
    scrolTo = -1;
    scrolDirect = 0;
}

void TLX_FileBrowserUI::ShowCategoriesList() {
    isShowActionMenu = false;
    isShowCategories = true;
}

void TLX_FileBrowserUI::SelectFile(TLX_File& loadFile, int /*iNum*/) {
    loadFile.isSelect = !loadFile.isSelect;
}

// `loadFile` is a shared pointer because loadDir replaces the listing the entry came from, while
// the entry's own path is still being used as the argument.
void TLX_FileBrowserUI::MainActionDo(const std::shared_ptr<TLX_File>& loadFile, int iNum) {
    if (!loadFile || !curFiles)
        return;
    if (loadFile->isDir) {
        curFiles->loadDir(loadFile->path);
        scrolTo = -1;
        scrolDirect = 0;
        return;
    }
    FileBrowserCommon::OpenInViewer(curFiles, *loadFile, iNum);
}

// The mark is set, not toggled, and other marks stay. Opening the menu on a third row while two
// are selected therefore offers actions for all three.
void TLX_FileBrowserUI::ActionListDo(TLX_File& loadFile) {
    loadFile.isSelect = true;
    isShowActionMenu = true;
}

// One marked entry is normally the row whose actions button opened the menu, so its mark goes with
// the menu. Two or more are a selection the user built up, and that survives a cancel.
void TLX_FileBrowserUI::ActionListCancel() {
    if (curFiles && curFiles->getSelectCount() == 1)
        curFiles->SetSelectAll(false);
    isShowActionMenu = false;
}

void TLX_FileBrowserUI::OnQuitButtonClick() {
    FileBrowserCommon::LeaveBrowser();
}

// Works out the layout from screen size and density. The current size is recorded first, which is
// what stops Update from calling this again on the next frame. The metrics are static but the
// recorded size belongs to the instance and starts at 0, so a new screen computes them on its
// first Update.
void TLX_FileBrowserUI::calkScaleButton() {
    const float W = static_cast<float>(platform::Screen::width());
    const float H = static_cast<float>(platform::Screen::height());
    const float D = platform::Screen::dpi();
    ScreenWidth = platform::Screen::width();
    ScreenHeight = platform::Screen::height();

    // A third of an inch, kept within 64 to 128 pixels. At 240 dpi that is 80; with half a border
    // of 4 on both sides a row is 88 high, and rows repeat every 96.8 pixels.
    HeightButtonSt = WidthButtonSt = std::clamp(D / 3.0f, 64.0f, 128.0f);
    SViewBorderWight = ViewSkin.box.boxBorder / 2.0f;
    SViewItemHeight = 2 * SViewBorderWight + HeightButtonSt;
    SMainMenuHeight = SNaviBarHeight = SViewItemHeight;
    SMainMenuWight = SNaviBarWight = SViewWight = CatViewWight = 0.94f * W;
    SMainMenuLeftTopX = SNaviBarLeftTopX = SViewLeftTopX = CatViewLeftTopX = (W - 0.94f * W) / 2;
    SMainMenuLeftTopY = 6;
    SMainMenuXPad = 0.25f * WidthButtonSt;
    // Top row, navigation bar and list are stacked with gaps of 6. With 88-pixel rows the bar
    // starts at 6 + 88 + 6 = 100 and the list at 194; on a screen 1920 high the list gets 1881.6 -
    // 194 = 1687.6 pixels.
    SNaviBarLeftTopY = SMainMenuLeftTopY + SMainMenuHeight + 6;
    SViewLeftTopY = SNaviBarLeftTopY + SNaviBarHeight + 6;
    SViewHeight = 0.98f * H - SViewLeftTopY;
    SViewBtnInter = 1.1f * SViewItemHeight;
    SViewScrolBarWight = TLX_FileBrowseOption::isUseScrol ? 0.12f * SViewWight : 0.0f;
    // What is left for the name after the scroll bar and the two square buttons. On a screen 1080
    // wide with 80-pixel buttons: 1015.2 - 121.8 - 2 * 84, about 725 pixels.
    SViewItemWidth = SViewWight - SViewScrolBarWight - 2 * (WidthButtonSt + SViewBorderWight);
    SActionMenuWight = 0.9f * SViewWight;
    SActionMenuLeftTopX = (W - SActionMenuWight) / 2;
    SActionItemWidth = SActionMenuWight - WidthButtonSt - 2 * SViewBorderWight;

    HeightButtonCat = WidthButtonCat = std::clamp(D / 1.7f, 128.0f, 256.0f);
    const float smaller = std::min(W, H);
    // Six category pictures have to fit along the shorter side. At 240 dpi the wish is about 141
    // pixels; a side of 720 allows 720 / 6 = 120, which may go below the clamp's lower end of 128.
    if (6 * HeightButtonCat > smaller)
        HeightButtonCat = WidthButtonCat = smaller / 6;
    CatViewBorderWight = 6;
    CatViewItemHeight = HeightButtonCat + 12;
    CatViewBtnInter = 1.1f * CatViewItemHeight;
    CatViewLeftTopY = SMainMenuLeftTopY + SMainMenuHeight + (CatViewBtnInter - CatViewItemHeight);
    CatViewHeight = 0.98f * H - CatViewLeftTopY;
    CatViewItemWidth = CatViewWight - (WidthButtonCat + CatViewBorderWight);

    // The skins are changed in place, so this also has to run for the text to follow a new size.
    // With 80-pixel buttons the category font is 68 and the other two are 36. A bar width of 0
    // goes with isUseScrol being off.
    for (GUISkin* skin : {&ViewSkin, &ActionSkin, &CatSkin}) {
        skin->verticalScrollbarWidth = SViewScrolBarWight;
        skin->label.fontSize = std::floor((skin == &CatSkin ? 0.85f : 0.45f) * HeightButtonSt);
    }
}

// Turns a scroll input into a target row. The first input in a new direction jumps a whole view:
// with 1687.6 pixels and 96.8 per row, -1 moves the target from -1 to 16. Further input the same
// way moves by its own distance, so -200 adds 2 rows, and less than one row adds nothing.
void TLX_FileBrowserUI::setPosition(float /*newPosition_x*/, float newPosition_y) {
    if (newPosition_y == 0 || !curFiles)
        return;
    const int dir = newPosition_y < 0 ? -1 : 1;
    const float step = dir == scrolDirect ? newPosition_y / SViewBtnInter
                                          : SViewHeight * static_cast<float>(dir) / SViewBtnInter;
    scrolTo -= static_cast<int>(std::trunc(step));
    scrolDirect = dir;
    // The target stays between -1, meaning none, and the last row. For an empty listing the upper
    // limit is itself -1.
    if (scrolTo < 0)
        scrolTo = -1;
    if (scrolTo >= curFiles->Count())
        scrolTo = curFiles->Count() - 1;
}

void TLX_FileBrowserUI::Update() {
    if (platform::Screen::width() != ScreenWidth || platform::Screen::height() != ScreenHeight)
        calkScaleButton();
    HandleReplies();
}

void TLX_FileBrowserUI::OnDestroy() {
    if (me1 == this)
        me1 = nullptr;
}

void TLX_FileBrowserUI::OnGUI() {
    SkinScope look(ViewSkin);
    // The leave control is drawn in every state, also without a file type,
    // so the screen can always be left.
    DrawTopRow();
    if (!curFiles)
        return;
    // A type without categories falls through to the folder view, which still draws its navigation
    // bar.
    if (isShowCategories && typeFile && typeFile->Categories.Count() > 0)
        DrawCategories();
    else
        DrawFolderView();
    if (isShowActionMenu)
        DrawActionMenu();
}

// Buttons sit side by side without gaps for those left out: `next` advances just after a button
// that was drawn. At 80 pixels the step is 100, so during a copy the paste button takes the second
// place and cancel the third.
void TLX_FileBrowserUI::DrawTopRow() {
    const float b = SViewBorderWight, bw = WidthButtonSt, bh = HeightButtonSt;
    const float y = SMainMenuLeftTopY;
    float x = SMainMenuLeftTopX + b;
    auto next = [&] { x += bw + SMainMenuXPad; };
    if (PictureButton({x, y, bw, bh}, GuiCntBackSceen, "Button_BackSceen"))
        OnQuitButtonClick();
    next();
    if (!selectFiles)
        return;
    // Read once for the whole row. A paste pressed below may end the pending action, and the
    // remaining buttons of this pass should still match what the user saw.
    const TLX_ActionsStandart pending = selectFiles->DoActionType;
    if (pending == TLX_ActionsStandart::None && !isShowActionMenu && !isShowCategories) {
        if (PictureButton({x, y, bw, bh}, GuiCntButtonCreateFolder, "Button_AddFolder"))
            ActionCreateFolderStart();
        next();
    }
    if (pending == TLX_ActionsStandart::Copy) {
        if (PictureButton({x, y, bw, bh}, GuiCntActionsEndCopy, "ButtonStdAction_Copy"))
            ActionCopyEnd();
        next();
    }
    if (pending == TLX_ActionsStandart::Move) {
        if (PictureButton({x, y, bw, bh}, GuiCntActionsEndMove, "ButtonStdAction_Move"))
            ActionMoveEnd();
        next();
    }
    if (pending == TLX_ActionsStandart::Copy || pending == TLX_ActionsStandart::Move) {
        if (PictureButton({x, y, bw, bh}, GuiCntButtonCancel, "ButtonFB_Cancel"))
            reloadCurDir();
        next();
    }
}

void TLX_FileBrowserUI::DrawCategories() {
    SkinScope look(CatSkin);
    const auto& cats = typeFile->Categories;
    const int n = cats.Count();
    scrollPosition = GUI::BeginScrollView(
        {CatViewLeftTopX, CatViewLeftTopY, CatViewWight - 2, CatViewHeight}, scrollPosition,
        {0, 0, 0.8f * CatViewWight, CatViewBtnInter * static_cast<float>(n)}, false, false,
        "CategoryList");
    // Held until the scroll view is closed, so the begin and end calls stay paired under CatSkin.
    // Picture and name lead to the same choice.
    std::shared_ptr<TLX_PathCategor> chosen;
    for (int k = 0; k < n; ++k) {
        const auto cat = cats.getItem(k);
        const float y = static_cast<float>(k) * CatViewBtnInter;
        GUI::Box({0, y, CatViewWight, CatViewItemHeight}, "", CatSkin.box);
        if (GUI::Button(
                {CatViewBorderWight + WidthButtonCat + 4, y, CatViewItemWidth, CatViewItemHeight},
                cat->nameLocale, CatSkin.label, "Cat_" + cat->name))
            chosen = cat;
        if (GUI::Button(
                {CatViewBorderWight, y + CatViewBorderWight, WidthButtonCat, HeightButtonCat},
                cat->GuiCntIcon.image.get(), GuiStCommon, "CatIcon_" + cat->name))
            chosen = cat;
    }
    GUI::EndScrollView();
    if (chosen)
        openCategories(*chosen);
}

void TLX_FileBrowserUI::DrawFolderView() {
    const float b = SViewBorderWight, bw = WidthButtonSt, bh = HeightButtonSt;
    GUI::Box({SNaviBarLeftTopX, SNaviBarLeftTopY, SNaviBarWight, SNaviBarHeight}, "", ViewSkin.box,
             "NaviBar");
    // The button is drawn in any case and its press is dropped while the action menu is open. The
    // test comes after the call, so the control does not vanish under the menu; the row buttons
    // below work the same way.
    if (PictureButton({SNaviBarLeftTopX + b, SNaviBarLeftTopY + b, bw, bh}, GuiCntShowCategore,
                      "Button_ShowCategore") &&
        !isShowActionMenu)
        ShowCategoriesList();
    GUI::Label(
        {SNaviBarLeftTopX + bw + b, SNaviBarLeftTopY, SNaviBarWight - 2 * (bw + b), SNaviBarHeight},
        curFiles->curPath, ViewSkin.label, "CurPath");
    if (PictureButton({SNaviBarLeftTopX + SNaviBarWight - bw - b, SNaviBarLeftTopY + b, bw, bh},
                      GuiCntBackDir, "Button_BackDir") &&
        !isShowActionMenu)
        curFiles->loadDir(curFiles->getParentPath());
    // Checked after the navigation bar because its buttons act at once: a press above may just
    // have switched to the categories or loaded an empty parent folder. The row count is read
    // later for the same reason.
    if (!isShowList || curFiles->Count() == 0 || isShowCategories)
        return;

    const int n = curFiles->Count();
    scrollPosition = GUI::BeginScrollView(
        {SViewLeftTopX, SViewLeftTopY, SViewWight - 2, SViewHeight}, scrollPosition,
        {0, 0, 0.8f * SViewWight, SViewBtnInter * static_cast<float>(n)}, false,
        TLX_FileBrowseOption::isUseScrol, "FileList");
    // A press acts after the list is drawn: opening a folder replaces the listing.
    std::function<void()> pressed;
    for (int i = 0; i < n; ++i) {
        const auto entry = curFiles->getItem(i);
        const float y = static_cast<float>(i) * SViewBtnInter;
        const std::string row = std::to_string(i);
        GUI::Box({0, y, SViewWight - SViewScrolBarWight, SViewItemHeight}, "", ViewSkin.box);
        // Asks the scroll view to bring the target row into view, on every pass for as long as
        // scrolTo names this row.
        if (i == scrolTo)
            GUI::ScrollTo({0, y, SViewWight - SViewScrolBarWight, SViewItemHeight});
        // The closure holds its own shared pointer to the entry, which keeps the entry alive when
        // the press replaces the listing.
        if (GUI::Button({b + bw + 4, y, SViewItemWidth, SViewItemHeight}, entry->FileName,
                        ViewSkin.label, "File_" + row) &&
            !isShowActionMenu)
            pressed = [this, entry, i] { MainActionDo(entry, i); };
        GuiCntButtonOpenUse = entry->isDir ? GuiCntButtonFolder : GuiCntButtonOpen;
        if (PictureButton({b, y + b, bw, bh}, GuiCntButtonOpenUse, "FileIcon_" + row) &&
            !isShowActionMenu)
            pressed = [this, entry, i] { SelectFile(*entry, i); };
        // The mark lies over the row's picture in the same rectangle. Its own result is not used;
        // the toggle belongs to the picture button before it.
        if (entry->isSelect)
            GUI::Button({b, y + b, bw, bh}, GuiCntButtonSelect.image.get(), GuiStCommon,
                        "FileSelected_" + row);
        if (PictureButton({SViewWight - SViewScrolBarWight - bw, y + b, bw, bh},
                          GuiCntButtonActions, "FileActions_" + row) &&
            !isShowActionMenu)
            pressed = [this, entry] { ActionListDo(*entry); };
    }
    GUI::EndScrollView();
    if (pressed)
        pressed();
}

// The selection is examined on each pass, so the menu's height and entries follow the marks as
// they are now.
void TLX_FileBrowserUI::DrawActionMenu() {
    selType = curFiles->getSeletType();
    isGroup = curFiles->getSelectCount() > 1;
    SActionMenuNum = stdActions.getCountByType(selType, isGroup);
    // One row more than there are actions, for the heading with the selection and the cancel
    // button. Three actions at 96.8 per row make 387.2 pixels, measured up from the bottom edge of
    // the screen.
    SActionMenuHeight = SViewBtnInter * static_cast<float>(SActionMenuNum + 1);
    SActionMenuLeftTopY = static_cast<float>(platform::Screen::height()) - SActionMenuHeight;
    // The window frame gets the box style here. This is done on a copy, leaving ActionSkin's own
    // window style as it was.
    GUISkin windowSkin = ActionSkin;
    windowSkin.window = ActionSkin.box;
    std::function<void()> pressed;
    GUI::Window(
        20, {SActionMenuLeftTopX, SActionMenuLeftTopY, SActionMenuWight, SActionMenuHeight},
        [&](int) {
            const float b = SViewBorderWight, bw = WidthButtonSt, bh = HeightButtonSt;
            const float m = SActionMenuWight - 3 * b;
            actionMenuScroll_ = GUI::BeginScrollView(
                {0, 0, SActionMenuWight, SActionMenuHeight}, actionMenuScroll_,
                {0, 0, 0.8f * SActionMenuWight, SActionMenuHeight}, false, false, "ActionMenu");
            GUI::Box({b, b, m, SViewItemHeight}, "", ActionSkin.box);
            GUI::Label({b + 4, b + 2, m - bw - 4, SViewItemHeight - 4},
                       curFiles->getTextShortSeletList(), ActionSkin.label, "ActionMenu_Selection");
            if (PictureButton({m - bw - 4, b + 2, bw, bh}, GuiCntButtonCancel, "ActionMenu_Cancel"))
                pressed = [this] { ActionListCancel(); };
            int index = 0, k = 0;
            // `index` is both where the search starts and where the next one goes on, while `k`
            // counts the rows drawn and gives their position. The two differ as soon as an action
            // is skipped.
            while (auto action = stdActions.getNextItem(index, selType, isGroup, index)) {
                const float y = b + SViewBtnInter + 6 + static_cast<float>(k) * SViewBtnInter;
                const std::string id = TLX_Ation::StdTypeName(action->StdType);
                GUI::Box({b, y, m, SViewItemHeight}, "", ActionSkin.box);
                const bool byName =
                    GUI::Button({bw + 2 * b + 4, y, SActionItemWidth, SViewItemHeight},
                                action->name, ActionSkin.label, "Action_" + id);
                const bool byIcon = PictureButton({2 * b, y + b, bw, bh}, action->GuiCntButtonDo,
                                                  "ActionIcon_" + id);
                if (byName || byIcon)
                    pressed = [this, action, k] { ActionDo(*action, k); };
                ++k;
                // A negative index marks the end of the list. It is tested after drawing because
                // the action returned along with it still needs its row.
                if (index < 0)
                    break;
            }
            GUI::EndScrollView();
        },
        "", windowSkin);
    GUI::BringWindowToFront(20);
    if (pressed)
        pressed();
}

}  // namespace tlx::FileBrowser
