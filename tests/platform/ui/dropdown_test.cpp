// The dropdown.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

TEST_F(UiTest, DropdownChangeFiresOnceAndAPressOutsideOnlyCloses) {
    Dropdown& dropdown =
        Place(canvas.Add<Dropdown>("Detector", std::vector<std::string>{"haar", "dlib", "cat"}),
              {0, 1}, {0, 1}, {50, -100}, {350, -50});
    // A later canvas is drawn above: the open list must still come first.
    Canvas& top = scene.AddCanvas("Top");
    int behindClicks = 0;
    Button& behind = Place(top.Add<Button>("Behind"), {0, 0}, {1, 1}, {0, 0}, {0, -100});
    behind.onClick = [&] { ++behindClicks; };
    std::vector<int> changes;
    dropdown.onValueChanged = [&](int v) { changes.push_back(v); };
    Frame({});

    Click(dropdown);
    ASSERT_TRUE(dropdown.isOpen());
    EXPECT_EQ(OpenPopupOwner(), &dropdown);
    const ScreenRect option2 = dropdown.OptionRect(2);
    ASSERT_GT(option2.height, 0);
    EXPECT_TRUE(Inside(option2, behind.screenRect()));
    Click(option2.centerX(), option2.centerY());
    EXPECT_FALSE(dropdown.isOpen());
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(behindClicks, 0);

    // The same option again: closes, no change.
    Click(dropdown);
    Click(option2.centerX(), option2.centerY());
    EXPECT_FALSE(dropdown.isOpen());
    EXPECT_EQ(changes, std::vector<int>{2});

    // A press outside closes the list and reaches nothing else.
    Click(dropdown);
    ASSERT_TRUE(dropdown.isOpen());
    Click(600, 500);
    EXPECT_FALSE(dropdown.isOpen());
    EXPECT_EQ(behindClicks, 0);
    EXPECT_EQ(changes, std::vector<int>{2});
    Click(600, 500);
    EXPECT_EQ(behindClicks, 1);

    dropdown.SetValue(0);
    dropdown.SetValue(0);
    dropdown.SetValueWithoutNotify(1);
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    EXPECT_EQ(dropdown.value(), 1);
}

}  // namespace
