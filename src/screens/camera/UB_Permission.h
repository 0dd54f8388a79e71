#pragma once
// UB_Permission watches for the camera permission on the camera screen: it
// asks for it when the screen starts without it, and once it is granted it
// enables the screen's UB_WebCam and disables itself.
#include "platform/engine/component.h"

class UB_WebCam;

class UB_Permission : public platform::Component {
  public:
    UB_WebCam* WebCamScript = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
};
