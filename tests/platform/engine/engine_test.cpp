#include "platform/engine/engine.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/engine/automation.h"
#include "platform/gui/texture.h"
#include "platform/headless/headless_backend.h"
#include "platform/ui/widget.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

// Records every lifecycle call it gets into a shared journal.
class Recorder : public Component {
  public:
    Recorder(std::string tag, std::vector<std::string>& journal)
        : tag_(std::move(tag)), journal_(journal) {}
    void Awake() override { journal_.push_back(tag_ + ".Awake"); }
    void OnEnable() override { journal_.push_back(tag_ + ".OnEnable"); }
    void Start() override { journal_.push_back(tag_ + ".Start"); }
    void Update() override { journal_.push_back(tag_ + ".Update"); }
    void OnGUI() override { journal_.push_back(tag_ + ".OnGUI"); }
    void OnDisable() override { journal_.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { journal_.push_back(tag_ + ".OnDestroy"); }

  private:
    std::string tag_;
    std::vector<std::string>& journal_;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { Start(); }
    void Start() {
        WindowConfig config;
        config.width = 540;
        config.height = 960;
        std::string error;
        ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
    }
    void TearDown() override { Engine::Destroy(); }
    // Outlives the engine: the components still write to it when the scene is torn down.
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(EngineTest, LifecycleRunsInOrderAndSceneSwitchWaitsForTheFrameEnd) {
    Engine& engine = Engine::Get();
    engine.RegisterScene("A", [&](Scene& s) { s.AddComponent<Recorder>("a", journal); });
    engine.RegisterScene("B", [&](Scene& s) {
        s.AddComponent<Recorder>("b", journal);
        s.AddComponent<Recorder>("c", journal);
    });
    engine.LoadScene("A");
    EXPECT_EQ(engine.ActiveSceneName(), "A");
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                 "a.OnGUI", "a.Update", "a.OnGUI"}));
    journal.clear();

    // Asked for during a frame, the switch happens once the frame is done.
    engine.RegisterScene("Switcher", [&](Scene& s) {
        struct Switch : Component {
            void Update() override { SceneManager::LoadScene("B"); }
        };
        s.AddComponent<Switch>();
        s.AddComponent<Recorder>("s", journal);
    });
    engine.LoadScene("Switcher");
    journal.clear();
    engine.RunFrame();
    EXPECT_EQ(engine.ActiveSceneName(), "B");
    EXPECT_EQ(journal, (std::vector<std::string>{"s.Start", "s.Update", "s.OnGUI", "s.OnDisable",
                                                 "s.OnDestroy", "b.Awake", "c.Awake", "b.OnEnable",
                                                 "c.OnEnable"}));

    // An unknown scene changes nothing.
    testing_support::LogCapture log;
    engine.LoadScene("Nowhere");
    EXPECT_EQ(engine.ActiveSceneName(), "B");
    EXPECT_TRUE(log.Contains("no scene named \"Nowhere\""));
}

TEST_F(EngineTest, DisabledComponentsGetNoFrames) {
    Engine::Get().RegisterScene(
        "A", [&](Scene& s) { s.AddComponent<Recorder>("a", journal).SetEnabled(false); });
    Engine::Get().LoadScene("A");
    Engine::Get().RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake"}));
    Engine::Get().ActiveScene()->FindComponent<Recorder>()->SetEnabled(true);
    Engine::Get().RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                 "a.OnGUI"}));
}

TEST_F(EngineTest, VirtualClockAndScreenFollowTheBackend) {
    Engine& engine = Engine::Get();
    engine.RegisterScene("A", [](Scene&) {});
    engine.LoadScene("A");
    for (int i = 0; i < 60; ++i) engine.RunFrame();
    EXPECT_NEAR(Time::time(), 59.0 / 60.0, 1e-9);
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 60.0, 1e-6);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_LT(Screen::width(), Screen::height());  // portrait
    engine.backend().Resize(960, 540);
    engine.RunFrame();
    EXPECT_GT(Screen::width(), Screen::height());  // landscape
    EXPECT_EQ(Screen::dpi(), 96.0f);
}

TEST_F(EngineTest, InputEdgesLastOneFrame) {
    Engine& engine = Engine::Get();
    engine.RegisterScene("A", [](Scene&) {});
    engine.LoadScene("A");
    int frame = 0;
    engine.AddInputHook([&](InputState& s) {
        s.keys[static_cast<int>(Key::Escape)] = frame == 1 || frame == 2;
        s.mouseButtons[1] = frame == 1;
        s.mouseInside = true;
        s.mousePosition = {10.0f * frame, 5.0f * frame};
        s.wheel = frame == 2 ? 1.0f : 0.0f;
    });
    struct Seen {
        bool cancelDown, cancel, cancelUp, fire2Down;
        float mouseX, mouseY, wheel;
    };
    std::vector<Seen> seen;
    for (frame = 0; frame < 4; ++frame) {
        engine.RunFrame();
        seen.push_back({Input::GetButtonDown("Cancel"), Input::GetButton("Cancel"),
                        Input::GetButtonUp("Cancel"), Input::GetButtonDown("Fire2"),
                        Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y"),
                        Input::GetAxis("Mouse ScrollWheel")});
    }
    EXPECT_TRUE(seen[1].cancelDown && seen[1].cancel && seen[1].fire2Down);
    EXPECT_TRUE(!seen[2].cancelDown && seen[2].cancel && !seen[2].fire2Down);
    EXPECT_TRUE(seen[3].cancelUp && !seen[3].cancel);
    EXPECT_FLOAT_EQ(seen[2].mouseX, 1.0f);  // 10 pixels to the right: a tenth per pixel
    EXPECT_FLOAT_EQ(seen[2].mouseY, 0.5f);
    EXPECT_FLOAT_EQ(seen[2].wheel, 0.1f);
    EXPECT_FLOAT_EQ(seen[3].wheel, 0.0f);
}

TEST_F(EngineTest, ANewEngineStartsWithNothingHeld) {
    Engine::Get().RegisterScene("A", [](Scene&) {});
    Engine::Get().LoadScene("A");
    Engine::Get().AddInputHook([](InputState& s) {
        s.keys[static_cast<int>(Key::Escape)] = true;
        s.mouseButtons[0] = true;
    });
    Engine::Get().RunFrame();
    ASSERT_TRUE(Input::GetButton("Cancel"));
    Engine::Destroy();
    Start();
    EXPECT_FALSE(Input::GetButton("Cancel"));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Engine::Get().RegisterScene("A", [](Scene&) {});
    Engine::Get().LoadScene("A");
    Engine::Get().RunFrame();
    EXPECT_FALSE(Input::GetButton("Cancel")) << "the key of the engine before stays up";
    EXPECT_FALSE(Input::GetButtonUp("Cancel"));
}

TEST(Texture, MatCopiesFlipTheRowsBothWays) {
    cv::Mat mat(2, 3, CV_8UC4);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            mat.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(10 * y), uchar(x), 7, 255);
    }
    Texture2D texture(3, 2, TextureFormat::RGBA32);
    MatToTexture(mat, texture);
    // The texture's first row is the picture's bottom row.
    EXPECT_EQ(texture.pixels()[0], 10);
    EXPECT_EQ(texture.pixels()[3 * 4], 0);
    cv::Mat back;
    TextureToMat(texture, back);
    EXPECT_EQ(cv::norm(mat, back, cv::NORM_INF), 0.0);

    Texture2D rgb(3, 2, TextureFormat::RGB24);
    EXPECT_THROW(MatToTexture(mat, rgb), std::invalid_argument);
    EXPECT_THROW(Texture2D(0, 5), std::invalid_argument);
}

TEST(View2D, ProjectsWorldPointsToScreenPixels) {
    OrthoCamera2D camera;
    camera.orthographicSize = 240;  // 480 units visible on a 960-pixel screen: 2 pixels a unit
    camera.position = {100, 50};
    Vec2 centre = camera.WorldToScreenPoint({100, 50}, 540, 960);
    EXPECT_FLOAT_EQ(centre.x, 270);
    EXPECT_FLOAT_EQ(centre.y, 480);
    Vec2 p = camera.WorldToScreenPoint({110, 40}, 540, 960);
    EXPECT_FLOAT_EQ(p.x, 290);
    EXPECT_FLOAT_EQ(p.y, 460);
    Vec2 back = camera.ScreenToWorldPoint(p, 540, 960);
    EXPECT_FLOAT_EQ(back.x, 110);
    EXPECT_FLOAT_EQ(back.y, 40);
}

TEST(Script, ParsesStepsAndRejectsBadLines) {
    std::string error;
    auto steps = ParseScript(
        "# demo\nwait 3\n\ntype Name hello world\nexpect-value Slider -0.35\nquit\n", error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 4u);
    EXPECT_EQ((*steps)[1].args, (std::vector<std::string>{"Name", "hello world"}));
    EXPECT_EQ((*steps)[1].line, 4);
    const std::pair<const char*, const char*> bad[] = {
        {"jump 3", "line 1: unknown step \"jump\""},
        {"wait", "line 1: \"wait\" takes 1 argument"},
        {"tap 1", "line 1: \"tap\" takes 2 arguments"},
        {"quit now", "line 1: \"quit\" takes 0 arguments"},
        {"key f13", "line 1: unknown key \"f13\""},
        {"key R", "line 1: unknown key \"R\""},
    };
    for (const auto& [text, message] : bad) {
        EXPECT_FALSE(ParseScript(text, error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST_F(EngineTest, ScriptFailsOnAMissingWidgetAndOnAWrongScene) {
    std::string error;
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {"wait 2\nclick Btn_Nothing\n",
              "script line 2 (click): no widget named \"Btn_Nothing\" on scene \"A\""},
             {"expect-scene B\n", "script line 1 (expect-scene): the scene is \"A\", not \"B\""},
             {"screenshot /tmp/x.png\n",
              "script line 1 (screenshot): screenshots need a window"}}) {
        // A failed script quits the app, so each one gets a new engine.
        Engine::Destroy();
        Start();
        Engine& engine = Engine::Get();
        engine.RegisterScene("A", [](Scene&) {});
        engine.LoadScene("A");
        auto steps = ParseScript(text, error);
        ASSERT_TRUE(steps);
        ScriptRunner runner(std::move(*steps));
        runner.Attach();
        testing_support::LogCapture log;
        for (int i = 0; i < 10 && !runner.failed(); ++i) engine.RunFrame();
        EXPECT_TRUE(runner.failed()) << text;
        EXPECT_EQ(runner.failure().rfind(message, 0), 0u) << runner.failure();
        EXPECT_TRUE(engine.quitting());
    }
}

TEST_F(EngineTest, NamedWidgetsAreFoundInTheShownCanvasFirst) {
    Engine& engine = Engine::Get();
    ui::Widget* shownOne = nullptr;
    ui::Widget* hiddenOne = nullptr;
    engine.RegisterScene("Layouts", [&](Scene& scene) {
        ui::Canvas& first = scene.AddCanvas("First");
        ui::Canvas& second = scene.AddCanvas("Second");
        hiddenOne = &first.Add<ui::Widget>("Btn_Same");
        shownOne = &second.Add<ui::Widget>("Btn_Same");
        first.SetActive(false);
    });
    engine.LoadScene("Layouts");
    Scene& scene = *engine.ActiveScene();
    EXPECT_EQ(scene.FindWidget("Btn_Same"), shownOne);
    scene.canvases()[0]->SetActive(true);
    scene.canvases()[1]->SetActive(false);
    EXPECT_EQ(scene.FindWidget("Btn_Same"), hiddenOne);
    // With no shown canvas holding the name, a hidden one still answers.
    scene.canvases()[0]->SetActive(false);
    EXPECT_EQ(scene.FindWidget("Btn_Same"), hiddenOne);
}

namespace {

// Notes the focus and pause changes it hears.
class FocusListener : public Component {
  public:
    explicit FocusListener(std::vector<std::string>& journal) : journal_(journal) {}
    void OnApplicationFocus(bool hasFocus) override {
        journal_.push_back(hasFocus ? "focus" : "blur");
    }
    void OnApplicationPause(bool paused) override {
        journal_.push_back(paused ? "pause" : "resume");
    }

  private:
    std::vector<std::string>& journal_;
};

}  // namespace

TEST_F(EngineTest, ASentFocusReachesTheComponentsOnceInTheNextFrame) {
    Engine& engine = Engine::Get();
    bool focused = true;
    engine.AddInputHook([&](InputState& state) { state.focused = focused; });
    engine.RegisterScene("A", [&](Scene& s) { s.AddComponent<FocusListener>(journal); });
    engine.LoadScene("A");
    engine.RunFrame();
    EXPECT_TRUE(journal.empty());

    engine.SendFocusEvent(true);
    EXPECT_TRUE(journal.empty()) << "not before the next frame";
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"focus"}));
    engine.RunFrame();
    EXPECT_EQ(journal.size(), 1u) << "sent once";

    // The window system reports the same gain in that frame: heard once.
    focused = false;
    engine.RunFrame();
    focused = true;
    engine.SendFocusEvent(true);
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"focus", "blur", "pause", "focus", "resume"}));
}

TEST_F(EngineTest, WaitSceneWaitsForASwitchFromOutsideTheScriptOrFailsInTime) {
    Engine& engine = Engine::Get();
    engine.RegisterScene("A", [](Scene&) {});
    engine.RegisterScene("B", [](Scene&) {});
    engine.LoadScene("A");
    std::string error;
    auto steps = ParseScript("wait-scene B 2\nexpect-scene B\nwait-scene B 0\n", error);
    ASSERT_TRUE(steps) << error;
    ScriptRunner runner(std::move(*steps));
    runner.Attach();
    for (int i = 0; i < 30; ++i) engine.RunFrame();
    EXPECT_FALSE(runner.finished()) << "still waiting after half a second";
    engine.LoadScene("B");
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_TRUE(runner.finished()) << runner.failure();

    Engine::Destroy();
    Start();
    Engine& again = Engine::Get();
    again.RegisterScene("A", [](Scene&) {});
    again.LoadScene("A");
    steps = ParseScript("wait-scene B 1\n", error);
    ASSERT_TRUE(steps) << error;
    ScriptRunner late(std::move(*steps));
    late.Attach();
    testing_support::LogCapture log;
    for (int i = 0; i < 90 && !late.failed(); ++i) again.RunFrame();
    EXPECT_TRUE(late.failed());
    EXPECT_EQ(late.failure(), "script line 1 (wait-scene): the scene is still \"A\", not \"B\"");
}

TEST_F(EngineTest, WaitUntilRepeatsAnExpectationUntilItHoldsOrFailsInTime) {
    std::string error;
    for (const char* bad :
         {"wait-until x expect-scene B\n", "wait-until 2 click Btn\n", "wait-until 2 wait 3\n"}) {
        EXPECT_FALSE(ParseScript(bad, error)) << bad;
        EXPECT_EQ(error, "line 1: \"wait-until\" takes seconds and an expect- step");
    }
    struct Case {
        const char* script;
        bool switches;        // scene B comes after half a second
        const char* failure;  // "" when the script finishes
    };
    const Case cases[] = {{"wait-until 2 expect-scene B\nexpect-scene B\n", true, ""},
                          {"wait-until 1 expect-scene B\n", false,
                           "script line 1 (wait-until): the scene is \"A\", not \"B\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Engine& engine = Engine::Get();
        engine.RegisterScene("A", [](Scene&) {});
        engine.RegisterScene("B", [](Scene&) {});
        engine.LoadScene("A");
        auto steps = ParseScript(c.script, error);
        ASSERT_TRUE(steps) << error;
        ScriptRunner runner(std::move(*steps));
        runner.Attach();
        for (int i = 0; i < 30; ++i) engine.RunFrame();
        EXPECT_FALSE(runner.finished() || runner.failed()) << "still waiting after half a second";
        if (c.switches)
            engine.LoadScene("B");
        for (int i = 0; i < 90 && !runner.finished() && !runner.failed(); ++i) engine.RunFrame();
        EXPECT_EQ(runner.failure(), c.failure);
        EXPECT_EQ(runner.finished(), std::string(c.failure).empty());
        Engine::Destroy();
        Start();
    }
}
