#pragma once
// A Sprite is a picture to draw: a texture and the part of it to show, in
// texture pixels with the origin at the texture's lower-left corner (as the
// texture's bottom-up rows have it). An empty part means the whole texture.
#include <memory>

#include "platform/gui/texture.h"

namespace platform::ui {

struct Sprite {
    std::shared_ptr<Texture2D> texture;
    // The part shown, y up; width or height 0: the whole texture.
    float x = 0, y = 0, width = 0, height = 0;

    // The whole of a shared texture.
    static Sprite Whole(std::shared_ptr<Texture2D> texture);
    // The whole of a texture owned elsewhere, which must outlive the sprite
    // (a video frame's texture, say).
    static Sprite Borrowed(Texture2D* texture);

    bool empty() const { return !texture; }
    // Size of the shown part in pixels (0 without a texture).
    float pixelWidth() const;
    float pixelHeight() const;
    // Texture coordinates of the part's top-left and bottom-right corners as
    // seen on screen. The window backend receives the rows top-down, so on
    // the GPU v = 0 is the picture's top row, as ImGui expects.
    void ScreenUVs(float& u0, float& v0, float& u1, float& v1) const;
};

}  // namespace platform::ui
