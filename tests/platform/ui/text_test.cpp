// The text widget.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

TEST_F(UiTest, WrappedTextLinesFitTheWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog near the old mill";
    const float width = 120;
    std::vector<std::string> lines = WrapText(text, 20, width);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(MeasureText(line, 20).x, width) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(WrapText("a\n\nb", 20, 0), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_FLOAT_EQ(MeasureText("a\nb", 20).y, 40);
}

}  // namespace
