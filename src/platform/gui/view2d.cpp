/*
 * Converts between world and screen points by one scale for both axes, taken from the screen's
 * height.
 */
#include "platform/gui/view2d.h"

namespace platform {

float OrthoCamera2D::PixelsPerUnit(int screenHeight) const {
    // Size 5 on 600 pixels gives 60 pixels per unit; a size of zero or less gives 0.
    return orthographicSize > 0 ? screenHeight / (2.0f * orthographicSize) : 0.0f;
}

Vec2 OrthoCamera2D::WorldToScreenPoint(Vec2 world, int screenWidth, int screenHeight) const {
    float scale = PixelsPerUnit(screenHeight);
    return {(world.x - position.x) * scale + screenWidth * 0.5f,
            (world.y - position.y) * scale + screenHeight * 0.5f};
}

Vec2 OrthoCamera2D::ScreenToWorldPoint(Vec2 screen, int screenWidth, int screenHeight) const {
    float scale = PixelsPerUnit(screenHeight);
    // Avoids dividing by zero.
    if (scale == 0)
        return position;
    return {(screen.x - screenWidth * 0.5f) / scale + position.x,
            (screen.y - screenHeight * 0.5f) / scale + position.y};
}

}  // namespace platform
