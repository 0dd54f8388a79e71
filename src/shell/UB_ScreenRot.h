#pragma once
// UB_ScreenRot follows the shape of the screen on the main menu: when the
// window turns from portrait to landscape (width no longer below height) or
// back, it enables the layout of the new shape, disables the other, sets the
// 2-D view's height to suit the shape, and shows the current panel on the
// layout now shown.
#include "platform/engine/component.h"

namespace platform {
struct OrthoCamera2D;
}
class UB_MainMenuUI;

class UB_ScreenRot : public platform::Component {
  public:
    bool isPortrait = true;
    UB_MainMenuUI* CanvasPortrait = nullptr;
    UB_MainMenuUI* CanvasLandscape = nullptr;
    platform::OrthoCamera2D* MainCamera = nullptr;
    float CameraOrthographicSizePortrait = 240;
    float CameraOrthographicSizeLandscape = 160;

    // Picks the layout for the screen's shape before the scene starts, so only
    // that one is ever enabled at start-up (call it from the scene's factory).
    void chooseInitialLayout();

    void Start() override;
    void Update() override;

  private:
    void showLayout();
};
