#pragma once
// UB_Activity is the component that hands a file another app sent over to
// the photo viewer or the video screen, with its folder's listing, whenever a
// screen that carries it starts or the app gains the focus or resumes. It
// asks the platform's activity bridge (UB_ActivityBridge, whose answers it
// inherits, so that UB_Activity::getAndroidDirDCIM() and the like read as
// before) for the pending file. Main thread only.
#include "platform/engine/component.h"
#include "platform/native/activity_bridge.h"

class UB_Activity : public UB_ActivityBridge, public platform::Component {
  public:
    // Hand-over of a file another app sent: when the activity keeps one, it is
    // taken once (the activity forgets it), written to TLX_FileBrowseOption
    // with the listing of its folder and its position there, and opened in
    // "UB_ImageViewer" (a picture by isFileImage) or "UB_VideoPlayer"; the
    // viewer's back returns to the screen active now. When a viewer is the
    // active screen, the viewer's return screen stays as it was. Logs
    // "isReciveActivity" and "<AppName> receive URI: '<path>'" as information
    // (routine events on the desktop).
    static void isReciveActivity();
    // The screen's reactions: on start, the options are loaded and a pending
    // file is handed over; focus and pause changes are logged as information, and
    // gaining the focus or resuming hands a pending file over too.
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
};
