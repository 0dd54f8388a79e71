// The retained scroll view.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

// A 300-pixel viewport over twenty 100-pixel buttons.
class RetainedScrollViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Place(view, {0, 1}, {0, 1}, {100, -400}, {400, -100});  // x 100..400, y 100..400
        view.contentSize = {0, 2000};
        for (int i = 0; i < 20; ++i) {
            Button& b = Place(view.content().Add<Button>("Item" + std::to_string(i)), {0, 1},
                              {1, 1}, {0, -100.0f * (i + 1)}, {0, -100.0f * i});
            b.onClick = [this, i] { clicked.push_back(i); };
            items.push_back(&b);
        }
        Frame({});
    }
    ScrollView& view = canvas.Add<ScrollView>("List");
    std::vector<Button*> items;
    std::vector<int> clicked;
};

TEST_F(RetainedScrollViewTest, ScrollToBringsAChildIntoViewAndOnlyShownChildrenTakePresses) {
    const ScreenRect viewport = view.screenRect();
    ExpectRect(viewport, 100, 100, 300, 300);
    ASSERT_FALSE(Inside(items[9]->screenRect(), viewport));
    // Item 3 lies at y 400..500, just below the viewport: clipped away, out of reach.
    Click(250, 450);
    EXPECT_TRUE(clicked.empty());

    view.ScrollTo(*items[9]);
    EXPECT_TRUE(Inside(items[9]->screenRect(), viewport));
    ExpectRect(items[9]->screenRect(), 100, 300, 300, 100);  // the least scroll: at the bottom
    EXPECT_FLOAT_EQ(view.contentOffset().y, 700);
    Click(*items[9]);
    EXPECT_EQ(clicked, std::vector<int>{9});

    view.ScrollTo(*items[2]);  // above: comes in at the top
    ExpectRect(items[2]->screenRect(), 100, 100, 300, 100);
    view.SetNormalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(view.contentOffset().y, 1700);
    view.SetContentOffset({0, 99999});
    EXPECT_FLOAT_EQ(view.contentOffset().y, 1700);
    EXPECT_FLOAT_EQ(view.normalizedPosition().y, 0);
}

TEST_F(RetainedScrollViewTest, WheelAndDragScrollAndADragIsNoClick) {
    InputState wheel = Mouse(250, 250, false);
    wheel.wheel = -2;  // towards the user: further down the list
    Frame(wheel);
    EXPECT_FLOAT_EQ(view.contentOffset().y, 2 * view.scrollSensitivity);
    wheel.wheel = 5;
    Frame(wheel);
    EXPECT_FLOAT_EQ(view.contentOffset().y, 0);

    // A drag starting on item 2 scrolls the view by the distance moved and does not click it.
    Press(250, 350);
    MouseFrame(250, 300, true);
    MouseFrame(250, 150, true);
    EXPECT_EQ(PointerCapture(), &view);
    Release(250, 150);
    EXPECT_FLOAT_EQ(view.contentOffset().y, 200);
    EXPECT_TRUE(clicked.empty());
    // A small wobble is still a click.
    Press(250, 350);
    MouseFrame(253, 346, true);
    Release(253, 346);
    EXPECT_EQ(clicked, std::vector<int>{4});
}

}  // namespace
