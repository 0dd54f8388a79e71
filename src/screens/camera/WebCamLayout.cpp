#include "screens/camera/WebCamLayout.h"

#include <vector>

#include "platform/camera/camera_source.h"
#include "platform/engine.h"
#include "platform/fps_monitor.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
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

}  // namespace

void Arrange(UB_WebCam& screen) {
    if (!screen.Panel_MenuTop || !screen.Panel_MenuBottom)
        return;
    const bool portrait = platform::Screen::width() < platform::Screen::height();
    ArrangeBar(*screen.Panel_MenuTop, portrait);
    ArrangeBar(*screen.Panel_MenuBottom, portrait);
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
