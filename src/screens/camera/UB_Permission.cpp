/*
 * Start() asks for a missing camera permission, and Update() polls until it is granted, then
 * enables the UB_WebCam that Awake() found and switches itself off.
 */
#include "screens/camera/UB_Permission.h"

#include "platform/engine/scene.h"
#include "screens/camera/UB_WebCam.h"
#include "settings/UB_Options.h"

void UB_Permission::Awake() {
    WebCamScript = scene()->FindComponent<UB_WebCam>();
}

void UB_Permission::Start() {
    if (!UB_Options::isCameraAccess())
        UB_Options::AskCameraAccess();
}

void UB_Permission::Update() {
    if (!UB_Options::isCameraAccess())
        return;
    if (WebCamScript)
        WebCamScript->SetEnabled(true);
    SetEnabled(false);
}
