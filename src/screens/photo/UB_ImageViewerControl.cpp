/*
 * Turns touches, mouse and keys into zooming, panning and paging of the photo viewer. Update runs
 * each frame in a fixed order: the back key, bringing the menu back, the keys, then GetInput,
 * which reduces the gestures to m_Input, zoom and wheelNotches for the camera steps after it. The
 * picture quad stays where it is; the orthographic camera moves and changes size, so a smaller
 * size shows a larger picture. Commands go to the viewer through UB_PhotoVeiwer::me1, and without
 * a viewer the frame is skipped.
 */
#include "screens/photo/UB_ImageViewerControl.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/gui/view2d.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

using platform::Input;
using platform::Vec2;

namespace {

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// One wheel notch away from the user, or one press of "+", shows the picture
// this much larger; towards the user, or "-", this much smaller.
constexpr float kZoomStep = 1.12f;

}  // namespace

UB_ImageViewerControl::~UB_ImageViewerControl() {
    // Another instance may have taken me1 over in its Awake; its pointer must survive this one's
    // end.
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
    // Seeing the key up re-arms it, so a press that is still held cannot go back a second time.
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
    if (Keys(*viewer))
        return;
    GetInput();

    auto& camera = scene()->camera();
    // The change in finger distance, in pixels, is added to the camera size as it is, while the
    // wheel below multiplies the size.
    if (zoom != 0)
        camera.orthographicSize = Bounded(camera.orthographicSize + zoom);
    if (wheelNotches != 0) {
        const Vec2 pointer = Input::current().mouseInside ? Input::mousePosition() : ScreenCentre();
        // One notch away from the user multiplies the size by 1 / 1.12, about 0.89, and two by
        // about 0.80; a notch back undoes a notch unless a bound was hit.
        ZoomAbout(pointer, std::pow(kZoomStep, -wheelNotches));
    }
    if (m_Input.x == 0 && m_Input.y == 0)
        return;
    // Swipe paging, on the picture's place before this frame's pan.
    if (curCaollider) {
        const int w = platform::Screen::width(), h = platform::Screen::height();
        const float middle = static_cast<float>(w) / 2;
        // Pages once the picture has been dragged so far that its left edge is past the middle: on
        // a screen 1000 wide, an edge at 520 asks for the previous picture. The right edge left of
        // the middle asks for the next. Returning skips the pan, which was meant for the old
        // picture.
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

// Returns true when a key paged or called calkScaleButton, and Update then drops the frame's other
// input. The zoom keys return false, so a drag or the wheel still works in the same frame.
bool UB_ImageViewerControl::Keys(UB_PhotoVeiwer& viewer) {
    using platform::Key;
    // The keys belong to an open message box.
    if (viewer.ErrHelper && viewer.ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::Show)
        return false;
    if (Input::GetKeyDown(Key::Left)) {
        viewer.OnBtnPrevImage();
        return true;
    }
    if (Input::GetKeyDown(Key::Right)) {
        viewer.OnBtnNextImage();
        return true;
    }
    if (Input::GetKeyDown(Key::Zero)) {
        viewer.calkScaleButton();
        return true;
    }
    if (Input::GetKeyDown(Key::Plus))
        ZoomAbout(ScreenCentre(), 1 / kZoomStep);
    if (Input::GetKeyDown(Key::Minus))
        ZoomAbout(ScreenCentre(), kZoomStep);
    return false;
}

float UB_ImageViewerControl::Bounded(float size) const {
    if (size < zoomMin)
        size = zoomMin;
    if (size > zoomMax)
        size = zoomMax;
    return size;
}

Vec2 UB_ImageViewerControl::ScreenCentre() {
    return {static_cast<float>(platform::Screen::width()) / 2,
            static_cast<float>(platform::Screen::height()) / 2};
}

// Keeps the spot under `screenPoint` in place by measuring its world position before and after the
// resize and moving the camera by the difference: if the spot reads 10 before and 8 after, the
// camera moves by +2. When Bounded leaves the size unchanged, the two agree and the camera stays.
void UB_ImageViewerControl::ZoomAbout(Vec2 screenPoint, float factor) {
    auto& camera = scene()->camera();
    const int w = platform::Screen::width(), h = platform::Screen::height();
    const Vec2 before = camera.ScreenToWorldPoint(screenPoint, w, h);
    camera.orthographicSize = Bounded(camera.orthographicSize * factor);
    const Vec2 after = camera.ScreenToWorldPoint(screenPoint, w, h);
    camera.position.x += before.x - after.x;
    camera.position.y += before.y - after.y;
}

void UB_ImageViewerControl::showUI() {
    // Ignores presses too soon after timeLastHiden, so that the press that hid the menu does not
    // bring it straight back: with 12.0 stored, 12.3 is ignored and 12.6 passes.
    if (platform::Time::time() - timeLastHiden > 0.5) {
        if (UB_PhotoVeiwer::me1)
            UB_PhotoVeiwer::me1->OnScreenClick();
        timeLastHiden = 0;
    }
}

void UB_ImageViewerControl::GetInput() {
    // Cleared each frame, or an ended gesture would go on moving the camera.
    m_Input = {0, 0};
    zoom = 0;
    wheelNotches = 0;
    if (Input::touchSupported()) {
        const int count = Input::touchCount();
        if (count == 1) {
            const platform::Touch& touch = Input::GetTouch(0);
            // A touch that has not changed for no time gives no speed.
            if (touch.phase == platform::TouchPhase::Moved && touch.deltaTime > 0) {
                // This is the finger's speed, not its distance: 50 pixels in 0.02 s is 2500 per
                // second and gives -100. The minus moves the camera against the finger, so the
                // picture follows it.
                m_Input = {touch.deltaPosition.x / touch.deltaTime / -25.0f,
                           touch.deltaPosition.y / touch.deltaTime / -25.0f};
            }
        } else if (count >= 2) {
            const platform::Touch& a = Input::GetTouch(0);
            const platform::Touch& b = Input::GetTouch(1);
            const Vec2 aBefore{a.position.x - a.deltaPosition.x, a.position.y - a.deltaPosition.y};
            const Vec2 bBefore{b.position.x - b.deltaPosition.x, b.position.y - b.deltaPosition.y};
            // Negative when the fingers spread: from 200 to 260 pixels apart gives -60, a smaller
            // camera size and so a larger picture.
            zoom = Distance(aBefore, bBefore) - Distance(a.position, b.position);
        }
        // Where touch is supported the mouse is not read at all, so wheelNotches stays 0.
        return;
    }
    // The lock holds from button down to button up, as the frames between report neither.
    if (Input::GetMouseButtonDown(1))
        isMouseLock = true;
    if (Input::GetMouseButtonUp(1))
        isMouseLock = false;
    // The axis is a tenth per notch.
    wheelNotches = Input::GetAxis("Mouse ScrollWheel") * 10;
    if (isMouseLock)
        m_Input = {Input::GetAxis("Mouse X") * -10, Input::GetAxis("Mouse Y") * -10};
}
