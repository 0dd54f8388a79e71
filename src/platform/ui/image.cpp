/*
 * Turns a sprite and a rectangle into one textured quad on the draw list. SpriteCorners computes
 * the geometry and DrawSprite pairs it with texture coordinates. Image passes its own fields to
 * both functions, so Corners reports the same points that drawing uses.
 */
#include "platform/ui/image.h"

#include <imgui.h>

#include <cmath>
#include <numbers>

namespace platform::ui {

Image::Image(std::string name) : Widget(std::move(name)) {}

void Image::Corners(Vec2 out[4]) const {
    SpriteCorners(sprite, rect_, preserveAspect, rotationDegrees, out);
}

bool Image::OnPointerDown(float, float) {
    return blocksPointer;
}

void Image::DrawSelf(ImDrawList* drawList) {
    DrawSprite(drawList, sprite, rect_, colour, preserveAspect, rotationDegrees);
}

void SpriteCorners(const Sprite& sprite, const ScreenRect& rect, bool preserveAspect,
                   float rotationDegrees, Vec2 out[4]) {
    ScreenRect r = rect;
    // The height test keeps the division from dividing by zero; a 200 by 100 sprite gives the
    // ratio 2.
    if (preserveAspect && sprite.pixelHeight() > 0)
        r = FitAspect(rect, sprite.pixelWidth() / sprite.pixelHeight());
    const float cx = r.centerX();
    const float cy = r.centerY();
    const float hw = r.width * 0.5f;
    const float hh = r.height * 0.5f;
    // Counter-clockwise on a y-down screen: the y terms change sign.
    const float radians = rotationDegrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i) {
        const float lx = local[i][0];
        const float ly = local[i][1];
        // At 90 degrees c is 0 and s is 1, so the top-left corner lands at (cx - hh, cy + hw), the
        // lower left.
        out[i] = {cx + lx * c + ly * s, cy - lx * s + ly * c};
    }
}

void DrawSprite(ImDrawList* drawList, const Sprite& sprite, const ScreenRect& rect,
                const Color& tint, bool preserveAspect, float rotationDegrees) {
    if (!drawList || sprite.empty() || tint.a <= 0)
        return;
    void* handle = sprite.texture->handle();
    if (!handle)
        return;  // no backend to hold the picture
    Vec2 p[4];
    SpriteCorners(sprite, rect, preserveAspect, rotationDegrees, p);
    float u0, v0, u1, v1;
    sprite.ScreenUVs(u0, v0, u1, v1);
    // Corners and texture coordinates go round in the same order, top-left first, so the picture
    // turns with the quad.
    drawList->AddImageQuad(handle, ImVec2(p[0].x, p[0].y), ImVec2(p[1].x, p[1].y),
                           ImVec2(p[2].x, p[2].y), ImVec2(p[3].x, p[3].y), ImVec2(u0, v0),
                           ImVec2(u1, v0), ImVec2(u1, v1), ImVec2(u0, v1), ToDrawColor(tint));
}

}  // namespace platform::ui
