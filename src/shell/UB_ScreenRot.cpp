/*
 * Shows one of two menu layouts depending on whether the screen's width is below its height, and
 * swaps them when that changes. isPortrait holds the shape last acted on, so Update switches once
 * per turn and a resize within the same shape changes nothing.
 */
#include "shell/UB_ScreenRot.h"

#include "platform/engine/engine.h"
#include "platform/gui/view2d.h"
#include "shell/UB_MainMenuUI.h"

using namespace platform;

namespace {

bool ScreenIsPortrait() {
    return Screen::width() < Screen::height();
}

}  // namespace

void UB_ScreenRot::chooseInitialLayout() {
    isPortrait = ScreenIsPortrait();
    CanvasPortrait->SetEnabled(isPortrait);
    CanvasLandscape->SetEnabled(!isPortrait);
}

// Runs the full switch even after chooseInitialLayout, which sets neither the camera nor the
// panel.
void UB_ScreenRot::Start() {
    isPortrait = ScreenIsPortrait();
    showLayout();
}

void UB_ScreenRot::Update() {
    if (ScreenIsPortrait() != isPortrait) {
        isPortrait = !isPortrait;
        showLayout();
    }
}

void UB_ScreenRot::showLayout() {
    // Disable first, so the layout coming in is the last to touch the shared panels.
    if (isPortrait) {
        CanvasLandscape->SetEnabled(false);
        CanvasPortrait->SetEnabled(true);
    } else {
        CanvasPortrait->SetEnabled(false);
        CanvasLandscape->SetEnabled(true);
    }
    if (MainCamera) {
        MainCamera->orthographicSize =
            isPortrait ? CameraOrthographicSizePortrait : CameraOrthographicSizeLandscape;
    }
    (isPortrait ? CanvasPortrait : CanvasLandscape)->showCurrentPanel();
}
