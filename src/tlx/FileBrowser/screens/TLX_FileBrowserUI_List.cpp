/*
 * Runs the media browser on a canvas of named widgets, with a recycling list for the files. The
 * constructor binds widgets and clicks; Awake then connects the adapter, creates the file type and
 * opens the first folder. Click handlers mostly change flags, the listing or the pending action,
 * and UpdateControls turns that state into visible widgets once per frame. Layout has two layers:
 * calkScaleButton sets sizes when the screen changes, and the flow functions place whichever
 * buttons are shown at the moment. Widgets may be absent from the canvas, so their pointers are
 * tested before use.
 */
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/model/TLX_PathCategor.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
#include "tlx/FileBrowser/screens/FileBrowserCommon.h"
#include "tlx/FileBrowser/screens/FileBrowserListViews.h"
#include "tlx/FileBrowser/screens/TLX_CategoryItemListBehaviour.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserListAdapter.h"
#include "tlx/FileBrowser/screens/VideoReportJob.h"
#include "tlx/MsgBox/TLX_MsgBoxUI.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::FileBrowser {
namespace {

namespace ui = platform::ui;
using L = TLX_FileBrowseLocale;

// Places `widget` by pixel offsets from the corner of its parent given by `anchor`.
void PlaceAt(ui::Widget& widget, platform::Vec2 anchor, float left, float bottom, float right,
             float top) {
    // Both anchors are the same point, so the widget has a fixed size and does not stretch with
    // its parent: its width is right - left and its height top - bottom.
    widget.anchorMin = anchor;
    widget.anchorMax = anchor;
    widget.offsetMin = {left, bottom};
    widget.offsetMax = {right, top};
}

// A strip across the top of the parent, `fromTop` pixels down, `height` high.
void TopStrip(ui::Widget& widget, float fromTop, float height, float inset = 0) {
    // Offsets count upwards from the parent's top edge, hence the minus signs. A strip 52.8 high
    // that starts 88 down runs from -140.8 to -88. The inset is taken off both sides.
    widget.anchorMin = {0, 1};
    widget.anchorMax = {1, 1};
    widget.offsetMin = {inset, -fromTop - height};
    widget.offsetMax = {-inset, -fromTop};
}

// Despite its name this does not insist on the widget: the caller gets whatever the lookup gives
// and has to test it for null.
template <typename T>
T* Need(ui::Canvas& canvas, const std::string& name) {
    return canvas.FindAs<T>(name);
}

void Show(ui::Widget* widget, bool shown) {
    if (widget)
        widget->SetActive(shown);
}

}  // namespace

// The canvas has to outlive the screen, because the layout functions look up further panels
// through canvas_ whenever they run.
TLX_FileBrowserUI_List::TLX_FileBrowserUI_List(ui::Canvas& canvas) : canvas_(&canvas) {
    CategoryPanel = Need<ui::Panel>(canvas, "CategoryPanel");
    FileViewListPanel = Need<ui::Panel>(canvas, "FileViewListPanel");
    CategoryScrollRect = Need<ui::ScrollView>(canvas, "CategoryScrollRect");
    CategoryItemPrefab = FileBrowserListViews::MakeCategoryView;
    BackSceenBtn = Need<ui::Button>(canvas, "BackSceenBtn");
    AddFolderBtn = Need<ui::Button>(canvas, "AddFolderBtn");
    CopyBtn = Need<ui::Button>(canvas, "CopyBtn");
    MoveBtn = Need<ui::Button>(canvas, "MoveBtn");
    BackDirBtn = Need<ui::Button>(canvas, "BackDirBtn");
    ReloadDirBtn = Need<ui::Button>(canvas, "ReloadDirBtn");
    ShowCategorBtn = Need<ui::Button>(canvas, "ShowCategorBtn");
    HeaderTitile_TXT = Need<ui::Text>(canvas, "HeaderTitile_TXT");
    ActionPanel = Need<ui::Panel>(canvas, "ActionPanel");
    HeaderLabel_TXT = Need<ui::Text>(canvas, "HeaderLabel_TXT");
    ActionCancelBtn = Need<ui::Button>(canvas, "ActionCancelBtn");
    // The first two fields are references to the screen's own members, so the loop below fills
    // those members through the table. A new menu entry needs one line here, plus its place in the
    // lists for caption, size and order.
    struct Pair {
        ui::Text*& text;
        ui::Button*& button;
        const char* name;
        void (TLX_FileBrowserUI_List::*start)();
    };
    const Pair menu[] = {
        {CopyLabel_TXT, CopyLabel_BTN, "CopyLabel", &TLX_FileBrowserUI_List::ActionCopyStart},
        {MoveLabel_TXT, MoveLabel_BTN, "MoveLabel", &TLX_FileBrowserUI_List::ActionMoveStart},
        {DeleteLabel_TXT, DeleteLabel_BTN, "DeleteLabel",
         &TLX_FileBrowserUI_List::ActionDeleteStart},
        {RenameLabel_TXT, RenameLabel_BTN, "RenameLabel",
         &TLX_FileBrowserUI_List::ActionRenameStart},
        {PropertisLabel_TXT, PropertisLabel_BTN, "PropertisLabel",
         &TLX_FileBrowserUI_List::ActionPropertisStart},
        {SharedLabel_TXT, SharedLabel_BTN, "SharedLabel",
         &TLX_FileBrowserUI_List::ActionSharedStart},
        {ReportLabel_TXT, ReportLabel_BTN, "ReportLabel",
         &TLX_FileBrowserUI_List::ActionReportStart},
    };
    for (const Pair& item : menu) {
        item.text = Need<ui::Text>(canvas, std::string(item.name) + "_TXT");
        item.button = Need<ui::Button>(canvas, std::string(item.name) + "_BTN");
        // The handler is copied into the closure by value, since the table is local and gone by
        // the time anyone clicks.
        if (item.button)
            item.button->onClick = [this, start = item.start] { (this->*start)(); };
    }
    // This table copies the button pointers instead of referring to them, so it has to stay below
    // the lookups that set them.
    const struct {
        ui::Button* button;
        void (TLX_FileBrowserUI_List::*handler)();
    } header[] = {
        {AddFolderBtn, &TLX_FileBrowserUI_List::ActionCreateFolderStart},
        {CopyBtn, &TLX_FileBrowserUI_List::ActionCopyEnd},
        {MoveBtn, &TLX_FileBrowserUI_List::ActionMoveEnd},
        {ReloadDirBtn, &TLX_FileBrowserUI_List::reloadCurDir},
        {BackDirBtn, &TLX_FileBrowserUI_List::onBackDirBtn},
        {ShowCategorBtn, &TLX_FileBrowserUI_List::ShowCategoriesList},
        {ActionCancelBtn, &TLX_FileBrowserUI_List::ActionListCancel},
        {BackSceenBtn, &TLX_FileBrowserUI_List::OnQuitButtonClick},
    };
    for (const auto& item : header) {
        if (item.button)
            item.button->onClick = [this, handler = item.handler] { (this->*handler)(); };
    }
}

// Cleared just when it still points here; another screen may have taken the place in its own
// Awake.
TLX_FileBrowserUI_List::~TLX_FileBrowserUI_List() {
    if (me1 == this)
        me1 = nullptr;
}

// A table that is already loaded is kept. After a load that gave null, the next call tries again.
void TLX_FileBrowserUI_List::setCurLocale() {
    if (!curLocale)
        curLocale = TLX_LocaleHelper::getFileBrowseLocale();
}

std::shared_ptr<TLX_FilesType> TLX_FileBrowserUI_List::initForPhotoFile() {
    setCurLocale();
    return FileBrowserCommon::MakeFileType(true, curLocale, true);
}

std::shared_ptr<TLX_FilesType> TLX_FileBrowserUI_List::initForVideoFile() {
    setCurLocale();
    return FileBrowserCommon::MakeFileType(false, curLocale, true);
}

// The steps build on each other: texts before the file type, the file type before init, and the
// adapter's handlers before init puts the first rows on screen.
void TLX_FileBrowserUI_List::Awake() {
    me1 = this;
    if (scene()) {
        ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBoxUI>();
        fileListAdapter = scene()->FindComponent<TLX_FileBrowserListAdapter>();
    }
    if (fileListAdapter) {
        fileListAdapter->onMainBtnEvent = [this](const std::shared_ptr<TLX_File>& entry, int row) {
            MainActionDo(entry, row);
        };
        fileListAdapter->onActionBtnEvent = [this](const std::shared_ptr<TLX_File>& entry) {
            ActionListDo(entry);
        };
    }
    setCurLocale();
    const L* t = curLocale.get();
    // Pairs each caption with the string table field it shows. Member pointers let one loop handle
    // them all and pass over captions the canvas does not have.
    const std::pair<ui::Text*, std::string L::*> captions[] = {
        {CopyLabel_TXT, &L::Btn_Copy},           {MoveLabel_TXT, &L::Btn_Move},
        {DeleteLabel_TXT, &L::Btn_Delete},       {RenameLabel_TXT, &L::Btn_Rename},
        {PropertisLabel_TXT, &L::Btn_Propertis}, {SharedLabel_TXT, &L::Btn_Share},
        {ReportLabel_TXT, &L::Btn_Report},
    };
    for (const auto& [text, field] : captions) {
        if (text)
            text->text = FileActionSteps::Text(t, field);
    }
    if (TLX_FileBrowseOption::standartType == TLX_FileStandartType::Photo)
        typeFile = initForPhotoFile();
    else if (TLX_FileBrowseOption::standartType == TLX_FileStandartType::Video)
        typeFile = initForVideoFile();
    init();
    // The category views must exist before calkScaleButton runs, as it is the one that places
    // them. Built later, they would stay unplaced until the screen size changed.
    makeCategoryView();
    TLX_FileBrowseOption::setDftUseScrol();
    calkScaleButton();
    // Called once here so that panels and buttons already match the state before the first Update.
    UpdateControls();
    FileBrowserCommon::ShowNoticeOnOpen(ErrHelper);
}

// Needs a file type; without one both listings stay null, and the other methods treat a null
// curFiles as nothing to browse.
void TLX_FileBrowserUI_List::init() {
    if (!typeFile)
        return;
    curFiles = std::make_shared<TLX_Files>(typeFile);
    curFiles->curLocale = curLocale;
    selectFiles = std::make_shared<TLX_Files>(typeFile);
    // With no folder to return to, the start is the "Save" category whatever openCatName held
    // before. The option is overwritten too, so it names the category really opened.
    if (TLX_FileBrowseOption::returnPath.empty()) {
        TLX_FileBrowseOption::openCatName = "Save";
        openCategories("Save");
    } else {
        isShowCategories = false;
        LoadFiles(TLX_FileBrowseOption::returnPath);
    }
}

// The common way into a folder. The rows are shown straight after the listing is read, and the
// pictures follow from a job, so a folder with many files does not wait for its icons.
void TLX_FileBrowserUI_List::LoadFiles(const std::string& dirSt) {
    if (!curFiles)
        return;
    curFiles->loadDir(dirSt);
    ShowList();
    if (scene())
        scene()->StartJob(curFiles->loadIcons());
}

// Callers make sure that curFiles is set; it is dereferenced here without a test.
void TLX_FileBrowserUI_List::ShowList() {
    if (!fileListAdapter)
        return;
    fileListAdapter->setData(*curFiles);
    // Another folder starts at its top.
    fileListAdapter->list().SetContentOffset({0, 0});
}

// An unknown key leaves the current listing alone and still switches to the file list. The
// category panel is opened by ShowOwnCategories.
void TLX_FileBrowserUI_List::openCategories(const std::string& CatName) {
    std::shared_ptr<TLX_PathCategor> cat =
        typeFile ? typeFile->Categories.getItem(CatName) : nullptr;
    if (cat)
        LoadFiles(cat->Path);
    isShowCategories = false;
}

void TLX_FileBrowserUI_List::openCategories(const TLX_PathCategor& openCat) {
    LoadFiles(openCat.Path);
    isShowCategories = false;
}

// Adds views without removing earlier ones, so it may run once per screen; a second call would
// list each category twice.
void TLX_FileBrowserUI_List::makeCategoryView() {
    if (!typeFile)
        return;
    const auto& cats = typeFile->Categories;
    for (int k = 0; k < cats.Count(); ++k) addInViewCategoruItem(cats.getItem(k), k, true);
}

// Builds one category row and connects it. With no template, scroll area or scene the category is
// passed over quietly.
void TLX_FileBrowserUI_List::addInViewCategoruItem(const std::shared_ptr<TLX_PathCategor>& nItems,
                                                   int nId, bool isExpand) {
    if (!nItems || !CategoryItemPrefab || !CategoryScrollRect || !scene())
        return;
    std::unique_ptr<ui::Widget> made = CategoryItemPrefab();
    if (!made)
        return;
    made->SetName("Cat_" + nItems->name);
    // Taken before the pointer is moved into the content. The widget itself stays where it is and
    // only changes owner, so the reference remains good for the steps below.
    ui::Widget& view = *made;
    CategoryScrollRect->content().AddChild(std::move(made));
    auto& behaviour = scene()->AddComponent<TLX_CategoryItemListBehaviour>(view);
    behaviour.setModel(nItems, nId);
    behaviour.onMainBtnUse = [this](const TLX_PathCategor& category) { openCategories(category); };
    view.SetActive(isExpand);
}

// Hands the choice to the file picker and meanwhile keeps the file list in view. The callback is
// the route back to this screen's own categories.
void TLX_FileBrowserUI_List::ShowCategoriesList() {
    isShowActionMenu = false;
    isShowCategories = false;
    // The answer comes at a later frame, maybe after this screen has gone.
    TLX_FileBrowseOption::PickFile("", [] {
        if (me1)
            me1->ShowOwnCategories();
    });
}

// Opens the category panel and, given a message box, tells the user that there is no file picker.
// The panel appears at the next UpdateControls.
void TLX_FileBrowserUI_List::ShowOwnCategories() {
    isShowActionMenu = false;
    isShowCategories = true;
    if (ErrHelper)
        ErrHelper->Error(tlx::MsgBox::TLX_MsgButtonType::OK,
                         FileActionSteps::Text(curLocale.get(), &L::Error_NoFilePicker));
}

// A folder goes through LoadFiles, which also puts the list back to its top and starts the icon
// job. A file is passed on together with the whole listing and its row number.
void TLX_FileBrowserUI_List::MainActionDo(const std::shared_ptr<TLX_File>& loadFile, int iNum) {
    if (!loadFile || !curFiles)
        return;
    if (loadFile->isDir)
        LoadFiles(loadFile->path);
    else
        FileBrowserCommon::OpenInViewer(curFiles, *loadFile, iNum);
}

// Sets the mark without touching others, so a menu opened on one more row covers the earlier
// selection as well.
void TLX_FileBrowserUI_List::ActionListDo(const std::shared_ptr<TLX_File>& loadFile) {
    if (!loadFile)
        return;
    loadFile->isSelect = true;
    isShowActionMenu = true;
}

// A lone mark is dropped with the menu, while a selection of two or more is kept for further use.
// The row views are not touched here; UpdateControls refreshes their marks.
void TLX_FileBrowserUI_List::ActionListCancel() {
    if (curFiles && curFiles->getSelectCount() == 1)
        curFiles->SetSelectAll(false);
    isShowActionMenu = false;
}

void TLX_FileBrowserUI_List::SelectFile(TLX_File& loadFile) {
    loadFile.isSelect = !loadFile.isSelect;
}

// The path is changed first because loadCurDir takes no argument. The rest follows LoadFiles: show
// the rows, then start the job for their pictures.
void TLX_FileBrowserUI_List::onBackDirBtn() {
    if (!curFiles)
        return;
    curFiles->curPath = curFiles->getParentPath();
    curFiles->loadCurDir();
    ShowList();
    if (scene())
        scene()->StartJob(curFiles->loadIcons());
}

void TLX_FileBrowserUI_List::OnQuitButtonClick() {
    FileBrowserCommon::LeaveBrowser();
}

// Sets the sizes that depend on the screen. Recording the size at the start keeps Update from
// repeating this until width or height changes again.
void TLX_FileBrowserUI_List::calkScaleButton() {
    screenWidth_ = platform::Screen::width();
    screenHeight_ = platform::Screen::height();
    const float W = static_cast<float>(screenWidth_), H = static_cast<float>(screenHeight_);
    const float D = platform::Screen::dpi();
    // A third of an inch within 64 to 128 pixels. At 240 dpi that gives 80, so bars and rows are
    // 88 high.
    const float buttonSide = std::clamp(D / 3.0f, 64.0f, 128.0f);
    barHeight_ = rowHeight_ = buttonSide + 8;
    float category = std::clamp(D / 1.7f, 128.0f, 256.0f);
    // Limits the picture to a sixth of the shorter side. At 240 dpi about 141 pixels are wanted; a
    // side of 720 allows 120, which makes the row 132 high with its margin of 12.
    category = std::min(category, std::min(W, H) / 6);
    categoryHeight_ = category + 12;
    const float titleHeight = 0.6f * barHeight_;
    // The upper limit matters on dense screens: a button of 128 would ask for 51.2 and gets 48. At
    // 80 the font is 32.
    const float font = std::clamp(0.4f * buttonSide, 12.0f, 48.0f);

    if (auto* header = canvas_->Find("Header_PNL"))
        TopStrip(*header, 0, barHeight_);
    if (auto* title = canvas_->Find("Title_PNL"))
        TopStrip(*title, barHeight_, titleHeight);
    if (HeaderTitile_TXT)
        HeaderTitile_TXT->fontSize = 0.8f * font;
    // Both bodies fill the same area below header and title, since just one of them is visible at
    // a time. With an 88-pixel bar and a title of 52.8 they begin 140.8 pixels down.
    for (ui::Widget* body :
         {static_cast<ui::Widget*>(CategoryPanel), static_cast<ui::Widget*>(FileViewListPanel)}) {
        if (!body)
            continue;
        body->anchorMin = {0, 0};
        body->anchorMax = {1, 1};
        body->offsetMin = {0, 0};
        body->offsetMax = {0, -(barHeight_ + titleHeight)};
    }
    if (fileListAdapter)
        fileListAdapter->list().SetRowHeight(rowHeight_);
    if (CategoryScrollRect) {
        // The rows are taken from the content's children, so their order of insertion is their
        // order on screen.
        const auto& views = CategoryScrollRect->content().children();
        const float gap = 0.1f * categoryHeight_;
        for (size_t k = 0; k < views.size(); ++k)
            TopStrip(*views[k], static_cast<float>(k) * (categoryHeight_ + gap), categoryHeight_);
        // The last row's gap is counted too. Four rows of 132 with gaps of 13.2 make 580.8 pixels.
        CategoryScrollRect->contentSize = {
            0, static_cast<float>(views.size()) * (categoryHeight_ + gap)};
    }
    if (HeaderLabel_TXT)
        HeaderLabel_TXT->fontSize = font;
    for (ui::Text* text : {CopyLabel_TXT, MoveLabel_TXT, DeleteLabel_TXT, RenameLabel_TXT,
                           PropertisLabel_TXT, SharedLabel_TXT, ReportLabel_TXT}) {
        if (!text)
            continue;
        text->fontSize = font;
        text->anchorMin = {0, 0};
        text->anchorMax = {1, 1};
        // Leaves a square at the left for the picture placed below: with rows of 88 the text
        // starts at 96 and the picture covers 6 to 82.
        text->offsetMin = {rowHeight_ + 8, 0};
        text->offsetMax = {-8, 0};
    }
    for (ui::Button* button : {CopyLabel_BTN, MoveLabel_BTN, DeleteLabel_BTN, RenameLabel_BTN,
                               PropertisLabel_BTN, SharedLabel_BTN, ReportLabel_BTN}) {
        if (!button)
            continue;
        if (auto* picture = button->FindAs<ui::Image>(button->name() + "_Icon"))
            PlaceAt(*picture, {0, 0}, 6, 6, rowHeight_ - 6, rowHeight_ - 6);
    }
}

// Controls are brought up to date before the report and the message box answers are handled, so
// what those two change becomes visible in the next frame.
void TLX_FileBrowserUI_List::Update() {
    if (platform::Screen::width() != screenWidth_ || platform::Screen::height() != screenHeight_)
        calkScaleButton();
    UpdateControls();
    PollReport();
    HandleReplies();
}

// Derives the visible state from the flags, the selection and the pending action. Handlers need
// not show or hide anything themselves, and a widget switched elsewhere would be overruled here
// one frame later.
void TLX_FileBrowserUI_List::UpdateControls() {
    // 1, 2: the action menu and its buttons.
    Show(ActionPanel, isShowActionMenu);
    if (isShowActionMenu && curFiles) {
        selType = curFiles->getSeletType();
        const int count = curFiles->getSelectCount();
        isGroup = count > 1;
        if (HeaderLabel_TXT)
            HeaderLabel_TXT->text = curFiles->getTextShortSeletList();
        // Two files get copy, move, share and delete. One folder gets delete and rename. One file
        // gets all of these and its properties, plus the report when the browsed type is "video".
        const bool filesOnly = selType == TLX_FileSelectType::File;
        Show(CopyLabel_BTN, filesOnly);
        Show(MoveLabel_BTN, filesOnly);
        Show(SharedLabel_BTN, filesOnly);
        Show(DeleteLabel_BTN, count > 0);
        Show(RenameLabel_BTN, count == 1);
        Show(PropertisLabel_BTN, count == 1 && filesOnly);
        Show(ReportLabel_BTN, count == 1 && filesOnly && typeFile && typeFile->name == "video");
        // Has to follow the Show calls, because it stacks just the buttons that are active by
        // then. FlowHeader depends on the calls before it in the same way.
        FlowMenu();
    }
    // 3: the header. Without a file type only the leave control is offered.
    const TLX_ActionsStandart pending = pendingAction();
    const bool listed = curFiles != nullptr;
    const bool copyOrMove =
        pending == TLX_ActionsStandart::Copy || pending == TLX_ActionsStandart::Move;
    Show(AddFolderBtn,
         listed && pending == TLX_ActionsStandart::None && !isShowActionMenu && !isShowCategories);
    Show(CopyBtn, pending == TLX_ActionsStandart::Copy);
    Show(MoveBtn, pending == TLX_ActionsStandart::Move);
    Show(ReloadDirBtn, copyOrMove);
    // A pending copy or move does not hide this button: the user still has to walk to the target
    // folder before pasting.
    Show(BackDirBtn, listed && !isShowCategories && !isShowActionMenu);
    Show(ShowCategorBtn, listed && !isShowCategories);
    FlowHeader();
    // 4: the title.
    if (HeaderTitile_TXT)
        HeaderTitile_TXT->text = isShowCategories || !listed ? "" : curFiles->getCurPathShort();
    // 5: categories or the file list.
    Show(CategoryPanel, isShowCategories);
    Show(FileViewListPanel, !isShowCategories);
    // The marks of the shown rows follow their entries (a cancelled menu
    // takes a mark off without the row being pressed).
    if (fileListAdapter)
        fileListAdapter->RefreshSelectionMarks();
}

// Packs the visible header buttons in two groups so that hidden ones leave no hole. With a bar of
// 88 the buttons are 80 wide and the left group starts at 4, 92, 180.
void TLX_FileBrowserUI_List::FlowHeader() {
    const float pad = 4, side = barHeight_ - 2 * pad;
    float x = pad;
    for (ui::Button* button : {BackSceenBtn, AddFolderBtn, CopyBtn, MoveBtn, ReloadDirBtn}) {
        if (!button || !button->active())
            continue;
        PlaceAt(*button, {0, 0}, x, pad, x + side, pad + side);
        x += side + 2 * pad;
    }
    // The second group grows inwards from the right edge: the first button covers -84 to -4, the
    // next -172 to -92.
    x = pad;
    for (ui::Button* button : {BackDirBtn, ShowCategorBtn}) {
        if (!button || !button->active())
            continue;
        PlaceAt(*button, {1, 0}, -x - side, pad, -x, pad + side);
        x += side + 2 * pad;
    }
}

// Stacks the active menu buttons and fits the panel to them. The array order is the order from top
// to bottom, independent of the table in the constructor.
void TLX_FileBrowserUI_List::FlowMenu() {
    auto* menu = canvas_->Find("ActionMenu_PNL");
    if (!menu)
        return;
    const float pad = 8, row = rowHeight_;
    int shown = 0;
    for (ui::Button* button : {SharedLabel_BTN, CopyLabel_BTN, MoveLabel_BTN, PropertisLabel_BTN,
                               ReportLabel_BTN, RenameLabel_BTN, DeleteLabel_BTN}) {
        if (!button || !button->active())
            continue;
        // The extra 1 keeps the first slot free for the heading. With rows of 88 and a pad of 8
        // the buttons start 104 and 200 pixels down.
        TopStrip(*button, pad + static_cast<float>(shown + 1) * (row + pad), row, pad);
        ++shown;
    }
    // Two buttons give 8 + 3 * 96 = 296 pixels. The panel hangs on the bottom edge with a margin
    // of 12, so its top lies 308 pixels up.
    const float height = pad + static_cast<float>(shown + 1) * (row + pad);
    menu->anchorMin = {0, 0};
    menu->anchorMax = {1, 0};
    menu->offsetMin = {12, 12};
    menu->offsetMax = {-12, 12 + height};
    if (HeaderLabel_TXT) {
        // The strip comes first because it writes both offsets in full. The two x values are then
        // narrowed, leaving 104 pixels at the right for the cancel button, which covers -96 to -8.
        TopStrip(*HeaderLabel_TXT, pad, row);
        HeaderLabel_TXT->offsetMin.x = 2 * pad;
        HeaderLabel_TXT->offsetMax.x = -row - 2 * pad;
    }
    if (ActionCancelBtn)
        PlaceAt(*ActionCancelBtn, {1, 1}, -pad - row, -pad - row, -pad, -pad);
}

void TLX_FileBrowserUI_List::OnDestroy() {
    reportJob_.reset();  // a report still being made ends with the screen
    // From here on a late answer from the file picker finds no screen and does nothing, unless a
    // newer one has taken over the pointer.
    if (me1 == this)
        me1 = nullptr;
}

}  // namespace tlx::FileBrowser
