#include "shell/UB_MainMenuScene.h"

#include "platform/engine/scene.h"
#include "platform/ui/widget.h"
#include "shell/LnShare.h"
#include "shell/UB_Activity.h"
#include "shell/UB_DirectinalLight.h"
#include "shell/UB_MainMenuUI.h"
#include "shell/UB_ScreenRot.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

void BuildMainMenuScene(platform::Scene& scene) {
    scene.AddComponent<UB_DirectinalLight>();
    // The box of the share and home buttons' failures.
    scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
    scene.AddComponent<LnShare>();
    auto& portrait = scene.AddComponent<UB_MainMenuUI>(scene.AddCanvas("CanvasPortrait"), true);
    auto& landscape = scene.AddComponent<UB_MainMenuUI>(scene.AddCanvas("CanvasLandscape"), false);
    auto& rotation = scene.AddComponent<UB_ScreenRot>();
    rotation.CanvasPortrait = &portrait;
    rotation.CanvasLandscape = &landscape;
    rotation.MainCamera = &scene.camera();
    rotation.chooseInitialLayout();
    // Files that other programs send open from here too.
    scene.AddComponent<UB_Activity>();
    // Settings that cannot be read or saved are reported here.
    scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
}
