#pragma once
// TLX_FileBrowserUI is the media file browser screen ("UB_FileBrowser")
// drawn in the immediate-mode pass: every frame it lays the whole screen out
// again from a few size metrics. It shows either the category list of the
// browsed file type (the app's save folder, the camera folder, documents,
// downloads) or one folder: a navigation bar with the path and a scrolling
// list of sub-folders and matching files, each row with its icon (tap:
// select), its name (tap: open) and its actions button. The top row leaves
// the browser, makes a new folder, and finishes or cancels a pending copy or
// move; the action menu (window 20) offers the file actions that fit the
// selection. Questions and errors go through the screen's message box, whose
// answer the per-frame step hands to the pending action.
//
// What is browsed and where the screen starts and returns come from
// TLX_FileBrowseOption. Main thread only.
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/gui/gui_content.h"
#include "platform/gui/imgui_pass.h"
#include "tlx/FileBrowser/model/TLX_Ations.h"
#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"
#include "tlx/FileBrowser/screens/FileActionSteps.h"

namespace tlx::MsgBox {
class TLX_MsgBox;
}

namespace tlx::FileBrowser {

class TLX_File;
class TLX_Files;
class TLX_FilesType;
class TLX_PathCategor;
class TLX_FileBrowseLocale;

class TLX_FileBrowserUI : public platform::Component {
  public:
    TLX_FileBrowserUI();
    ~TLX_FileBrowserUI() override;

    tlx::MsgBox::TLX_MsgBox* ErrHelper = nullptr;
    platform::GUISkin ViewSkin, CatSkin, ActionSkin;
    std::shared_ptr<TLX_FilesType> typeFile;
    std::shared_ptr<TLX_Files> curFiles;
    std::shared_ptr<TLX_Files> selectFiles;
    TLX_Ations stdActions;
    platform::Vec2 scrollPosition;
    bool isShowList = true;
    platform::GUIContent GuiCntButtonOpen;
    platform::GUIContent GuiCntButtonFolder;
    platform::GUIContent GuiCntButtonOpenUse;
    platform::GUIContent GuiCntBackDir;
    platform::GUIContent GuiCntBackSceen;
    platform::GUIContent GuiCntButtonActions;
    platform::GUIContent GuiCntButtonSelect;
    platform::GUIContent GuiCntActionsEndCopy;
    platform::GUIContent GuiCntActionsEndMove;
    platform::GUIContent GuiCntButtonCancel;
    platform::GUIContent GuiCntButtonCreateFolder;
    platform::GUIContent GuiCntShowCategore;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    bool isShowActionMenu = false;
    bool isShowCategories = true;
    TLX_FileSelectType selType = TLX_FileSelectType::None;
    bool isGroup = false;
    int scrolTo = -1;
    int scrolDirect = 0;

    // The running screen, or null.
    static inline TLX_FileBrowserUI* me1 = nullptr;
    // The browser's string table of this screen class.
    static inline std::shared_ptr<TLX_FileBrowseLocale> curLocale;
    // An empty style: buttons show only their picture.
    static platform::GUIStyle GuiStCommon;

    // Layout metrics in screen pixels (calkScaleButton).
    static inline float HeightButtonSt = 64, WidthButtonSt = 64;
    static inline float HeightButtonCat = 128, WidthButtonCat = 128;
    static inline float SViewBorderWight = 0, SViewItemHeight = 0;
    static inline float SMainMenuHeight = 0, SNaviBarHeight = 0;
    static inline float SMainMenuWight = 0, SNaviBarWight = 0, SViewWight = 0, CatViewWight = 0;
    static inline float SMainMenuLeftTopX = 0, SNaviBarLeftTopX = 0, SViewLeftTopX = 0,
                        CatViewLeftTopX = 0;
    static inline float SMainMenuLeftTopY = 0, SMainMenuXPad = 0;
    static inline float SNaviBarLeftTopY = 0, SViewLeftTopY = 0, SViewHeight = 0;
    static inline float SViewBtnInter = 0, SViewScrolBarWight = 0, SViewItemWidth = 0;
    static inline float SActionMenuWight = 0, SActionMenuLeftTopX = 0, SActionItemWidth = 0;
    static inline float SActionMenuHeight = 0, SActionMenuLeftTopY = 0;
    static inline int SActionMenuNum = 0;
    static inline float CatViewBorderWight = 0, CatViewItemHeight = 0, CatViewBtnInter = 0;
    static inline float CatViewLeftTopY = 0, CatViewHeight = 0, CatViewItemWidth = 0;

    // Loads the browser's string table into curLocale when it is unset.
    static void setCurLocale();
    // The photo and video file types (filters, icon, share texts, viewer
    // screen, the four start folders). Null, with the error "Error current
    // Locale not create." logged, when there is no string table.
    static std::shared_ptr<TLX_FilesType> initForPhotoFile();
    static std::shared_ptr<TLX_FilesType> initForVideoFile();

    // Sets up the type's listings, actions and pictures and opens the start
    // folder; nothing without a type.
    void init();
    // Opens the category with key `CatName`, or shows the category list when
    // there is none.
    void openCategories(const std::string& CatName);
    void openCategories(const TLX_PathCategor& openCat);
    void ShowCategoriesList();
    void SelectFile(TLX_File& loadFile, int iNum);
    // A folder opens in place; a file goes to the type's viewer screen.
    void MainActionDo(const std::shared_ptr<TLX_File>& loadFile, int iNum);
    // Marks the entry selected and opens the action menu.
    void ActionListDo(TLX_File& loadFile);
    // Closes the menu; a single selected entry loses its mark.
    void ActionListCancel();
    // Starts the action and closes the menu.
    void ActionDo(const TLX_Ation& selActionFile, int iNum);
    // Ends every action: no box, nothing pending, nothing selected, the
    // folder listed again.
    void reloadCurDir();
    // The quit control: back to returnSceene, or the app ends when it is empty.
    void OnQuitButtonClick();
    void calkScaleButton();
    // Moves the scroll target by a scroll input (only y is used).
    void setPosition(float newPosition_x, float newPosition_y);

    // The file actions: start steps, and end steps run by the paste buttons
    // and the per-frame step.
    void ActionCopyStart(const TLX_Ation& action, int iNum);
    void ActionMoveStart(const TLX_Ation& action, int iNum);
    void ActionDeleteStart(const TLX_Ation& action, int iNum);
    void ActionRenameStart(const TLX_Ation& action, int iNum);
    void ActionPropertisStart(const TLX_Ation& action, int iNum);
    void ActionSharedStart(const TLX_Ation& action, int iNum);
    void ActionCreateFolderStart();
    void ActionCopyEnd();
    void ActionMoveEnd();
    void ActionDeleteEnd();
    void ActionRenameEnd();
    void ActionCreateFolderEnd();
    // Hands the message box's answer to the pending action (once per frame).
    void HandleReplies();

    // The pending action, None when idle.
    TLX_ActionsStandart pendingAction() const;

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

  private:
    void DrawTopRow();
    void DrawCategories();
    void DrawFolderView();
    void DrawActionMenu();
    // The state the shared action steps work on.
    FileActionSteps::Screen Steps() const;

    platform::Vec2 actionMenuScroll_;
    std::string typedName_;
};

}  // namespace tlx::FileBrowser
