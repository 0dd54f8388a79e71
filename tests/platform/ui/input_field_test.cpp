// The text input field.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

TEST_F(UiTest, InputFieldTakesTypedTextWhileFocused) {
    InputField& field =
        Place(canvas.Add<InputField>("Name", "ab"), {0, 1}, {1, 1}, {0, -60}, {0, 0});
    std::vector<std::string> changes, ends;
    field.onValueChanged = [&](const std::string& t) { changes.push_back(t); };
    field.onEndEdit = [&](const std::string& t) { ends.push_back(t); };
    Frame({});
    KeyFrame(Key::Count, "ignored");  // not focused yet
    EXPECT_EQ(field.text(), "ab");

    Click(field);
    ASSERT_TRUE(field.isFocused());
    EXPECT_EQ(FocusedWidget(), &field);
    KeyFrame(Key::Count, "cé");
    KeyFrame(Key::Backspace);  // removes the whole two-byte é
    KeyFrame(Key::Enter);
    EXPECT_EQ(field.text(), "abc");
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(changes, (std::vector<std::string>{"abcé", "abc"}));
    EXPECT_EQ(ends, std::vector<std::string>{"abc"});

    // Escape puts back the text the edit began with.
    Click(field);
    KeyFrame(Key::Count, "xyz");
    KeyFrame(Key::Escape);
    EXPECT_EQ(field.text(), "abc");
    EXPECT_EQ(ends, (std::vector<std::string>{"abc", "abc"}));

    // A press elsewhere ends the edit and keeps the text.
    Click(field);
    KeyFrame(Key::Count, "d");
    Click(400, 500);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"abc", "abc", "abcd"}));
    KeyFrame(Key::Count, "e");
    EXPECT_EQ(field.text(), "abcd");
}

TEST_F(UiTest, AClickPutsTheCaretWhereItLands) {
    InputField& field =
        Place(canvas.Add<InputField>("Name", "hello"), {0, 1}, {1, 1}, {0, -60}, {0, 0});
    Frame({});
    Click(field);  // far right of the text: the caret at its end
    ASSERT_TRUE(field.isFocused());
    EXPECT_EQ(field.caret(), 5u);
    // Just left of the middle of "he|llo".
    const float x = field.screenRect().x + std::min(field.screenRect().height * 0.25f, 12.0f) +
                    MeasureText("he", field.fontSize).x;
    Click(x - 1, field.screenRect().centerY());
    EXPECT_EQ(field.caret(), 2u);
    EXPECT_EQ(field.selectionAnchor(), 2u);
    KeyFrame(Key::Count, "X");
    EXPECT_EQ(field.text(), "heXllo");
}

}  // namespace
