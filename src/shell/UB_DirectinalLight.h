#pragma once
// UB_DirectinalLight turns a directional light about the vertical axis, a few
// degrees a second, over the main menu's background picture. The 2-D screen
// has no lit 3-D scene, so the light is shown the way it would fall on a
// curved wall: the picture is a half-cylinder facing the viewer, each column
// lit by how squarely the light meets it, and as the light turns a bright
// band sweeps across the picture and round again.
//
// The component owns the picture (a dark, foggy backdrop drawn once in code),
// its texture and the quad "Quad_Background" that shows it behind the menu.
// The picture is lit afresh only once the light has turned far enough to
// change a pixel by one level (about ten times a second at the usual speed),
// so the menu is drawn no more often than its picture changes.
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/engine/component.h"

namespace platform {
class Texture2D;
}

class UB_DirectinalLight : public platform::Component {
  public:
    UB_DirectinalLight();
    ~UB_DirectinalLight() override;

    // Degrees per second.
    float rotateSpead = 5;
    // The current turn about the vertical axis, in degrees.
    float startY = 0;

    // The light's orientation in degrees: tilt (about the horizontal axis),
    // turn (about the vertical axis) and roll.
    struct EulerAngles {
        float x = 50, y = 330, z = 0;
    };
    EulerAngles eulerAngles;

    // The background's size in world units (the quad) and in pixels (the picture).
    static constexpr float kWorldWidth = 960, kWorldHeight = 480;
    static constexpr int kPictureWidth = 480, kPictureHeight = 240;

    // How strongly column `u` (0 = left edge, 1 = right edge) is lit under
    // the current orientation: the ambient share plus the light meeting the
    // curved wall there; never negative.
    float columnLight(float u) const;

    // The lit picture as shown (null before the scene starts).
    const platform::Texture2D* picture() const { return texture_.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void Shade();

    float shadeStep_ = 0;    // degrees of turn that change the brightest pixel by one level
    float shadedY_ = 0;      // the turn the picture was lit for
    cv::Mat base_;           // the unlit picture, RGBA
    cv::Mat lit_;            // the picture under the light, RGBA
    std::vector<int> gain_;  // per column, 256 = unchanged
    std::unique_ptr<platform::Texture2D> texture_;
};
