#pragma once
// GUIContent is what an immediate-mode control shows: a text, a picture, or
// both, and the tooltip shown while the pointer rests on it.
#include <memory>
#include <string>

#include "platform/gui/texture.h"

namespace platform {

struct GUIContent {
    std::string text;
    std::shared_ptr<Texture2D> image;  // null: no picture
    std::string tooltip;
};

}  // namespace platform
