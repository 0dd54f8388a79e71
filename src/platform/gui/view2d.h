#pragma once
// The 2-D view: an orthographic camera looking at textured quads. World units
// are free (the viewers use one unit per picture pixel); the camera shows
// 2 x orthographicSize units of height, centred on its position, and the
// width follows the screen's aspect. Screen points are pixels with the origin
// at the lower-left corner, y up, like input positions.
#include <string>

#include "platform/engine/input.h"

namespace platform {

class Texture2D;

struct OrthoCamera2D {
    float orthographicSize = 5.0f;  // half the visible height in world units
    Vec2 position;                  // the world point at the screen's centre

    // Pixels per world unit on a screen `screenHeight` pixels high.
    float PixelsPerUnit(int screenHeight) const;
    Vec2 WorldToScreenPoint(Vec2 world, int screenWidth, int screenHeight) const;
    Vec2 ScreenToWorldPoint(Vec2 screen, int screenWidth, int screenHeight) const;
};

// A textured rectangle in the world, centred on `position`, `size` world units across.
struct Quad {
    std::string name;
    Texture2D* texture = nullptr;  // not owned; nothing is drawn without one
    Vec2 position;
    Vec2 size{1.0f, 1.0f};
    bool visible = true;
    bool opaque = true;  // drawn without blending (camera and photo pictures)

    Vec2 boundsMin() const { return {position.x - size.x * 0.5f, position.y - size.y * 0.5f}; }
    Vec2 boundsMax() const { return {position.x + size.x * 0.5f, position.y + size.y * 0.5f}; }
};

}  // namespace platform
