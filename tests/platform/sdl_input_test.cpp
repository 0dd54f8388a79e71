// The window backend's keyboard and mouse, on SDL's event queue and its
// offscreen video driver (no display needed): events pushed into SDL's queue
// as the window system would. A press and its release that arrive in the
// same frame are both seen, the press in that frame and the release in the next.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine.h"
#include "platform/sdl/sdl_backend.h"
#include "support/ScopedEnv.h"

using namespace platform;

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

namespace {

class SdlInput : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }

    static void PushKey(SDL_Keycode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    static void PushButton(bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&event);
    }
};

}  // namespace

TEST_F(SdlInput, APressReleasedInTheSameFrameIsSeenForOneFrame) {
    struct Case {
        const char* what;
        // The events of the first frame: true for a press, false for a release.
        std::vector<bool> events;
        // Held in the first, second and third frame.
        std::vector<bool> held;
    };
    const Case cases[] = {
        {"a tap", {true, false}, {true, false, false}},
        {"a press held on", {true}, {true, true, true}},
        {"tapped and pressed again", {true, false, true}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlBackend backend;
        InputState input;
        bool quit = false;
        for (bool down : c.events) {
            PushKey(SDLK_F11, down);
            PushButton(down);
        }
        std::vector<bool> keyHeld, buttonHeld;
        for (int frame = 0; frame < 3; ++frame) {
            backend.PollEvents(input, quit);
            keyHeld.push_back(input.keys[static_cast<int>(Key::F11)]);
            buttonHeld.push_back(input.mouseButtons[0]);
        }
        EXPECT_EQ(keyHeld, c.held);
        EXPECT_EQ(buttonHeld, c.held);
        // Up again for the next case.
        PushKey(SDLK_F11, false);
        PushButton(false);
        backend.PollEvents(input, quit);
        backend.PollEvents(input, quit);
    }
}
