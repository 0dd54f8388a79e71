// The engine driven headless through the demonstration scene, with the same
// script steps the end-to-end runs use.
#include <gtest/gtest.h>

#include "e2e/scenes/DemoScene.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

class DemoSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowConfig config;
        config.width = 540;
        config.height = 960;
        std::string error;
        ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
        demo::RegisterDemoScene(Engine::Get());
        Engine::Get().LoadScene("Demo");
        Engine::Get().RunFrame();
    }
    void TearDown() override { Engine::Destroy(); }

    // Runs a script to its end (or failure); returns the failure message.
    std::string Run(const std::string& text) { return testing_support::RunScript(text, runner_); }

    ui::Widget& Widget(const std::string& name) {
        ui::Widget* w = Engine::Get().ActiveScene()->FindWidget(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }

    std::unique_ptr<ScriptRunner> runner_;
};

}  // namespace

TEST_F(DemoSceneTest, AClickReachesItsHandlerOnce) {
    EXPECT_EQ(Run("click Btn_Count\nwait 5\n"), "");
    EXPECT_EQ(demo::Counters().buttonClicks, 1);
    EXPECT_EQ(demo::Counters().hiddenClicks, 0);
    EXPECT_EQ(Run("click GUI_Button\nwait 2\nexpect-value TXT_Count 1\n"), "");
    EXPECT_EQ(demo::Counters().guiClicks, 1);
}

TEST_F(DemoSceneTest, AHiddenButtonCannotBeClicked) {
    testing_support::LogCapture log;
    EXPECT_EQ(Run("click Btn_Hidden\n"), "script line 1 (click): Btn_Hidden is hidden");
    EXPECT_EQ(demo::Counters().hiddenClicks, 0);
}

TEST_F(DemoSceneTest, TappingOverAHiddenButtonReachesTheVisibleOneBelow) {
    const ui::ScreenRect r = Widget("Btn_Count").screenRect();
    EXPECT_EQ(
        Run("tap " + std::to_string(r.x + 5) + " " + std::to_string(r.centerY()) + "\nwait 2\n"),
        "");
    EXPECT_EQ(demo::Counters().buttonClicks, 1);
    EXPECT_EQ(demo::Counters().hiddenClicks, 0);
}

TEST_F(DemoSceneTest, SliderReportsPointerDownAndUpAndFollowsTheDrag) {
    auto& slider = dynamic_cast<ui::Slider&>(Widget("SLD_Level"));
    const ui::ScreenRect r = slider.screenRect();
    const float before = slider.value();
    std::string drag = "drag " + std::to_string(r.x + r.width * 0.5f) + " " +
                       std::to_string(r.centerY()) + " " + std::to_string(r.x + r.width - 2) + " " +
                       std::to_string(r.centerY()) + " 10\nwait 2\n";
    EXPECT_EQ(Run(drag), "");
    EXPECT_EQ(demo::Counters().sliderDowns, 1);
    EXPECT_EQ(demo::Counters().sliderUps, 1);
    EXPECT_GT(slider.value(), before);
    EXPECT_NEAR(slider.value(), -0.3f, 0.01f);
}

TEST_F(DemoSceneTest, DropdownChangeFiresOnce) {
    EXPECT_EQ(
        Run("select DD_Choice 2\nwait 2\nexpect-value DD_Choice 2\nselect DD_Choice 2\nwait 2\n"),
        "");
    EXPECT_EQ(demo::Counters().dropdownChanges, 1);
    EXPECT_EQ(demo::Counters().lastDropdown, 2);
}

TEST_F(DemoSceneTest, ScrollViewBringsRowNineIntoView) {
    auto& rows = dynamic_cast<ui::ScrollView&>(Widget("SV_Rows"));
    const ui::ScreenRect view = rows.screenRect();
    EXPECT_GT(Widget("SVRow_9").screenRect().y, view.y + view.height);
    rows.ScrollTo(Widget("SVRow_9"));
    Engine::Get().RunFrame();
    const ui::ScreenRect row = Widget("SVRow_9").screenRect();
    EXPECT_GE(row.y, view.y - 0.5f);
    EXPECT_LE(row.y + row.height, view.y + view.height + 0.5f);
}

TEST_F(DemoSceneTest, RecyclingListKeepsFewRowViews) {
    auto& list = dynamic_cast<ui::RecyclingList&>(Widget("RL_Items"));
    const int first = list.rowViewCount();
    EXPECT_LE(first, static_cast<int>(list.screenRect().height / 40.0f) + 2);
    list.SetNormalizedPosition({0, 0});  // y 0 is the bottom end, as on the phone
    Engine::Get().RunFrame();
    EXPECT_EQ(list.rowViewCount(), first);
    EXPECT_NE(Engine::Get().ActiveScene()->FindWidget("Row_999"), nullptr);
}

TEST_F(DemoSceneTest, ResizingSwapsPortraitAndLandscapeLayouts) {
    ui::ScreenRect bar = Widget("Pnl_Bar").screenRect();
    EXPECT_FLOAT_EQ(bar.y, 864);  // the bottom tenth of 960
    EXPECT_FLOAT_EQ(bar.width, 540);
    EXPECT_EQ(Run("resize 960 540\nwait 2\n"), "");
    bar = Widget("Pnl_Bar").screenRect();
    EXPECT_FLOAT_EQ(bar.x, 864);  // the right tenth of 960
    EXPECT_FLOAT_EQ(bar.height, 540);
}

TEST_F(DemoSceneTest, TypedTextAndValuesReadBackThroughTheScript) {
    EXPECT_EQ(Run("type IF_Name hello world\nwait 2\nexpect-value IF_Name hello world\n"
                  "set SLD_Level -0.35\nexpect-value SLD_Level -0.3499999940395355\n"),
              "");
    EXPECT_EQ(demo::Counters().typed, "hello world");
    EXPECT_NE(Run("expect-value SLD_Level -0.4\n"), "");
}
