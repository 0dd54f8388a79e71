#include "screens/photo/UB_ImageViewerControl.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/view2d.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/UB_PhotoVeiwer.h"

using platform::Input;
using platform::Vec2;

namespace {

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

UB_ImageViewerControl::~UB_ImageViewerControl() {
    if (me1 == this)
        me1 = nullptr;
}

void UB_ImageViewerControl::Awake() {
    me1 = this;
    curCaollider = scene()->FindQuad(PhotoViewerLayout::kQuad);
}

void UB_ImageViewerControl::Update() {
    UB_PhotoVeiwer* viewer = UB_PhotoVeiwer::me1;
    if (!viewer)
        return;
    // The back key acts on the frame it goes down, once per press.
    const bool cancelHeld = Input::GetButton("Cancel");
    if (!cancelHeld) {
        cancelArmed_ = true;
    } else if (cancelArmed_ && Input::GetButtonDown("Cancel")) {
        cancelArmed_ = false;
        viewer->OnBackButtonClick();
        return;
    }
    // On the desktop the primary button brings the menu back too.
    if (Input::mousePresent() && (Input::GetButtonDown("Fire2") || Input::GetButtonDown("Fire1")))
        showUI();
    if (Input::touchCount() > 0)
        showUI();
    GetInput();

    auto& camera = scene()->camera();
    if (zoom != 0) {
        float size = camera.orthographicSize + zoom;
        if (size < zoomMin)
            size = zoomMin;
        if (size > zoomMax)
            size = zoomMax;
        camera.orthographicSize = size;
    }
    if (m_Input.x == 0 && m_Input.y == 0)
        return;
    // Swipe paging, on the picture's place before this frame's pan.
    if (curCaollider) {
        const int w = platform::Screen::width(), h = platform::Screen::height();
        const float middle = static_cast<float>(w) / 2;
        if (camera.WorldToScreenPoint(curCaollider->boundsMin(), w, h).x > middle) {
            viewer->OnBtnPrevImage();
            return;
        }
        if (camera.WorldToScreenPoint(curCaollider->boundsMax(), w, h).x < middle) {
            viewer->OnBtnNextImage();
            return;
        }
    }
    camera.position.x += m_Input.x;
    camera.position.y += m_Input.y;
}

void UB_ImageViewerControl::showUI() {
    if (platform::Time::time() - timeLastHiden > 0.5) {
        if (UB_PhotoVeiwer::me1)
            UB_PhotoVeiwer::me1->OnScreenClick();
        timeLastHiden = 0;
    }
}

void UB_ImageViewerControl::GetInput() {
    m_Input = {0, 0};
    zoom = 0;
    if (Input::touchSupported()) {
        const int count = Input::touchCount();
        if (count == 1) {
            const platform::Touch& touch = Input::GetTouch(0);
            // A touch that has not changed for no time gives no speed.
            if (touch.phase == platform::TouchPhase::Moved && touch.deltaTime > 0) {
                m_Input = {touch.deltaPosition.x / touch.deltaTime / -25.0f,
                           touch.deltaPosition.y / touch.deltaTime / -25.0f};
            }
        } else if (count >= 2) {
            const platform::Touch& a = Input::GetTouch(0);
            const platform::Touch& b = Input::GetTouch(1);
            const Vec2 aBefore{a.position.x - a.deltaPosition.x, a.position.y - a.deltaPosition.y};
            const Vec2 bBefore{b.position.x - b.deltaPosition.x, b.position.y - b.deltaPosition.y};
            zoom = Distance(aBefore, bBefore) - Distance(a.position, b.position);
        }
        return;
    }
    if (Input::GetMouseButtonDown(1))
        isMouseLock = true;
    if (Input::GetMouseButtonUp(1))
        isMouseLock = false;
    zoom = Input::GetAxis("Mouse ScrollWheel") * 50;
    if (isMouseLock)
        m_Input = {Input::GetAxis("Mouse X") * -10, Input::GetAxis("Mouse Y") * -10};
}
