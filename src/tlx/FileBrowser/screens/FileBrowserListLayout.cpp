/*
 * Assembles the scroll-list browser as one canvas of named widgets plus the components that drive
 * them. Small helpers give bars, picture buttons, labels and menu buttons a common look, and
 * BuildScene adds them in stacking order: background, header, title, category and file panels,
 * then the action menu, then the message box. The components come last because they are handed
 * widgets that must already exist: the adapter takes the file list, and the screen takes the whole
 * canvas. Captions stay empty here.
 */
#include "tlx/FileBrowser/screens/FileBrowserListLayout.h"

#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/text.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserControl.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserListAdapter.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"
#include "tlx/MsgBox/TLX_MsgBoxUI.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::FileBrowser::FileBrowserListLayout {
namespace {

namespace ui = platform::ui;

const ui::Color kBackground{0.07f, 0.08f, 0.10f, 1};
const ui::Color kBar{0.13f, 0.15f, 0.19f, 1};
const ui::Color kBarBorder{0.30f, 0.36f, 0.46f, 1};
// The fourth number is the opacity: at 0.97 the menu lets a trace of what lies behind it show
// through.
const ui::Color kMenu{0.10f, 0.12f, 0.17f, 0.97f};
const ui::Color kMenuBorder{0.45f, 0.60f, 0.90f, 1};
const ui::Color kLabel{0.93f, 0.94f, 0.97f, 1};

// The border is shared by the bars while the fill is chosen by the caller; the title bar passes
// the background colour, so that its border alone sets it apart.
ui::Panel& Bar(ui::Widget& parent, const std::string& name, const ui::Color& colour) {
    auto& panel = parent.Add<ui::Panel>(name, colour);
    panel.borderColour = kBarBorder;
    panel.borderThickness = 1;
    return panel;
}

// One icon name serves twice, for the picture and for the tooltip lookup, so renaming an icon also
// changes which tooltip is found. The resting colour has zero opacity, which leaves the icon
// without a visible button face.
ui::Button& PictureButton(ui::Widget& parent, const std::string& name, const std::string& icon) {
    auto& button = parent.Add<ui::Button>(name);
    button.icon = ui::Sprite::Whole(ui::LoadIcon(icon));
    button.tooltip = tlx::TLX_LocaleHelper::IconTooltip(icon);
    button.normalColour = {0, 0, 0, 0};
    button.padding = 4;
    return button;
}

ui::Text& Label(ui::Widget& parent, const std::string& name) {
    auto& text = parent.Add<ui::Text>(name);
    text.colour = kLabel;
    return text;
}

// A menu button: its action's picture on the left, its caption (a text of
// its own) beside it. The screen places the parts from the row height.
void MenuButton(ui::Widget& menu, const std::string& name, const std::string& caption,
                const std::string& icon) {
    // The picture is named after the button and the caption gets its own name: "CopyLabel_BTN"
    // holds "CopyLabel_BTN_Icon" and "CopyLabel_TXT". Both are children of the button, so they
    // move with it.
    auto& button = menu.Add<ui::Button>(name);
    button.cornerRadius = 8;
    auto& picture = button.Add<ui::Image>(name + "_Icon");
    picture.SetTexture(ui::LoadIcon(icon));
    picture.preserveAspect = true;
    Label(button, caption);
}

}  // namespace

void BuildScene(platform::Scene& scene) {
    ui::Canvas& canvas = scene.AddCanvas("CanvasFileBrowser");
    canvas.Add<ui::Panel>("Background", kBackground);

    auto& header = Bar(canvas, "Header_PNL", kBar);
    PictureButton(header, "BackSceenBtn", "Button_BackSceen");
    PictureButton(header, "AddFolderBtn", "Button_AddFolder");
    PictureButton(header, "CopyBtn", "ButtonStdAction_Copy");
    PictureButton(header, "MoveBtn", "ButtonStdAction_Move");
    PictureButton(header, "ReloadDirBtn", "ButtonFB_Cancel");
    PictureButton(header, "ShowCategorBtn", "Button_ShowCategore");
    PictureButton(header, "BackDirBtn", "Button_BackDir");
    auto& title = Bar(canvas, "Title_PNL", kBackground);
    auto& path = Label(title, "HeaderTitile_TXT");
    // A positive lower offset and a negative upper one pull the sides inwards from their anchors:
    // with anchors 300 apart, the text gets 300 - 12 - 12 = 276.
    path.offsetMin = {12, 0};
    path.offsetMax = {-12, 0};

    auto& categories = canvas.Add<ui::Panel>("CategoryPanel", kBackground);
    auto& categoryScroll = categories.Add<ui::ScrollView>("CategoryScrollRect");
    categoryScroll.offsetMin = {8, 8};
    categoryScroll.offsetMax = {-8, -8};
    auto& files = canvas.Add<ui::Panel>("FileViewListPanel", kBackground);
    auto& list = files.Add<ui::RecyclingList>("FileList", 72.0f);
    list.offsetMin = {6, 6};
    list.offsetMax = {-6, -6};

    // Black at 0.45 opacity dims the browser behind the menu. It is added after the lists so that
    // it covers them, and the menu is its child, so the two belong together.
    auto& actions = canvas.Add<ui::Panel>("ActionPanel", ui::Color{0, 0, 0, 0.45f});
    actions.blocksPointer = true;
    auto& menu = actions.Add<ui::Panel>("ActionMenu_PNL", kMenu);
    menu.borderColour = kMenuBorder;
    menu.borderThickness = 2;
    menu.cornerRadius = 12;
    // Set on the menu as well as on the dimmed panel, because the two are separate widgets and the
    // menu has gaps between its buttons.
    menu.blocksPointer = true;
    auto& selection = Label(menu, "HeaderLabel_TXT");
    selection.wordWrap = true;
    PictureButton(menu, "ActionCancelBtn", "ButtonFB_Cancel");
    MenuButton(menu, "SharedLabel_BTN", "SharedLabel_TXT", "ButtonStdAction_Share");
    MenuButton(menu, "CopyLabel_BTN", "CopyLabel_TXT", "ButtonStdAction_Copy");
    MenuButton(menu, "MoveLabel_BTN", "MoveLabel_TXT", "ButtonStdAction_Move");
    MenuButton(menu, "PropertisLabel_BTN", "PropertisLabel_TXT", "ButtonStdAction_Propertis");
    MenuButton(menu, "ReportLabel_BTN", "ReportLabel_TXT", "Icon_FileVideo");
    MenuButton(menu, "RenameLabel_BTN", "RenameLabel_TXT", "ButtonStdAction_Rename");
    MenuButton(menu, "DeleteLabel_BTN", "DeleteLabel_TXT", "ButtonStdAction_Delete");

    // The box first: the screen finds it as its ErrHelper when it is made;
    // its panel goes on top of everything else.
    scene.AddComponent<tlx::MsgBox::TLX_MsgBoxUI>(tlx::MsgBox::TLX_MsgBoxUI::BuildPanel(canvas));
    // The adapter before the screen: its item list is ready when the screen
    // first gives it a listing.
    scene.AddComponent<TLX_FileBrowserListAdapter>(list);
    // The control gets no screen here; it looks for one in its Awake, and its Update does nothing
    // while it has none. It goes in before the screen, the same order as in the immediate-mode
    // scene.
    scene.AddComponent<TLX_FileBrowserControl>();
    scene.AddComponent<TLX_FileBrowserUI_List>(canvas);
}

}  // namespace tlx::FileBrowser::FileBrowserListLayout
