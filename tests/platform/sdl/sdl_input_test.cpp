// The window backend's keyboard and mouse from SDL's event queue (no window
// needed): events pushed into the queue as the window system would. A press
// and its release that arrive in the same frame are both seen, the press in
// that frame and the release in the next.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/sdl/sdl_backend.h"

using namespace platform;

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

TEST_F(SdlInput, ModifiersAndLettersAreHeldAcrossFrames) {
    // Ctrl+A as a text field reads it: both held while down, both let go after.
    SdlBackend backend;
    InputState input;
    bool quit = false;
    PushKey(SDLK_LCTRL, true);
    PushKey(SDLK_a, true);
    backend.PollEvents(input, quit);
    backend.PollEvents(input, quit);
    EXPECT_TRUE(input.keys[static_cast<int>(Key::Ctrl)]);
    EXPECT_TRUE(input.keys[static_cast<int>(Key::A)]);
    PushKey(SDLK_a, false);
    PushKey(SDLK_LCTRL, false);
    backend.PollEvents(input, quit);
    EXPECT_FALSE(input.keys[static_cast<int>(Key::A)]);
    EXPECT_FALSE(input.keys[static_cast<int>(Key::Ctrl)]);
}
