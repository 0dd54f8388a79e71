/*
 * Builds the video screen's widgets and lays them out. RegisterScene gives the engine a callback
 * that picks one of two scene builders at each load. Both builders go through the template
 * BuildControls, which creates the two bars, stores pointers to their controls in the screen
 * component and binds the clicks to its handlers. Arrange then turns the current screen size into
 * anchors, and SpreadRow shares a row among the children active at that moment. Nothing here
 * follows later changes, so a new screen shape or a swapped button gets its place only when
 * Arrange runs again.
 */
#include "screens/video/VideoPlayerLayout.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/runner/app_runner.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "platform/video/video_player.h"
#include "screens/ScreenControls.h"
#include "screens/video/TLX_VideoPlayer.h"
#include "screens/video/UB_ButtonBihaviour.h"
#include "screens/video/UB_VideoPlayer.h"
#include "screens/video/UB_VideoPlayerCV.h"
#include "screens/video/UB_VideoPlayerControl.h"
#include "shell/UB_Activity.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace VideoPlayerLayout {
namespace {

namespace ui = platform::ui;
using ScreenControls::Bar;
using ScreenControls::IconButton;

// BuildControls gives the row this name and Arrange finds it by the same name; with a mismatch the
// row would be laid out in the slider's band.
constexpr const char* kButtonRow = "Row_Buttons";

// The shown children of `row` side by side, each an equal share of its width.
void SpreadRow(ui::Widget& row) {
    // Hidden children are left out, so the hidden half of a pair such as Play and Pause leaves no
    // gap; it keeps its old anchors until it is shown and the row is spread again.
    std::vector<ui::Widget*> shown;
    for (const auto& child : row.children())
        if (child->active())
            shown.push_back(child.get());
    // With no shown child this is 0, but the loop below then does not run, so nothing is divided
    // by it.
    const float n = static_cast<float>(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        ui::Widget& w = *shown[i];
        // With four shown children, the second one (i = 1) spans 0.25 to 0.5 of the width.
        w.anchorMin = {static_cast<float>(i) / n, 0.08f};
        w.anchorMax = {static_cast<float>(i + 1) / n, 0.92f};
        w.offsetMin = {3, 3};
        w.offsetMax = {-3, -3};
    }
}

// Sets the anchors only; the widget's offsets stay as they were.
void Place(ui::Widget& w, platform::Vec2 min, platform::Vec2 max) {
    w.anchorMin = min;
    w.anchorMax = max;
}

// The controls both variants share, wired to the screen's handlers; the
// frame-stepped variant adds the hide button. `SliderT` is the bar's class.
template <typename SliderT, typename Screen>
void BuildControls(ui::Widget& canvas, Screen& screen, std::function<void()> onHide) {
    // The callbacks below keep this plain pointer and run long after BuildControls has returned,
    // so the component must live as long as the controls.
    Screen* s = &screen;
    auto& top = Bar(canvas, "Panel_MenuTop");
    screen.Panel_MenuTop = &top;
    IconButton(top, "Btn_Back", "back", [s] { s->OnBackButtonClick(); });
    // Play and Pause are two buttons with one handler, told apart by the argument: true comes from
    // Pause. The scan and loop pairs work the same way, with true from the button that turns the
    // feature on.
    screen.Btn_Play = &IconButton(top, "Btn_Play", "play", [s] { s->OnBtnPlayPayse(false); });
    screen.Btn_Pause = &IconButton(top, "Btn_Pause", "pause", [s] { s->OnBtnPlayPayse(true); });
    screen.Btn_ScaneFace =
        &IconButton(top, "Btn_ScaneFace", "scan_on", [s] { s->OnBtnScaneFace(true); });
    screen.Btn_NoScaneFace =
        &IconButton(top, "Btn_NoScaneFace", "scan_off", [s] { s->OnBtnScaneFace(false); });
    IconButton(top, "Btn_Properties", "properties", [s] { s->ShowPropertis(); });
    // An empty function, which the nullptr from BuildCaptureScene becomes, leaves the button out.
    // The callback is moved into the button, so onHide must not be used after this.
    if (onHide)
        IconButton(top, "Btn_HideMenu", "hide_menu", std::move(onHide));

    auto& bottom = Bar(canvas, "Panel_MenuBot");
    screen.Panel_MenuBot = &bottom;
    auto& info = bottom.template Add<ui::Text>("InfoText");
    info.alignment = ui::TextAlign::MiddleCenter;
    screen.InfoText = &info;
    auto& bar = bottom.template Add<SliderT>("Slider_ProgresBar");
    bar.SetWholeNumbers(true);
    // The new value is dropped because OnChgProgresBar takes no argument.
    bar.onValueChanged = [s](float) { s->OnChgProgresBar(); };
    screen.Slider_ProgresBar = &bar;
    auto& row = bottom.template Add<ui::Widget>(kButtonRow);
    screen.Btn_PrevMoment =
        &IconButton(row, "Btn_PrevMoment", "face_prev", [s] { s->JumpToMoment(false); });
    screen.Btn_PlaySlow = &IconButton(row, "Btn_PlaySlow", "slower", [s] { s->OnBtnPlaySlow(); });
    screen.Btn_PlayLoop = &IconButton(row, "Btn_PlayLoop", "loop", [s] { s->OnBtnPlayLoop(true); });
    screen.Btn_PlayNoLoop =
        &IconButton(row, "Btn_PlayNoLoop", "loop_off", [s] { s->OnBtnPlayLoop(false); });
    screen.Btn_PlayFaster =
        &IconButton(row, "Btn_PlayFaster", "faster", [s] { s->OnBtnPlayFaster(); });
    screen.Btn_NextMoment =
        &IconButton(row, "Btn_NextMoment", "face_next", [s] { s->JumpToMoment(true); });
    // Comes last because Arrange places only the children that exist by now.
    Arrange(screen.Panel_MenuTop, screen.Panel_MenuBot, screen.InfoText);
}

void BuildPlayerScene(platform::Scene& scene) {
    // The engine's player and the frame-stepped player first, so that the
    // screen sees the frame they took this frame.
    scene.AddComponent<platform::VideoPlayer>();
    scene.AddComponent<tlx::Video::TLX_VideoPlayer>();
    scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
    auto& quad = scene.AddQuad(kQuad);
    quad.opaque = true;
    auto& canvas = scene.AddCanvas("Canvas_Menu");
    auto& screen = scene.AddComponent<UB_VideoPlayer>();
    scene.AddComponent<UB_VideoPlayerControl>();
    // This pointer and those set by BuildControls are filled in after AddComponent has returned,
    // so code that runs inside that call cannot rely on them.
    screen.Canvas_Menu = &canvas;
    UB_VideoPlayer* s = &screen;
    BuildControls<UB_ButtonBihaviour>(canvas, screen, [s] { s->OnHidenCanvasButton(); });
}

// Adds neither of the two player components nor UB_VideoPlayerControl, uses a plain slider and has
// no hide button.
void BuildCaptureScene(platform::Scene& scene) {
    scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
    auto& quad = scene.AddQuad(kQuad);
    quad.opaque = true;
    auto& canvas = scene.AddCanvas("VideoCanvas");
    auto& screen = scene.AddComponent<UB_VideoPlayerCV>();
    BuildControls<ui::Slider>(canvas, screen, nullptr);
}

}  // namespace

bool UsesCaptureVariant() {
    const std::string& option = platform::VideoScreenOption();
    // A non-empty option wins even when it names something else: with "capture" stored, an option
    // of "other" still selects the frame-stepped player.
    const std::string kind =
        option.empty() ? platform::Prefs::Instance().GetString(kVariantKey, "") : option;
    return kind == kCaptureVariant;
}

// Does nothing unless both bars are given; `info` may be null, and then no font size is set.
void Arrange(ui::Panel* top, ui::Panel* bottom, ui::Text* info) {
    if (!top || !bottom)
        return;
    const int height = platform::Screen::height();
    // The comparison is strict, so a square screen counts as landscape.
    const bool portrait = platform::Screen::width() < height;
    // Shares of the screen height: 1920x1080 gives bars of about 140 and 302 pixels, 1080x1920
    // about 154 and 326, so the bars stay similar in size when the screen turns.
    const float topShare = portrait ? 0.08f : 0.13f;
    const float bottomShare = portrait ? 0.17f : 0.28f;
    Place(*top, {0, 1 - topShare}, {1, 1});
    Place(*bottom, {0, 0}, {1, bottomShare});
    SpreadRow(*top);
    // The bottom bar is stacked as button row (up to 0.46), slider (to 0.7) and text (to 0.98).
    // The slider is whatever is neither the row nor `info`, so a further child would be placed
    // over it.
    for (const auto& child : bottom->children()) {
        if (child->name() == kButtonRow) {
            Place(*child, {0, 0}, {1, 0.46f});
            SpreadRow(*child);
        } else if (child.get() == info) {
            Place(*child, {0.04f, 0.7f}, {0.96f, 0.98f});
        } else {
            Place(*child, {0.04f, 0.46f}, {0.96f, 0.7f});
        }
    }
    // A landscape height of 480 gives 480 * 0.28 * 0.17, about 22.8; a height of 1080 gives about
    // 51.4, which is cut to 40.
    if (info)
        info->fontSize = std::clamp(static_cast<float>(height) * bottomShare * 0.17f, 14.0f, 40.0f);
}

void RegisterScene(platform::Engine& engine) {
    engine.RegisterScene(kScene, [](platform::Scene& scene) {
        if (UsesCaptureVariant()) {
            BuildCaptureScene(scene);
        } else {
            BuildPlayerScene(scene);
        }
        // A file that another program sends while a video plays replaces it.
        scene.AddComponent<UB_Activity>();
    });
}

}  // namespace VideoPlayerLayout
