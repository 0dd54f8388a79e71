#pragma once
// The video screen's scene "UB_VideoPlayer", in one of two variants: by
// default the frame-stepped player (UB_VideoPlayer over TLX_VideoPlayer and
// the engine's video player, with the hideable menu layer "Canvas_Menu", the
// back-key watcher and the seeking progress bar); with the stored setting
// "video" = "capture" or the command line's --video capture, the capture
// variant UB_VideoPlayerCV. Both show the picture on the quad "Quad_Video"
// and name every control after its field; "Btn_Back", "Btn_Properties" and
// (frame-stepped variant only) "Btn_HideMenu" call their handlers only.
namespace platform {
class Engine;
namespace ui {
class Panel;
class Text;
}  // namespace ui
}  // namespace platform

namespace VideoPlayerLayout {

constexpr const char* kScene = "UB_VideoPlayer";
constexpr const char* kQuad = "Quad_Video";
// The settings store's key and the value that picks the capture variant.
constexpr const char* kVariantKey = "video";
constexpr const char* kCaptureVariant = "capture";

// Registers the scene "UB_VideoPlayer"; the variant is chosen each time it loads.
void RegisterScene(platform::Engine& engine);

// True when the next load builds UB_VideoPlayerCV: --video decides when
// given, else the stored setting.
bool UsesCaptureVariant();

// Places the two bars for the screen's shape and spreads the shown buttons
// of each evenly along its row.
void Arrange(platform::ui::Panel* top, platform::ui::Panel* bottom, platform::ui::Text* info);

}  // namespace VideoPlayerLayout
