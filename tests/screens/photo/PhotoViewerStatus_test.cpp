// The photo viewer's scanning status: scripts read "busy" from the moment a
// picture is asked for until it is shown with its marks, and the user sees
// "Scanning…" once the work has taken longer than a moment. The worker is held
// at each job, so that every state is seen whatever the machine's speed.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/text.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "screens/photo/photo_test_support.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"

using namespace platform;
using photo_test::PhotoViewerTest;
using photo_test::WorkerGate;
using tlx::FileBrowser::TLX_FileBrowseOption;

namespace {

ui::Text& Label() {
    auto* label =
        dynamic_cast<ui::Text*>(Engine::Get().ActiveScene()->FindWidget("Label_Scanning"));
    if (!label)
        throw std::runtime_error("no Label_Scanning");
    return *label;
}

}  // namespace

TEST_F(PhotoViewerTest, TheStatusIsBusyFromTheOpeningUntilTheMarksAreDrawn) {
    auto gate = WorkerGate::Install();  // the reading and the scan are held
    TLX_FileBrowseOption::playFileName = testing_support::TestData("astronaut.png").string();
    Launch();
    UB_PhotoVeiwer& viewer = Viewer();
    // Asked for, not yet begun.
    EXPECT_EQ(Label().valueText(), "busy");
    Engine::Get().RunFrame();
    EXPECT_EQ(Label().valueText(), "busy");
    EXPECT_FALSE(Label().activeInHierarchy()) << "shown before a moment has passed";

    // The reading is held: the user is told after a moment.
    const double asked = Time::time();
    ASSERT_TRUE(FramesUntil([&] { return Label().activeInHierarchy(); }));
    EXPECT_GE(Time::time() - asked, UB_PhotoVeiwer::kScanningShownAfter - 1.0 / 60);
    EXPECT_EQ(Label().text, "Scanning…");

    // Read and shown; the scan is held: still busy, still shown.
    gate->Allow(1);
    ASSERT_TRUE(FramesUntil([&] { return gate->Entered() == 2 && !viewer.isNeadUpdateTexture; }));
    Engine::Get().RunFrame();
    EXPECT_EQ(Label().valueText(), "busy");
    EXPECT_TRUE(Label().activeInHierarchy());
    EXPECT_FALSE(viewer.scanned());

    gate->Allow(2);
    ASSERT_TRUE(FramesUntil([&] { return Label().valueText() == "done"; }));
    EXPECT_TRUE(viewer.scanned()) << "done before the marks were drawn";
    EXPECT_FALSE(Label().activeInHierarchy());
}

TEST_F(PhotoViewerTest, EveryNewOpeningIsBusyAtOnce) {
    const auto folder = Folder({{"astronaut.png", "a.png"}, {"coffee.png", "b.png"}});
    HandOver(folder / "a.png");
    auto gate = WorkerGate::Install();
    gate->Allow(2);  // the first opening's reading and scan
    Start();
    ASSERT_EQ(Label().valueText(), "done");
    // Scanning off, paging, scanning on: each is busy in the step right after
    // its click, so that a script's wait for "done" cannot pass early.
    struct Step {
        const char* click;
        int jobs;  // a reading, and a scan when scanning is on
        bool scanned;
    };
    const Step steps[] = {
        {"Btn_NoScaneFace", 1, false}, {"Btn_GetNext", 1, false}, {"Btn_ScaneFace", 2, true}};
    int jobs = 2;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click);
        EXPECT_EQ(testing_support::RunScript(
                      std::string("click ") + step.click + "\nexpect-value Label_Scanning busy\n",
                      runner_),
                  "");
        jobs += step.jobs;
        gate->Allow(jobs);
        ASSERT_TRUE(FramesUntil([&] { return Label().valueText() == "done"; }));
        EXPECT_EQ(gate->Entered(), jobs);
        EXPECT_EQ(Viewer().scanned(), step.scanned);
    }
}
