#pragma once
// The app's pictures by name: assets/icons/<name>.png from the asset folder,
// loaded once as an RGBA texture and shared by every widget that shows it.
#include <memory>
#include <string>

#include "platform/gui/texture.h"

namespace platform::ui {

// The icon `name` (file name without ".png"), loaded on first use. A missing
// or unreadable file logs one warning for that name and gives null (widgets
// then draw without the picture); later calls give null again quietly.
std::shared_ptr<Texture2D> LoadIcon(const std::string& name);

// Forgets every loaded icon (and every miss). Widgets keep the textures they
// hold. The engine calls this before its window backend goes away.
void ClearIconCache();

}  // namespace platform::ui
