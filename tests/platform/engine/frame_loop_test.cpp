// The engine's frame loop on a virtual clock: frames stepped at the display's
// rate without catching up on slow ones, frames drawn only when their picture
// changed or the window system asks (and never while the window is hidden,
// while every frame's work goes on), and F11 switching full screen.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/gui/imgui_pass.h"
#include "platform/gui/texture.h"
#include "platform/headless/headless_backend.h"

using namespace platform;

namespace {

// A display at 50 Hz whose waits move the virtual clock to the time waited
// for, and whose frames take a millisecond of work.
class PacedBackend : public HeadlessBackend {
  public:
    PacedBackend() : HeadlessBackend(0.001) {}
    double refreshRate() const override { return 50; }
    void WaitUntil(double time) override {
        waits.push_back(time);
        AdvanceClock(time - Now());
    }
    std::vector<double> waits;
};

// Runs the test's action in its Update and shows a label in its OnGUI.
class Stage : public Component {
  public:
    void Update() override {
        ++updates;
        if (action)
            action(frame);
        ++frame;
    }
    void OnGUI() override { GUI::Label({10, 10, 200, 30}, label); }
    std::function<void(int frame)> action;
    std::string label = "still";
    int frame = 0;
    int updates = 0;
};

class FrameLoopTest : public ::testing::Test {
  public:
    void Open(std::unique_ptr<HeadlessBackend> backend) {
        backend_ = backend.get();
        texture_.reset();
        WindowConfig config;
        config.width = 320;
        config.height = 480;
        std::string error;
        ASSERT_TRUE(Engine::Create(std::move(backend), config, error)) << error;
        texture_ = std::make_unique<Texture2D>(4, 4);
        Engine::Get().RegisterScene("Stage", [this](Scene& scene) {
            stage_ = &scene.AddComponent<Stage>();
            quad_ = &scene.AddQuad("Picture");
            quad_->texture = texture_.get();
            quad_->size = {100, 100};
        });
        Engine::Get().LoadScene("Stage");
    }
    void TearDown() override {
        texture_.reset();
        Engine::Destroy();
    }

    // Runs `frames` frames; which of them were drawn.
    std::vector<int> DrawnFrames(int frames) {
        std::vector<int> drawn;
        for (int i = 0; i < frames; ++i) {
            const long before = Engine::Get().drawnFrames();
            Engine::Get().RunFrame();
            if (Engine::Get().drawnFrames() > before)
                drawn.push_back(i);
        }
        return drawn;
    }

    HeadlessBackend* backend_ = nullptr;
    Stage* stage_ = nullptr;
    Quad* quad_ = nullptr;
    std::unique_ptr<Texture2D> texture_;
};

}  // namespace

TEST_F(FrameLoopTest, FramesAreSteppedAtTheDisplayRateAndASlowOneIsNotMadeUpFor) {
    auto owned = std::make_unique<PacedBackend>();
    PacedBackend& backend = *owned;
    Open(std::move(owned));
    Engine& engine = Engine::Get();
    for (int i = 0; i < 4; ++i) {
        engine.WaitForNextFrame();
        engine.RunFrame();
    }
    // The first frame starts at once; each later one a 50 Hz period after the one before.
    ASSERT_EQ(backend.waits.size(), 3u);
    for (size_t i = 0; i < backend.waits.size(); ++i)
        EXPECT_NEAR(backend.waits[i], 0.02 * static_cast<double>(i + 1), 1e-9) << i;

    // A frame of 50 ms: the next one starts at once and the rhythm starts afresh from it.
    stage_->action = [&](int) { backend.AdvanceClock(0.05); };
    engine.WaitForNextFrame();
    engine.RunFrame();
    stage_->action = {};
    const double late = backend.Now();
    engine.WaitForNextFrame();
    engine.RunFrame();
    engine.WaitForNextFrame();
    ASSERT_EQ(backend.waits.size(), 5u);
    EXPECT_NEAR(backend.waits[4], late + 0.02, 1e-9);
}

TEST_F(FrameLoopTest, AFrameIsDrawnOnlyWhenItsPictureChangesOrTheWindowAsks) {
    struct Case {
        const char* what;
        std::function<void(FrameLoopTest&, int frame)> action;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"nothing moves", [](FrameLoopTest&, int) {}, {0}},
        {"a label changes its text",
         [](FrameLoopTest& t, int frame) {
             if (frame == 4)
                 t.stage_->label = "moved";
         },
         {0, 4}},
        {"a picture moves",
         [](FrameLoopTest& t, int frame) { t.quad_->position.x = frame >= 3 ? 20.0f : 0.0f; },
         {0, 3}},
        {"a texture gets new pixels",
         [](FrameLoopTest& t, int frame) {
             if (frame == 2 || frame == 5)
                 t.texture_->Apply();
         },
         {0, 2, 5}},
        {"the window system asks for a redraw",
         [](FrameLoopTest& t, int frame) {
             if (frame == 6)
                 t.backend_->RequestRedraw();
         },
         {0, 6}},
        {"the window is minimised, changes, and comes back",
         [](FrameLoopTest& t, int frame) {
             t.backend_->SetVisible(frame < 2 || frame > 5);
             if (frame == 3)
                 t.stage_->label = "changed while hidden";
         },
         {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(std::make_unique<HeadlessBackend>());
        stage_->action = [&](int frame) { c.action(*this, frame); };
        EXPECT_EQ(DrawnFrames(8), c.drawn);
        EXPECT_EQ(stage_->updates, 8) << "every frame runs its work, drawn or not";
        TearDown();
    }
}

TEST_F(FrameLoopTest, F11SwitchesFullScreenOnEachPress) {
    Open(std::make_unique<HeadlessBackend>());
    Engine& engine = Engine::Get();
    // F11 held for frames 1-3, up at 4, pressed again at 5.
    int frame = 0;
    engine.AddInputHook([&](InputState& s) {
        s.keys[static_cast<int>(Key::F11)] = (frame >= 1 && frame <= 3) || frame == 5;
    });
    std::vector<bool> seen;
    for (frame = 0; frame < 7; ++frame) {
        engine.RunFrame();
        seen.push_back(backend_->fullscreen());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true, true, true, false, false}));
}
