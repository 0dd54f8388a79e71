/*
 * HideControls() stamps the time that Update() measures from, so the press that hid the layer
 * cannot bring it back at once; presses are ignored while the layer shows.
 */
#include "screens/camera/KR_Control.h"

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/ui/widget.h"

void KR_Control::HideControls() {
    WebCamCanvas->SetActive(false);
    timeLastWebCamHiden = platform::Time::time();
}

void KR_Control::Update() {
    using platform::Input;
    const bool pressed =
        (Input::mousePresent() && (Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(0))) ||
        Input::touchCount() > 0;
    if (!pressed || WebCamCanvas->active())
        return;
    if (platform::Time::time() - timeLastWebCamHiden > 0.5) {
        WebCamCanvas->SetActive(true);
        timeLastWebCamHiden = 0;
    }
}
