#include "screens/camera/WebCamLayout.h"

#include <algorithm>
#include <vector>

#include "platform/camera/camera_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/fps_monitor.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"
#include "screens/ScreenControls.h"
#include "screens/camera/CameraNotice.h"
#include "screens/camera/KR_Control.h"
#include "screens/camera/UB_Permission.h"
#include "screens/camera/UB_WebCam.h"
#include "shell/LnShare.h"
#include "shell/UB_Activity.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace WebCamLayout {
namespace {

namespace ui = platform::ui;
using ScreenControls::Bar;
using ScreenControls::IconButton;

void ArrangeBar(ui::Panel& bar, bool row) {
    std::vector<ui::Widget*> shown;
    for (const auto& child : bar.children())
        if (child->active())
            shown.push_back(child.get());
    const float n = static_cast<float>(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const float a = static_cast<float>(i) / n, b = static_cast<float>(i + 1) / n;
        ui::Widget& w = *shown[i];
        // Slots along the bar; rows run left to right, columns top to bottom.
        w.anchorMin = row ? platform::Vec2{a, 0.08f} : platform::Vec2{0.08f, 1 - b};
        w.anchorMax = row ? platform::Vec2{b, 0.92f} : platform::Vec2{0.92f, 1 - a};
        w.offsetMin = {3, 3};
        w.offsetMax = {-3, -3};
    }
}

// The desktop's body text: 14 px at 96 dpi, in proportion to the density.
float MinFontSize() {
    const float dpi = platform::Screen::dpi() > 0 ? platform::Screen::dpi() : 96;
    return 14 * dpi / 96;
}

// The status texts' size: in proportion to the bars (a tenth of the long
// side), never below the body text.
float StatusFontSize(float longSide) {
    return std::max(std::min(0.028f * longSide, 48.0f), MinFontSize());
}

// `font`, made smaller (down to the body text) when a word of `text` is
// wider than `width`, so that a file name is not broken across lines.
float FitWords(const std::string& text, float font, float width) {
    float widest = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        widest = std::max(widest, ui::MeasureText(text.substr(start, end - start), font).x);
        start = end + 1;
    }
    return widest > width ? std::max(MinFontSize(), font * width / widest) : font;
}

void ArrangeStatus(UB_WebCam& screen, bool portrait) {
    if (!screen.Panel_Recording || !screen.Panel_Toast)
        return;
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    const float font = StatusFontSize(std::max(w, h));
    const float margin = 0.5f * font;

    // The indicator: the picture's top-left corner, clear of the upper bar
    // (across the top in portrait, down the left side in landscape).
    ui::Panel& pill = *screen.Panel_Recording;
    pill.anchorMin = pill.anchorMax = portrait ? platform::Vec2{0, 0.9f} : platform::Vec2{0.1f, 1};
    const float pillHeight = 1.6f * font;
    const float pillWidth = 5.2f * font;
    pill.offsetMin = {margin, -margin - pillHeight};
    pill.offsetMax = {margin + pillWidth, -margin};
    pill.cornerRadius = pillHeight / 2;
    screen.Img_RecordDot->anchorMin = {0, 0.5f};
    screen.Img_RecordDot->anchorMax = {0, 0.5f};
    screen.Img_RecordDot->offsetMin = {0.4f * font, -0.35f * font};
    screen.Img_RecordDot->offsetMax = {1.1f * font, 0.35f * font};
    screen.Img_RecordDot->cornerRadius = font;
    screen.Txt_RecordTime->offsetMin = {1.5f * font, 0};
    screen.Txt_RecordTime->fontSize = font;

    // The toast: centred over the picture, just above the lower bar (along
    // the bottom in portrait, down the right side in landscape), as wide as
    // its text up to the picture's width.
    ui::Panel& toast = *screen.Panel_Toast;
    const float room = (portrait ? w : 0.8f * w) - 0.4f * font;
    const float pad = 0.4f * font;
    // With some slack: the wrap also breaks after punctuation, and sums word by word.
    const float toastFont = FitWords(screen.Txt_Toast->text, font, 0.92f * (room - 2 * pad));
    const platform::Vec2 text = ui::MeasureText(screen.Txt_Toast->text, toastFont, room - 2 * pad);
    const float toastWidth = std::min(room, text.x + 2 * pad);
    const float toastHeight = std::max(text.y, toastFont) + 2 * pad;
    toast.anchorMin = toast.anchorMax =
        portrait ? platform::Vec2{0.5f, 0.1f} : platform::Vec2{0.5f, 0};
    toast.offsetMin = {-toastWidth / 2, margin};
    toast.offsetMax = {toastWidth / 2, margin + toastHeight};
    toast.cornerRadius = pad;
    screen.Txt_Toast->fontSize = toastFont;
    // A little wider than measured: the wrap, summing word by word, must not
    // find the widest line a hair too wide for itself.
    screen.Txt_Toast->offsetMin = {pad - 2, pad};
    screen.Txt_Toast->offsetMax = {-pad + 2, -pad};

    // Watch mode's count and clip toggle: the picture's top-right corner,
    // clear of the bars (the upper one across the top in portrait, the lower
    // one down the right side in landscape).
    if (!screen.Panel_Watch)
        return;
    ui::Panel& watch = *screen.Panel_Watch;
    watch.anchorMin = watch.anchorMax =
        portrait ? platform::Vec2{1, 0.9f} : platform::Vec2{0.9f, 1};
    const float watchWidth = 9 * font;
    watch.offsetMin = {-margin - watchWidth, -margin - 2 * pillHeight};
    watch.offsetMax = {-margin, -margin};
    watch.cornerRadius = pillHeight / 4;
    screen.Txt_WatchCount->anchorMin = {0, 0.5f};
    screen.Txt_WatchCount->anchorMax = {1, 1};
    screen.Txt_WatchCount->offsetMin = {0.4f * font, 0};
    screen.Txt_WatchCount->fontSize = font;
    screen.TG_WatchClip->anchorMin = {0, 0};
    screen.TG_WatchClip->anchorMax = {1, 0.5f};
    screen.TG_WatchClip->offsetMin = {0.4f * font, 0.2f * font};
    screen.TG_WatchClip->offsetMax = {-0.4f * font, -0.2f * font};
    screen.TG_WatchClip->fontSize = font;
}

}  // namespace

void Arrange(UB_WebCam& screen) {
    if (!screen.Panel_MenuTop || !screen.Panel_MenuBottom)
        return;
    const bool portrait = platform::Screen::width() < platform::Screen::height();
    ArrangeBar(*screen.Panel_MenuTop, portrait);
    ArrangeBar(*screen.Panel_MenuBottom, portrait);
    ArrangeStatus(screen, portrait);
}

void RegisterScene(platform::Engine& engine) {
    engine.RegisterScene(kScene, [](platform::Scene& scene) {
        // The source first, so that the screen sees the frame it took this frame.
        scene.AddComponent<platform::CameraSource>();
        scene.AddComponent<platform::FPSMonitor>();
        scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
        auto& quad = scene.AddQuad(kQuad);
        quad.opaque = true;

        auto& canvas = scene.AddCanvas("WebCamCanvas");
        auto& screen = scene.AddComponent<UB_WebCam>();
        auto& restore = scene.AddComponent<KR_Control>(canvas);
        scene.AddComponent<UB_Permission>();
        auto& share = scene.AddComponent<LnShare>();

        UB_WebCam* s = &screen;
        auto& top = Bar(canvas, "Panel_MenuTop");
        top.anchorMin = {0, 0.9f};
        top.anchorMax = {1, 1};
        screen.Panel_MenuTop = &top;
        IconButton(top, "Btn_Back", "back", [s] { s->OnBackButtonClick(); });
        screen.Btn_Play = &IconButton(top, "Btn_Play", "play", [s] { s->OnPlayButtonClick(); });
        screen.Btn_Pause = &IconButton(top, "Btn_Pause", "pause", [s] { s->OnPauseButtonClick(); });
        screen.Btn_ScaneFace =
            &IconButton(top, "Btn_ScaneFace", "scan_on", [s] { s->OnBtnScaneFace(); });
        screen.Btn_NoScaneFace =
            &IconButton(top, "Btn_NoScaneFace", "scan_off", [s] { s->OnBtnScaneFace(); });
        screen.Btn_Watch = &IconButton(top, "Btn_Watch", "watch", [s] { s->OnBtnWatch(); });
        IconButton(top, "Btn_ChangeCamera", "camera_switch",
                   [s] { s->OnChangeCameraButtonClick(); });
        IconButton(top, "Btn_Share", "share", [&share] { share.onButtonShare(); });
        IconButton(top, "Btn_HideMenu", "hide_menu", [&restore] { restore.HideControls(); });

        auto& bottom = Bar(canvas, "Panel_MenuBottom");
        bottom.anchorMin = {0, 0};
        bottom.anchorMax = {1, 0.1f};
        screen.Panel_MenuBottom = &bottom;
        screen.Btn_PhotoFiles =
            &IconButton(bottom, "Btn_PhotoFiles", "gallery", [s] { s->onBtnPhotoFileBrowser(); });
        screen.Btn_MakePhoto =
            &IconButton(bottom, "Btn_MakePhoto", "photo", [s] { s->onBtnSavePhoto(false); });
        screen.Btn_MakePhotoFace = &IconButton(bottom, "Btn_MakePhotoFace", "photo_face",
                                               [s] { s->onBtnSavePhoto(true); });
        screen.Btn_MakeVideo =
            &IconButton(bottom, "Btn_MakeVideo", "video", [s] { s->onBtnStartRecord(false); });
        screen.Btn_MakeVideoFace = &IconButton(bottom, "Btn_MakeVideoFace", "video_face",
                                               [s] { s->onBtnStartRecord(true); });
        screen.Btn_StopVideo =
            &IconButton(bottom, "Btn_StopVideo", "stop", [s] { s->onBtnStopRecord(); });
        screen.Btn_VideoFiles = &IconButton(bottom, "Btn_VideoFiles", "file_video",
                                            [s] { s->onBtnVideoFileBrowser(); });

        // Over the controls, and kept when they are hidden.
        auto& status = scene.AddCanvas("WebCamStatus");
        auto& pill = status.Add<ui::Panel>("Panel_Recording", ui::Color{0, 0, 0, 0.6f});
        screen.Panel_Recording = &pill;
        screen.Img_RecordDot =
            &pill.Add<ui::Panel>("Img_RecordDot", ui::Color{0.9f, 0.08f, 0.08f, 1});
        screen.Txt_RecordTime = &pill.Add<ui::Text>("Txt_RecordTime", "0:00");
        pill.SetActive(false);
        auto& toast = status.Add<ui::Panel>("Panel_Toast", ui::Color{0.1f, 0.1f, 0.12f, 0.85f});
        screen.Panel_Toast = &toast;
        screen.Txt_Toast = &toast.Add<ui::Text>("Txt_Toast");
        screen.Txt_Toast->alignment = ui::TextAlign::MiddleCenter;
        screen.Txt_Toast->wordWrap = true;
        toast.SetActive(false);
        auto& watch = status.Add<ui::Panel>("Panel_Watch", ui::Color{0, 0, 0, 0.6f});
        screen.Panel_Watch = &watch;
        screen.Txt_WatchCount = &watch.Add<ui::Text>("Txt_WatchCount");
        screen.Txt_WatchCount->alignment = ui::TextAlign::MiddleLeft;
        auto& clip = watch.Add<ui::Toggle>("TG_WatchClip");
        clip.onValueChanged = [s](bool on) { s->OnWatchClip(on); };
        screen.TG_WatchClip = &clip;
        watch.SetActive(false);

        // The notice line just below the top bar, over the picture.
        auto& notice = canvas.Add<ui::Text>(kNotice);
        notice.anchorMin = {0.03f, 0.8f};
        notice.anchorMax = {0.97f, 0.89f};
        notice.alignment = ui::TextAlign::MiddleCenter;
        notice.wordWrap = true;
        notice.fontSize = 24;
        notice.colour = {1.0f, 0.93f, 0.55f, 1};
        scene.AddComponent<CameraNotice>(notice);
        // Files that other programs send open from here too.
        scene.AddComponent<UB_Activity>();
    });
}

}  // namespace WebCamLayout
