#pragma once
// An Image draws a sprite in its rectangle, tinted by a colour, optionally
// keeping the picture's aspect (letterboxed in the rectangle) and rotated
// about its centre. Without a texture (a missing icon, or no window backend
// to hold textures) nothing is drawn.
#include "platform/ui/sprite.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/widget.h"

namespace platform::ui {

class Image : public Widget {
  public:
    explicit Image(std::string name);

    Sprite sprite;
    Color colour;  // tint: multiplies the picture's colours
    // Degrees, counter-clockwise on screen, about the rectangle's centre.
    float rotationDegrees = 0;
    // Keep the sprite's width-to-height ratio; the picture is fitted before rotating.
    bool preserveAspect = false;
    // True: presses on the image stop here instead of reaching what is under it.
    bool blocksPointer = false;

    void SetTexture(std::shared_ptr<Texture2D> texture) {
        sprite = Sprite::Whole(std::move(texture));
    }

    // The four screen corners the picture is drawn at (top-left, top-right,
    // bottom-right, bottom-left of the unrotated picture), as of the last layout.
    void Corners(Vec2 out[4]) const;

    bool acceptsPointer() const override { return blocksPointer; }
    bool OnPointerDown(float x, float y) override;

  protected:
    void DrawSelf(ImDrawList* drawList) override;
};

// Draws `sprite` into `rect` (fitted when `preserveAspect`), rotated about the
// rectangle's centre; what Image and Button draw their pictures with.
void DrawSprite(ImDrawList* drawList, const Sprite& sprite, const ScreenRect& rect,
                const Color& tint, bool preserveAspect, float rotationDegrees = 0);
// The corners DrawSprite uses, in the order of Image::Corners.
void SpriteCorners(const Sprite& sprite, const ScreenRect& rect, bool preserveAspect,
                   float rotationDegrees, Vec2 out[4]);

}  // namespace platform::ui
