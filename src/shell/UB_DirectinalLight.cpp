/*
 * Paints a foggy night picture once, then relights it column by column as a light angle turns.
 * Awake prepares the picture, the texture and the angle step that makes a relight worthwhile;
 * Update advances the angle and calls Shade once that step is reached. Shade takes a gain per
 * column from columnLight, scales the unlit pixels into a second image and uploads that, so
 * rounding does not build up in the source picture.
 */
#include "shell/UB_DirectinalLight.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/gui/texture.h"

using namespace platform;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kAmbient = 0.3f;
constexpr float kDiffuse = 1.1f;
// The wall's columns face from -75 to +75 degrees about the vertical axis.
constexpr float kWallSpanDegrees = 150;

float Radians(float degrees) {
    return degrees * kPi / 180.0f;
}

// Smooth noise in [0, 1]: random values on a coarse grid, enlarged with cubic steps.
cv::Mat Clouds(cv::RNG& rng, cv::Size size, int cellsAcross) {
    const int across = std::max(2, cellsAcross);
    const int down = std::max(2, across * size.height / std::max(1, size.width));
    cv::Mat coarse(down, across, CV_32F);
    rng.fill(coarse, cv::RNG::UNIFORM, 0.0f, 1.0f);
    cv::Mat smooth;
    cv::resize(coarse, smooth, size, 0, 0, cv::INTER_CUBIC);
    return smooth;
}

// A dark night backdrop: a blue-black gradient under drifting fog, the same on
// every run.
cv::Mat MakeBackdrop(int width, int height) {
    cv::RNG rng(0x5ca9);
    const cv::Size size(width, height);
    cv::Mat fog = Clouds(rng, size, 6) * 0.65f + Clouds(rng, size, 17) * 0.35f;
    cv::Mat picture(size, CV_8UC4);
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / std::max(1, height - 1);  // 0 top, 1 bottom
        const float sky[3] = {28 - 20 * t, 32 - 24 * t, 62 - 48 * t};
        const float* f = fog.ptr<float>(y);
        auto* row = picture.ptr<cv::Vec4b>(y);
        for (int x = 0; x < width; ++x) {
            // Thicker fog near the ground.
            const float amount = std::clamp((f[x] - 0.35f) * (0.6f + 0.5f * t), 0.0f, 0.6f);
            const float mist[3] = {120, 130, 160};
            cv::Vec4b pixel;
            // In the bottom row a fog value of 0.75 gives (0.75 - 0.35) * 1.1 = 0.44, so the first
            // channel goes from 8 to 8 + 112 * 0.44, about 57.
            for (int c = 0; c < 3; ++c)
                pixel[c] = cv::saturate_cast<uchar>(sky[c] + (mist[c] - sky[c]) * amount);
            pixel[3] = 255;
            row[x] = pixel;
        }
    }
    return picture;
}

}  // namespace

// Defined here because the header only forward-declares Texture2D, and unique_ptr needs the full
// type to delete it.
UB_DirectinalLight::UB_DirectinalLight() = default;
UB_DirectinalLight::~UB_DirectinalLight() = default;

float UB_DirectinalLight::columnLight(float u) const {
    // At tilt 50 and turn 330, the column at u = 0.3 faces -30 degrees, in line with the turn, and
    // gets the peak of 0.3 + 1.1 * cos(50), about 1.007.
    const float facing = (u - 0.5f) * kWallSpanDegrees;
    const float meet = std::cos(Radians(eulerAngles.y - facing)) * std::cos(Radians(eulerAngles.x));
    return kAmbient + kDiffuse * std::max(0.0f, meet);
}

void UB_DirectinalLight::Awake() {
    base_ = MakeBackdrop(kPictureWidth, kPictureHeight);
    // A column's gain moves by at most kDiffuse * cos(tilt) * 256 per radian
    // of turn; the brightest channel turns that into levels.
    cv::Mat colour;
    // Alpha is 255 throughout and would win the maximum, so it is dropped first.
    cv::cvtColor(base_, colour, cv::COLOR_RGBA2RGB);
    double brightest = 0;
    cv::minMaxLoc(colour.reshape(1), nullptr, &brightest);
    const float levelsPerDegree =
        static_cast<float>(brightest) * kDiffuse * std::cos(Radians(eulerAngles.x)) * Radians(1);
    // A brightest channel of 100 at tilt 50 gives about 1.23 levels per degree, so a step near
    // 0.81 degrees. A step of 0 makes Update relight on each call.
    shadeStep_ = levelsPerDegree > 0 ? 1.0f / levelsPerDegree : 0.0f;
    lit_.create(base_.size(), base_.type());
    gain_.assign(static_cast<size_t>(kPictureWidth), 256);
    texture_ = std::make_unique<Texture2D>(kPictureWidth, kPictureHeight, TextureFormat::RGBA32);
    Quad& quad = scene()->AddQuad("Quad_Background");
    quad.texture = texture_.get();
    quad.size = {kWorldWidth, kWorldHeight};
    Shade();
}

void UB_DirectinalLight::Start() {
    startY = eulerAngles.y;
}

void UB_DirectinalLight::Update() {
    startY += Time::deltaTime() * rotateSpead;
    // The turn runs on past 360: cosine repeats, and there is no jump to upset the comparison with
    // shadedY_.
    eulerAngles = {eulerAngles.x, startY, eulerAngles.z};
    if (std::abs(eulerAngles.y - shadedY_) >= shadeStep_)
        Shade();
}

void UB_DirectinalLight::Shade() {
    shadedY_ = eulerAngles.y;
    for (int x = 0; x < kPictureWidth; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / kPictureWidth;
        // Fixed point with 256 as 1.0. The gain can reach 1.4, which is 358, hence the cap at 255
        // below.
        gain_[static_cast<size_t>(x)] = static_cast<int>(columnLight(u) * 256.0f + 0.5f);
    }
    for (int y = 0; y < base_.rows; ++y) {
        const auto* in = base_.ptr<cv::Vec4b>(y);
        auto* out = lit_.ptr<cv::Vec4b>(y);
        for (int x = 0; x < base_.cols; ++x) {
            const int g = gain_[static_cast<size_t>(x)];
            out[x] = {static_cast<uchar>(std::min(255, (in[x][0] * g) >> 8)),
                      static_cast<uchar>(std::min(255, (in[x][1] * g) >> 8)),
                      static_cast<uchar>(std::min(255, (in[x][2] * g) >> 8)), 255};
        }
    }
    MatToTexture(lit_, *texture_);
}
