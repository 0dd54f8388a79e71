#include "platform/ui/sprite.h"

namespace platform::ui {

Sprite Sprite::Whole(std::shared_ptr<Texture2D> texture) {
    Sprite sprite;
    sprite.texture = std::move(texture);
    return sprite;
}

Sprite Sprite::Borrowed(Texture2D* texture) {
    // An aliasing pointer: it points at the texture but owns nothing.
    return Whole(std::shared_ptr<Texture2D>(std::shared_ptr<Texture2D>(), texture));
}

float Sprite::pixelWidth() const {
    if (!texture)
        return 0;
    return width > 0 && height > 0 ? width : static_cast<float>(texture->width());
}

float Sprite::pixelHeight() const {
    if (!texture)
        return 0;
    return width > 0 && height > 0 ? height : static_cast<float>(texture->height());
}

void Sprite::ScreenUVs(float& u0, float& v0, float& u1, float& v1) const {
    u0 = 0;
    v0 = 0;
    u1 = 1;
    v1 = 1;
    if (!texture || width <= 0 || height <= 0)
        return;
    const float tw = static_cast<float>(texture->width());
    const float th = static_cast<float>(texture->height());
    // The part is measured up from the bottom; v counts down from the top.
    u0 = x / tw;
    u1 = (x + width) / tw;
    v0 = 1.0f - (y + height) / th;
    v1 = 1.0f - y / th;
}

}  // namespace platform::ui
