/*
 * Turns a drag on the bar into a pause, one seek on release and playback up to the chosen frame,
 * by way of the screen in UB_VideoPlayer::me1.
 */
#include "screens/video/UB_ButtonBihaviour.h"

#include "screens/video/UB_VideoPlayer.h"
#include "settings/UB_Options.h"

UB_ButtonBihaviour::UB_ButtonBihaviour(std::string name) : Slider(std::move(name)) {}

bool UB_ButtonBihaviour::OnPointerDown(float x, float y) {
    const bool taken = Slider::OnPointerDown(x, y);
    UB_Options::isDownSlider = true;
    if (UB_VideoPlayer::me1 && UB_VideoPlayer::me1->isRun)
        UB_VideoPlayer::me1->PauseExt(false);
    return taken;
}

void UB_ButtonBihaviour::OnPointerUp(float x, float y, bool inside) {
    // Read before the base handler, which may end the drag; a release without a drag seeks
    // nothing.
    const bool held = isDragging();
    Slider::OnPointerUp(x, y, inside);
    if (!held)
        return;
    UB_Options::isDownSlider = false;
    // Before the video is set up there is nothing to seek in.
    if (UB_VideoPlayer::me1 && UB_VideoPlayer::me1->isRun) {
        UB_VideoPlayer::me1->setFrameNum();
        UB_VideoPlayer::me1->PauseExt(true);
    }
}
