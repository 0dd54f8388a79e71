#pragma once
// RedrawGate decides, frame by frame, whether the window has to be drawn: a
// frame is drawn when what it would show differs from the frame drawn last
// (the screen size, the background pictures and their places, and every
// vertex, index, clip rectangle and texture of ImGui's output, compared byte
// by byte), when a texture's pixels changed since, or when the caller forces
// it (the window system asked for a redraw). A screen with nothing moving is
// drawn once and then left as it is; an animation is drawn at the rate it
// changes its picture.
#include <cstdint>
#include <vector>

#include "platform/engine/backend.h"

struct ImDrawData;

namespace platform {

class RedrawGate {
  public:
    // Texture pixels changed: the next frame is drawn.
    void NoteTextureChange() { textureChanged_ = true; }
    // The next frame is drawn whatever it shows (the window lost its pixels).
    void Invalidate() { valid_ = false; }

    // True when this frame has to be drawn; it then counts as the frame drawn last.
    bool ShouldDraw(int width, int height, const std::vector<BackgroundImage>& images,
                    const ImDrawData* drawData);

  private:
    std::vector<uint8_t> last_;
    std::vector<uint8_t> next_;
    bool valid_ = false;
    bool textureChanged_ = false;
};

}  // namespace platform
