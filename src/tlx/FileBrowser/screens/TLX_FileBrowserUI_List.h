#pragma once
// TLX_FileBrowserUI_List is the media file browser screen ("UB_FileBrowser")
// built from the retained UI: a header with the leave, new-folder, paste,
// cancel, up and show-categories buttons and the shown folder's path; the
// category views of the browsed file type; the folder's entries in a
// recycling list (only the rows on screen exist as views) with preview
// pictures of the photos; the action menu with one button per file action;
// and the retained message box. Every frame it switches its panels and
// buttons on and off from its state and hands the message box's answer to
// the pending action. Its show-categories button hands over to the device's
// file picker, or shows the screen's own categories when there is none.
//
// What is browsed and where the screen starts and returns come from
// TLX_FileBrowseOption; FileBrowserListLayout builds its widgets, each named
// after the field that holds it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"
#include "tlx/FileBrowser/screens/FileActionSteps.h"

namespace platform::ui {
class Widget;
class Canvas;
class Panel;
class Text;
class Button;
class ScrollView;
}  // namespace platform::ui

namespace tlx::MsgBox {
class TLX_MsgBoxUI;
}

namespace tlx::FileBrowser {

class TLX_File;
class TLX_Files;
class TLX_FilesType;
class TLX_PathCategor;
class TLX_FileBrowseLocale;
class TLX_FileBrowserListAdapter;
class VideoReportJob;

class TLX_FileBrowserUI_List : public platform::Component {
  public:
    // Finds its controls on `canvas` by their names and binds them.
    explicit TLX_FileBrowserUI_List(platform::ui::Canvas& canvas);
    ~TLX_FileBrowserUI_List() override;

    tlx::MsgBox::TLX_MsgBoxUI* ErrHelper = nullptr;
    std::shared_ptr<TLX_FilesType> typeFile;
    TLX_FileBrowserListAdapter* fileListAdapter = nullptr;
    platform::ui::Panel* CategoryPanel = nullptr;
    platform::ui::Panel* FileViewListPanel = nullptr;
    // Makes one category view.
    std::function<std::unique_ptr<platform::ui::Widget>()> CategoryItemPrefab;
    platform::ui::ScrollView* CategoryScrollRect = nullptr;
    platform::ui::Button* AddFolderBtn = nullptr;
    platform::ui::Button* CopyBtn = nullptr;
    platform::ui::Button* MoveBtn = nullptr;
    platform::ui::Button* BackDirBtn = nullptr;
    platform::ui::Button* ReloadDirBtn = nullptr;
    platform::ui::Button* ShowCategorBtn = nullptr;
    platform::ui::Text* HeaderTitile_TXT = nullptr;
    platform::ui::Panel* ActionPanel = nullptr;
    platform::ui::Text* HeaderLabel_TXT = nullptr;
    platform::ui::Text* CopyLabel_TXT = nullptr;
    platform::ui::Text* MoveLabel_TXT = nullptr;
    platform::ui::Text* DeleteLabel_TXT = nullptr;
    platform::ui::Text* RenameLabel_TXT = nullptr;
    platform::ui::Text* PropertisLabel_TXT = nullptr;
    platform::ui::Text* SharedLabel_TXT = nullptr;
    platform::ui::Text* ReportLabel_TXT = nullptr;
    platform::ui::Button* CopyLabel_BTN = nullptr;
    platform::ui::Button* MoveLabel_BTN = nullptr;
    platform::ui::Button* DeleteLabel_BTN = nullptr;
    platform::ui::Button* RenameLabel_BTN = nullptr;
    platform::ui::Button* PropertisLabel_BTN = nullptr;
    platform::ui::Button* SharedLabel_BTN = nullptr;
    // Videos only: the face report of the one selected video.
    platform::ui::Button* ReportLabel_BTN = nullptr;
    // The browser's string table of this screen class.
    static inline std::shared_ptr<TLX_FileBrowseLocale> curLocale;
    std::shared_ptr<TLX_Files> curFiles;
    std::shared_ptr<TLX_Files> selectFiles;
    bool isShowActionMenu = false;
    bool isShowCategories = true;
    TLX_FileSelectType selType = TLX_FileSelectType::None;
    bool isGroup = false;
    // The leave control and the action menu's cancel control.
    platform::ui::Button* BackSceenBtn = nullptr;
    platform::ui::Button* ActionCancelBtn = nullptr;

    // The running screen, or null.
    static inline TLX_FileBrowserUI_List* me1 = nullptr;

    // Loads the browser's string table into curLocale when it is unset.
    static void setCurLocale();
    // The photo and video file types of this screen; its videos include
    // "*.mov". Null, with "Error current Locale not create." logged, without
    // a string table.
    static std::shared_ptr<TLX_FilesType> initForPhotoFile();
    static std::shared_ptr<TLX_FilesType> initForVideoFile();

    // Makes the listings and opens the start folder ("Save", or the folder a
    // viewer returned to); nothing without a type.
    void init();
    // Lists `dirSt`, gives the listing to the list and starts the preview loader.
    void LoadFiles(const std::string& dirSt);
    // Opens the category with key `CatName` when the type has one; the
    // category panel is hidden in any case.
    void openCategories(const std::string& CatName);
    void openCategories(const TLX_PathCategor& openCat);
    // One view per category of the type, in order.
    void makeCategoryView();
    void addInViewCategoruItem(const std::shared_ptr<TLX_PathCategor>& nItems, int nId,
                               bool isExpand);
    // Closes the menu, hides the categories and opens the device file picker;
    // without one, ShowOwnCategories follows.
    void ShowCategoriesList();
    // The screen's own category list, with a box saying that no desktop
    // picker is installed and how to get one.
    void ShowOwnCategories();
    // A folder opens in place; a file goes to the type's viewer screen with
    // `iNum` as its position.
    void MainActionDo(const std::shared_ptr<TLX_File>& loadFile, int iNum);
    // Marks the entry selected and opens the action menu.
    void ActionListDo(const std::shared_ptr<TLX_File>& loadFile);
    // Closes the menu; a single selected entry loses its mark.
    void ActionListCancel();
    void SelectFile(TLX_File& loadFile);
    // Lists the parent folder and starts the preview loader for it.
    void onBackDirBtn();
    // Ends every action: no box, nothing pending, nothing selected, no action
    // menu, the folder listed again with a new preview loader.
    void reloadCurDir();
    // The leave control: back to returnSceene, or the app ends when it is empty.
    void OnQuitButtonClick();
    // Sizes of the header, the rows and the menu from the screen size and density.
    void calkScaleButton();

    // The file actions: the start steps are the menu buttons' handlers; the
    // end steps run from the paste buttons and the per-frame step.
    void ActionCopyStart();
    void ActionMoveStart();
    void ActionDeleteStart();
    void ActionRenameStart();
    void ActionPropertisStart();
    void ActionSharedStart();
    // Starts the face report of the selected video (VideoReportJob) with a
    // busy box whose Cancel ends it; without the desktop's opener, the box
    // naming the missing tool instead. The page opens when the scan is done.
    void ActionReportStart();
    void ActionCreateFolderStart();
    void ActionCopyEnd();
    void ActionMoveEnd();
    void ActionDeleteEnd();
    void ActionRenameEnd();
    void ActionCreateFolderEnd();
    // The control update: panels and buttons from the state.
    void UpdateControls();
    // Hands the message box's answer to the pending action (once per frame).
    void HandleReplies();

    // The pending action, None when idle.
    TLX_ActionsStandart pendingAction() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Whether a face report is being made.
    bool reportRunning() const { return reportJob_ != nullptr; }

  private:
    // The per-frame step of a running report: its end or its Cancel.
    void PollReport();
    FileActionSteps::Screen Steps() const;
    void ShowList();
    void FlowHeader();
    void FlowMenu();

    platform::ui::Canvas* canvas_;
    std::unique_ptr<VideoReportJob> reportJob_;
    std::string reportName_;
    std::string typedName_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    float barHeight_ = 72;
    float rowHeight_ = 72;
    float categoryHeight_ = 140;
};

}  // namespace tlx::FileBrowser
