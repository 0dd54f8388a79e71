#pragma once
// A demonstration scene for the engine's tests: a panel with a widget of each
// kind, an immediate-mode window, and a textured quad whose 640 x 480 texture
// is refilled every frame. It is a test fixture, not a screen of the app.
#include <string>

namespace platform {
class Engine;
}

namespace demo {

// What the demonstration's handlers have seen, for tests to read.
struct DemoCounters {
    int buttonClicks = 0;
    int hiddenClicks = 0;
    int guiClicks = 0;
    int sliderDowns = 0;
    int sliderUps = 0;
    int dropdownChanges = 0;
    int lastDropdown = -1;
    int toggleChanges = 0;
    std::string typed;
};

DemoCounters& Counters();

// Registers the scene "Demo".
void RegisterDemoScene(platform::Engine& engine);

}  // namespace demo
