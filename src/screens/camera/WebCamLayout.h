#pragma once
// The camera screen's scene: the camera source, the frame-rate meter, the
// message box, the screen and its helpers, the picture quad, the control
// layer "WebCamCanvas" with its two bars, every control named after its field,
// and above it the status layer "WebCamStatus" (the recording indicator and
// the toast), which stays when the controls are hidden.
class UB_WebCam;

namespace platform {
class Engine;
}

namespace WebCamLayout {

constexpr const char* kScene = "UB_WebCam";
constexpr const char* kQuad = "Quad_Camera";

// Registers the scene "UB_WebCam".
void RegisterScene(platform::Engine& engine);

// Spreads the shown buttons of each bar evenly along it (a row in portrait, a
// column in landscape), and places the recording indicator next to the upper
// bar and the toast above the lower one, sized for its text.
void Arrange(UB_WebCam& screen);

}  // namespace WebCamLayout
