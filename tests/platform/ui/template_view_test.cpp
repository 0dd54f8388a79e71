// The template view.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

TEST_F(UiTest, TemplateViewNamesItsItemsAndLaysThemOutInAGrid) {
    TemplateView& grid =
        Place(canvas.Add<TemplateView>("Gallery", "Thumb",
                                       [](Widget& root, int index) {
                                           root.Add<Image>("Picture");
                                           root.Add<Text>("Caption", std::to_string(index));
                                       }),
              {0, 0}, {1, 1});
    grid.columns = 3;
    // A zero cell width makes the columns share the view's width; the height stays fixed at 100.
    grid.cellSize = {0, 100};
    grid.spacing = {10, 20};
    grid.SetCount(7);
    Frame({});
    ASSERT_EQ(grid.count(), 7);
    EXPECT_EQ(scene.FindWidget("Caption_4")->valueText(), "4");
    EXPECT_NE(scene.FindWidget("Picture_6"), nullptr);
    EXPECT_EQ(scene.FindWidget("Thumb_4"), grid.Item(4));
    // (800 - 2 * 10) / 3 = 260 wide; item 4 is row 1, column 1.
    ExpectRect(grid.Item(4)->screenRect(), 270, 120, 260, 100);
    // Seven items at three a row fill 3 + 3 + 1, so three rows of 100 and the two gaps of 20
    // between them make 340.
    EXPECT_FLOAT_EQ(grid.RequiredHeight(), 3 * 100 + 2 * 20);

    // Shrinking takes the surplus items out of name lookup at once, together with their children:
    // Caption_5 goes with item 5.
    grid.SetCount(2);
    EXPECT_EQ(scene.FindWidget("Thumb_2"), nullptr);
    EXPECT_EQ(scene.FindWidget("Caption_5"), nullptr);
    EXPECT_EQ(grid.count(), 2);
}

}  // namespace
