#pragma once
// UB_ImageViewerControl turns touches, the mouse and the back key into the
// photo viewer's zoom, pan, swipe paging, menu showing and leaving. It works
// on the scene's camera: zoom changes its half-height between zoomMin and
// zoomMax (zoomMax wins when they cross), pan moves it, and a drag that has
// brought the picture's left edge right of the screen's middle pages back
// (its right edge left of the middle: forward) instead of panning further.
//
// Touch devices: one moving finger pans by its speed, two fingers zoom by the
// change of their distance; the mouse is not read. Otherwise: each notch of
// the wheel away from the user zooms in by 12 % (towards the user: out) about
// the picture point under the pointer, and the secondary button held pans.
// The back key acts once per press. Keys, while no message box is open:
// Left and Right page, "+" and "-" zoom about the screen's centre, "0" fits
// the picture again.
#include "platform/engine/component.h"
#include "platform/engine/input.h"

namespace platform {
struct Quad;
}
class UB_PhotoVeiwer;

class UB_ImageViewerControl : public platform::Component {
  public:
    // The secondary mouse button is held, so mouse movement pans.
    bool isMouseLock = false;
    // The smallest half-height (picture pixels) that zooming in reaches.
    float zoomMin = 200;
    // The largest half-height zooming out reaches; the viewer's fit sets it.
    static inline float zoomMax = 2500;
    // This frame's pan step (world units) and change of the half-height.
    platform::Vec2 m_Input;
    float zoom = 0;
    // This frame's wheel notches, positive away from the user.
    float wheelNotches = 0;
    // App time at which the viewer's menu layer was last hidden; 0 once shown again.
    float timeLastHiden = 0;
    // The picture quad, whose bounds are the picture's rectangle.
    platform::Quad* curCaollider = nullptr;
    // The running instance, for the viewer; null when none runs.
    static inline UB_ImageViewerControl* me1 = nullptr;

    ~UB_ImageViewerControl() override;

    // Shows the viewer's menu layer unless it was hidden less than half a second ago.
    void showUI();
    // Reads this frame's m_Input and zoom from touch or mouse.
    void GetInput();

    void Awake() override;
    void Update() override;

  private:
    // The viewer's keys; true when one paged or fitted (nothing else this frame).
    bool Keys(UB_PhotoVeiwer& viewer);
    float Bounded(float size) const;
    static platform::Vec2 ScreenCentre();
    // Scales the half-height by `factor` (within the bounds), keeping the
    // world point at `screenPoint` where it is on screen.
    void ZoomAbout(platform::Vec2 screenPoint, float factor);

    // The back key counts only once it has been seen up on this screen, so a
    // key held while the screen starts does nothing until pressed again.
    bool cancelArmed_ = false;
};
