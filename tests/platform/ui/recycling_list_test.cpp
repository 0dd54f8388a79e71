// The recycling list and its items.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

// The list makes views for the rows in sight and a few spare ones, and binds them to other items
// as it scrolls. bind counts its calls, which shows how much work a scroll costs, and each view is
// found by the name Row_ plus the index it currently shows.
TEST_F(UiTest, RecyclingListOfAThousandItemsKeepsAFewRowsBoundToTheRightItems) {
    RecyclingList& list = Place(canvas.Add<RecyclingList>("Files", 50), {0, 0}, {1, 1});
    int binds = 0;
    list.buildRow = [](Widget& row) { Place(row.Add<Text>("Label"), {0, 0}, {1, 1}); };
    list.bind = [&](Widget& row, int index) {
        ++binds;
        row.FindAs<Text>("Label")->text = "file " + std::to_string(index);
    };
    list.SetItemCount(1000);
    Frame({});
    const int visible = 600 / 50;
    // Scrolled part way, twelve rows' height touches thirteen rows, so up to two views beyond the
    // twelve are allowed.
    EXPECT_LE(list.rowViewCount(), visible + 2);
    EXPECT_GE(list.rowViewCount(), visible);

    auto checkRows = [&] {
        EXPECT_LE(list.rowViewCount(), visible + 2);
        const float top = list.screenRect().y;
        const float offset = list.contentOffset().y;
        // At offset 1737 the first row is 34, and its top lies at 1700 - 1737 = -37, partly above
        // the list. Rows 34 to 45 are then checked.
        const int first = static_cast<int>(offset / 50);
        for (int i = first; i < std::min(1000, first + visible); ++i) {
            Widget* row = scene.FindWidget("Row_" + std::to_string(i));
            // Inside a lambda this leaves only the lambda, so the test goes on with its next step
            // after a failure here.
            ASSERT_NE(row, nullptr) << i;
            EXPECT_TRUE(row->activeInHierarchy());
            EXPECT_EQ(row, list.RowView(i));
            EXPECT_EQ(row->Find("Label")->valueText(), "file " + std::to_string(i));
            EXPECT_FLOAT_EQ(row->screenRect().y, top - offset + 50.0f * i);
        }
    };
    checkRows();

    // One row further: one view is bound again, not all of them.
    binds = 0;
    list.SetContentOffset({0, 50});
    // Checked before any Frame, so the binding must happen within SetContentOffset. The view of
    // row 0 is taken over for the row coming in, which is why Row_0 can no longer be found.
    EXPECT_EQ(binds, 1);
    EXPECT_EQ(scene.FindWidget("Row_0"), nullptr);
    checkRows();

    // Wheel and jumps all the way down.
    InputState wheel = Mouse(400, 300, false);
    wheel.wheel = -3;
    for (int i = 0; i < 5; ++i) {
        Frame(wheel);
        checkRows();
    }
    // Steps of 1237 are no multiple of 50, so the offsets stop within rows, and they jump so far
    // that no shown row stays. They also run beyond 1000 * 50 - 600 = 49400, where the last row
    // meets the bottom.
    for (float offset = 500; offset < 60000; offset += 1237) {
        list.SetContentOffset({0, offset});
        Frame({});
        checkRows();
    }
    // Zero is the bottom of the content and not its top, as y is counted upwards here.
    list.SetNormalizedPosition({0, 0});
    Frame({});
    checkRows();
    Widget* last = scene.FindWidget("Row_999");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Find("Label")->valueText(), "file 999");
    EXPECT_FLOAT_EQ(last->screenRect().y + last->screenRect().height, 600);

    // Fewer items than rows: the spare views hide.
    list.SetItemCount(3);
    Frame({});
    EXPECT_NE(scene.FindWidget("Row_2"), nullptr);
    EXPECT_EQ(scene.FindWidget("Row_3"), nullptr);
    EXPECT_LE(list.rowViewCount(), visible + 2);
}

TEST_F(UiTest, RecyclingItemsKeepTheListCountInStep) {
    RecyclingList& list = Place(canvas.Add<RecyclingList>("Files", 50), {0, 0}, {1, 1});
    RecyclingItems<std::string> items(list);
    std::vector<std::string> shown(20);
    list.buildRow = [](Widget&) {};
    // Reads the item during the bind, so the items must already be changed when the list binds its
    // rows again. The twenty places only have to exceed the highest index bound.
    list.bind = [&](Widget&, int index) { shown[static_cast<size_t>(index)] = items.Item(index); };
    for (const char* name : {"b", "d"}) items.Insert(items.Count(), name);
    items.Insert(0, "a");
    items.Insert(2, "c");
    items.Insert(99, "e");  // past the end: appended
    Frame({});
    EXPECT_EQ(list.itemCount(), 5);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
              (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // Takes a start and a count: from index 1, two items go, which are b and c.
    items.RemoveRange(1, 2);
    EXPECT_EQ(list.itemCount(), 3);
    // No Frame has run since the removal, so these values come from RemoveRange itself. Only the
    // first three places count; those after them keep old text.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3),
              (std::vector<std::string>{"a", "d", "e"}))
        << "the shown rows are bound again at once";
    // The count reaches past the end and is cut there: only e goes, leaving a and d.
    items.RemoveRange(2, 50);
    EXPECT_EQ(items.Count(), 2);
    items.Clear();
    EXPECT_EQ(list.itemCount(), 0);
}

}  // namespace
