#pragma once
// KR_Control brings back the camera screen's hidden control layer: a press
// of the secondary mouse button (or the primary one, on the desktop) or a
// touch anywhere shows it again, once more than half a second has passed
// since it was hidden.
#include "platform/engine/component.h"

namespace platform::ui {
class Widget;
}

class KR_Control : public platform::Component {
  public:
    explicit KR_Control(platform::ui::Widget& controls) : WebCamCanvas(&controls) {}

    // App time at which the layer was hidden; 0 while it shows.
    static inline double timeLastWebCamHiden = 0;
    platform::ui::Widget* WebCamCanvas;

    // Hides the control layer and notes the time.
    void HideControls();
    void Update() override;
};
