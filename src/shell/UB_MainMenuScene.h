#pragma once
// The main menu screen ("UB_MainMenu"): the turning light over the
// background picture, the portrait and the landscape layout of the menu, and
// the component that switches between them as the window turns.
namespace platform {
class Scene;
}

inline constexpr const char* kMainMenuSceneName = "UB_MainMenu";

// The scene's factory: builds its objects and components into `scene`.
void BuildMainMenuScene(platform::Scene& scene);
