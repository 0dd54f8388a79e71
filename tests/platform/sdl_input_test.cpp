// The window backend's keyboard, on SDL's offscreen video driver (no display
// needed): key events pushed into SDL's queue as the window system would.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine.h"
#include "platform/sdl/sdl_backend.h"
#include "support/ScopedEnv.h"

namespace {

using platform::Engine;
using platform::Input;
using platform::Key;

void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env_.Set("SDL_VIDEODRIVER", "offscreen");
        env_.Set("SDL_RENDER_DRIVER", "software");
        platform::WindowConfig config;
        config.width = 320;
        config.height = 240;
        std::string error;
        if (!Engine::Create(std::make_unique<platform::SdlBackend>(), config, error))
            GTEST_SKIP() << "no offscreen SDL video: " << error;
        Engine::Get().RegisterScene("Empty", [](platform::Scene&) {});
        Engine::Get().LoadScene("Empty");
        Engine::Get().RunFrame();
    }
    void TearDown() override {
        if (Engine::HasBackend())
            Engine::Destroy();
    }
    testing_support::ScopedEnv env_;
};

}  // namespace

TEST_F(SdlInputTest, AKeyTappedWithinOneFrameIsHeldForThatFrame) {
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    PushKey(SDL_KEYUP, SDLK_BACKSPACE);
    Engine::Get().RunFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
    Engine::Get().RunFrame();
    EXPECT_FALSE(Input::GetKey(Key::Backspace));

    // Held across frames, with the modifiers and the letter of Ctrl+A.
    PushKey(SDL_KEYDOWN, SDLK_LCTRL);
    PushKey(SDL_KEYDOWN, SDLK_a);
    Engine::Get().RunFrame();
    Engine::Get().RunFrame();
    EXPECT_TRUE(Input::GetKey(Key::Ctrl));
    EXPECT_TRUE(Input::GetKey(Key::A));
    PushKey(SDL_KEYUP, SDLK_a);
    PushKey(SDL_KEYUP, SDLK_LCTRL);
    Engine::Get().RunFrame();
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::Ctrl));
}
