// The slider.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

TEST_F(UiTest, SliderReportsPressDragAndReleaseAndStaysOnItsDrag) {
    ScrollView& view = Place(canvas.Add<ScrollView>("Page"), {0, 0}, {1, 1});
    view.contentSize = {0, 3000};
    Slider& slider = Place(view.content().Add<Slider>("Seek", 0, 100, 50), {0, 1}, {0, 1},
                           {100, -150}, {500, -100});
    std::vector<std::string> log;
    slider.onPointerDown = [&] { log.push_back("down"); };
    slider.onPointerUp = [&] { log.push_back("up"); };
    slider.onValueChanged = [&](float v) { log.push_back("value " + FormatNumber(v)); };
    Frame({});
    ASSERT_FLOAT_EQ(slider.screenRect().x, 100);
    ASSERT_FLOAT_EQ(slider.screenRect().width, 400);

    Press(200, 125);             // a quarter along
    MouseFrame(400, 125, true);  // three quarters
    MouseFrame(700, 300, true);  // beyond the end, and far down: the page must not scroll
    EXPECT_EQ(view.contentOffset().y, 0);
    Release(700, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "value 25", "value 75", "value 100", "up"}));
    EXPECT_FALSE(slider.isDragging());

    slider.SetWholeNumbers(true);
    log.clear();
    Press(233, 125);
    Release(233, 125);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "value 33", "up"}));
    EXPECT_EQ(slider.valueText(), "33");
}

}  // namespace
