// The immediate-mode GUI pass and the fonts, on a bare ImGui context (no
// engine, no renderer): frames are run by hand, the mouse is moved and pressed
// through ImGuiIO across frames as the engine does.
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/gui/fonts.h"
#include "platform/gui/imgui_pass.h"
#include "platform/services/log.h"

namespace platform {
namespace {

// Frame()'s default mouse position. ImGui reads -FLT_MAX on both axes as no mouse at all, so
// nothing is hovered.
const ImVec2 kAway(-FLT_MAX, -FLT_MAX);

// Gives each test its own ImGui context. Tests drive it through Frame() and read the outcome from
// the GUI registry, ImGui's draw data or logged_.
class GuiPassTest : public ::testing::Test {
  protected:
    // The order matters: the context must exist before GetIO(), the log sink must be in place
    // before the fonts load so that their warnings are caught, and the atlas must be built before
    // the first NewFrame().
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without an ini file no window state is loaded from an earlier run or saved for a later
        // one.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(540, 960);
        io.DeltaTime = 1.0f / 60.0f;
        // The sink captures this, so TearDown() has to replace it before the fixture is destroyed.
        SetLogSink([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info)
                logged_.emplace_back(line);
        });
        trueType_ = Fonts::Init();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the atlas, which ImGui requires before a frame starts. The
        // pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // Only the address matters: it is a unique non-null id, and with no renderer nothing reads
        // a texture through it.
        io.Fonts->SetTexID(&fontTexture_);
    }

    void TearDown() override {
        ImGui::DestroyContext();
        SetLogSink({});
    }

    // One frame: the mouse at `mouse` with the primary button `down`, `wheel`
    // notches, then `gui` as a screen's OnGUI.
    void Frame(const std::function<void()>& gui, ImVec2 mouse = kAway, bool down = false,
               float wheel = 0) {
        // Input is written before NewFrame(), which turns it into hover and press state for the
        // controls drawn in gui(). Render() then closes the frame and leaves the draw data for
        // tests to read until the next NewFrame().
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        io.MouseWheel = wheel;
        ImGui::NewFrame();
        GUI::BeginFrame();
        gui();
        GUI::EndFrame();
        ImGui::Render();
    }

    // A press on one frame and the release on the next, as the script runner clicks.
    int Click(const std::function<bool()>& gui, ImVec2 press, ImVec2 release) {
        // Sums the hits over three frames. The last frame, with the button up and the mouse away,
        // would show a click that is reported late or twice.
        int clicks = 0;
        const auto count = [&] { clicks += gui() ? 1 : 0; };
        Frame(count, press, true);
        Frame(count, release, false);
        Frame(count);
        return clicks;
    }

    // What Fonts::Init() returned in SetUp(): whether a TrueType face was loaded.
    bool trueType_ = false;
    int fontTexture_ = 0;
    // Every line logged at a level other than Info, in order. It fills from SetUp() on, so a test
    // that counts lines also counts those of the font load unless it clears this first.
    std::vector<std::string> logged_;
};

TEST_F(GuiPassTest, ButtonFiresOncePerClickWithPressAndReleaseInside) {
    const GUIRect rect{10, 10, 80, 30};
    const auto gui = [&] { return GUI::Button(rect, "OK", GUI::skin().button, "ok"); };
    struct Case {
        ImVec2 press, release;
        int clicks;
    };
    // The rect covers x 10 to 90 and y 10 to 40, so (89, 39) is one pixel inside the far corner
    // and x 95 is five pixels past the right edge.
    const Case cases[] = {
        {{50, 25}, {50, 25}, 1},      // inside, inside
        {{11, 11}, {89, 39}, 1},      // corners still inside
        {{300, 300}, {300, 300}, 0},  // elsewhere
        {{50, 25}, {300, 300}, 0},    // released outside
        {{300, 300}, {50, 25}, 0},    // pressed outside
        {{95, 25}, {95, 25}, 0},      // just right of it
    };
    for (const Case& c : cases) {
        Frame([&] { gui(); });  // the button exists before the pointer reaches it
        EXPECT_EQ(Click(gui, c.press, c.release), c.clicks)
            << "press " << c.press.x << "," << c.press.y << " release " << c.release.x << ","
            << c.release.y;
    }
}

// One frame of a window with four controls and a box outside it, checked against the records the
// pass leaves behind.
TEST_F(GuiPassTest, RegistryHoldsNamedControlsInScreenPixels) {
    bool clicked = false;
    std::string field = "abc";
    bool showStatus = true;
    const auto gui = [&] {
        GUI::Window(
            20, {100, 50, 300, 200},
            [&](int) {
                clicked |= GUI::Button({10, 10, 80, 30}, "Go", GUI::currentSkin().button, "go");
                GUI::Label({10, 50, 200, 20}, "Привет", GUI::currentSkin().label, "greeting");
                // The field keeps no text for the caller: the returned string has to be handed in
                // again on the next frame.
                field =
                    GUI::TextField({10, 80, 150, 28}, field, GUI::currentSkin().textField, "field");
                GUI::Label({10, 120, 100, 20}, "unnamed");
            },
            "Title");
        if (showStatus)
            GUI::Box({0, 900, 540, 60}, "status", GUI::skin().box, "status");
    };
    Frame(gui);

    struct Expected {
        const char* name;
        GUIControlKind kind;
        GUIRect rect;
        const char* text;
        int windowId;
    };
    // Rects given inside a window are relative to its corner, while records are in screen pixels:
    // "go" at (10, 10) in the window at (100, 50) is recorded at (110, 60). The title does not
    // shift the controls. Controls outside windows have the window id -1.
    const Expected expected[] = {
        {"go", GUIControlKind::Button, {110, 60, 80, 30}, "Go", 20},
        {"greeting", GUIControlKind::Label, {110, 100, 200, 20}, "Привет", 20},
        {"field", GUIControlKind::TextField, {110, 130, 150, 28}, "abc", 20},
        {"status", GUIControlKind::Box, {0, 900, 540, 60}, "status", -1},
    };
    for (const Expected& e : expected) {
        const GUIControlRecord* r = GUI::FindControl(e.name);
        ASSERT_NE(r, nullptr) << e.name;
        EXPECT_EQ(r->kind, e.kind) << e.name;
        EXPECT_FLOAT_EQ(r->rect.x, e.rect.x) << e.name;
        EXPECT_FLOAT_EQ(r->rect.y, e.rect.y) << e.name;
        EXPECT_FLOAT_EQ(r->rect.width, e.rect.width) << e.name;
        EXPECT_FLOAT_EQ(r->rect.height, e.rect.height) << e.name;
        EXPECT_TRUE(r->visible) << e.name;
        EXPECT_EQ(r->value, e.text) << e.name;
        EXPECT_EQ(r->windowId, e.windowId) << e.name;
    }
    // The four named controls and the window; the unnamed label is not recorded.
    const std::vector<GUIControlRecord>& all = GUI::ControlsThisFrame();
    // The window's record comes first, ahead of the controls drawn inside it.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].kind, GUIControlKind::Window);
    EXPECT_EQ(all[0].windowId, 20);
    EXPECT_EQ(all[0].value, "Title");

    // A click at the recorded centre, the way scripts click, reaches the button.
    const Vec2 centre = GUI::FindControl("go")->visibleRect.center();
    // clicked is only ever set, through |=, so it does not matter on which of the two frames the
    // button reports the click.
    Frame(gui, ImVec2(centre.x, centre.y), true);
    Frame(gui, ImVec2(centre.x, centre.y), false);
    EXPECT_TRUE(clicked);

    // The registry is per frame: what is not drawn is gone.
    showStatus = false;
    // The window is still drawn in this frame and the box is not, so only the box's record may
    // disappear.
    Frame(gui);
    EXPECT_EQ(GUI::FindControl("status"), nullptr);
    EXPECT_NE(GUI::FindControl("go"), nullptr);
}

TEST_F(GuiPassTest, TextFieldEditsItsTextWhenClickedAndTypedInto) {
    std::string text = "ab";
    const auto gui = [&] {
        text = GUI::TextField({20, 20, 200, 30}, text, GUI::skin().textField, "name");
    };
    Frame(gui);
    // Press and release on the field give it the keyboard focus, without which the typed
    // characters would go nowhere.
    Frame(gui, ImVec2(100, 35), true);
    Frame(gui, ImVec2(100, 35), false);
    // The characters wait in ImGui's input queue until the next frame, where the focused field
    // takes them. One is a single UTF-8 byte and the other two, so both lengths are covered.
    ImGui::GetIO().AddInputCharactersUTF8("cЖ");
    Frame(gui, ImVec2(100, 35), false);
    EXPECT_EQ(text, "abcЖ");
    // The record holds the text after this frame's edit, not the text that was passed in.
    EXPECT_EQ(GUI::FindControl("name")->value, "abcЖ");
}

TEST_F(GuiPassTest, WindowsCoverControlsOutsideThemAndBringToFrontDecides) {
    // Two windows over the same spot, each with a button there, over buttons outside windows
    // that first appear after the windows, and still stay under them.
    std::vector<std::string> fired;
    int front = 0;
    // Off for the first frame, so that ImGui meets the windows before the buttons outside them.
    // Order of first appearance must not lift those buttons above the windows.
    bool under = false;
    const auto gui = [&] {
        if (under && GUI::Button({0, 0, 200, 200}, "under", GUI::skin().button, "under"))
            fired.push_back("under");
        // Overlaps "under" between y 150 and 200 and is drawn after it.
        if (under && GUI::Button({0, 150, 100, 100}, "over", GUI::skin().button, "over"))
            fired.push_back("over");
        // Both windows hold a button with the same label and name, so only the window it belongs
        // to tells one from the other.
        for (int id : {1, 2}) {
            GUI::Window(id, {50, 50, 100, 100}, [&](int) {
                if (GUI::Button({0, 0, 100, 100}, "w", GUI::currentSkin().button, "w")) {
                    fired.push_back(std::to_string(id));
                }
            });
        }
        if (front)
            GUI::BringWindowToFront(front);
    };
    Frame(gui);
    under = true;
    struct Case {
        int front;  // the window brought to the front first, 0 for none
        ImVec2 at;
        const char* fired;
    };
    // Windows cover 50 to 150 on both axes, so (100, 100) hits both windows and "under", while x
    // 20 is left of the windows. The point (20, 175) lies in "under" and "over" alike. The cases
    // run in sequence and the window order carries over from one to the next.
    const Case cases[] = {
        {0, {100, 100}, "2"},  // drawn last, window 2 is on top
        {1, {100, 100}, "1"},   {2, {100, 100}, "2"},
        {0, {20, 20}, "under"},  // outside the windows the button underneath works
        {0, {20, 175}, "over"},  // of two controls outside windows, the later one is on top
    };
    for (const Case& c : cases) {
        // The request is made for a single frame and then withdrawn, so the new order has to last
        // through the press and release frames by itself.
        front = c.front;
        Frame(gui);
        front = 0;
        fired.clear();
        Frame(gui, c.at, true);
        Frame(gui, c.at, false);
        // Comparing the whole list also proves that no covered button fired along with the
        // expected one.
        EXPECT_EQ(fired, std::vector<std::string>{c.fired}) << "front " << c.front;
    }
}

TEST_F(GuiPassTest, OnlyControlsThatTakeThePointerKeepItFromOtherUI) {
    const auto gui = [] {
        GUI::Label({0, 0, 200, 100}, "a label takes no pointer");
        GUI::Button({0, 200, 200, 100}, "button");
        // A window without a function to draw its contents still takes the pointer over its whole
        // area.
        GUI::Window(3, {300, 300, 200, 200}, nullptr);
    };
    struct Case {
        ImVec2 mouse;
        bool wanted;
    };
    // In order: on the label, on the button, in the empty window, below everything on the left,
    // and in the gap between the label's bottom at 100 and the button's top at 200.
    for (const Case& c : {Case{{100, 50}, false}, Case{{100, 250}, true}, Case{{400, 400}, true},
                          Case{{250, 600}, false}, Case{{100, 150}, false}}) {
        // A frame with the mouse away draws the controls and clears the hover of the case before.
        Frame(gui);
        Frame(gui, c.mouse);
        EXPECT_EQ(GUI::WantsPointer(), c.wanted) << c.mouse.x << "," << c.mouse.y;
    }
}

// Leaves one scroll view open inside a window and one outside, since each sits on a different
// ImGui window and must be closed separately.
TEST_F(GuiPassTest, AScrollViewLeftOpenIsClosedAtTheEndOfTheFrame) {
    const auto forgetful = [] {
        GUI::Window(4, {0, 0, 300, 300}, [](int) {
            GUI::BeginScrollView({0, 0, 100, 100}, {}, {0, 0, 100, 400});
        });
        GUI::BeginScrollView({0, 400, 100, 100}, {}, {0, 0, 100, 400});
    };
    Frame(forgetful);  // ImGui would stop the program on an unbalanced window stack
    // One line for each view left open. The count starts in SetUp(), so the font load must not
    // have logged anything above Info either.
    EXPECT_EQ(logged_.size(), 2u);
    bool clicked = false;
    // A normal frame after the faulty one: the button must still respond, so no open view has
    // leaked into it.
    const auto fine = [&] { clicked |= GUI::Button({0, 0, 50, 50}, "b", GUI::skin().button, "b"); };
    Frame(fine);
    Frame(fine, ImVec2(25, 25), true);
    Frame(fine, ImVec2(25, 25), false);
    EXPECT_TRUE(clicked);
}

// 20 rows of 40 px in a view 200 px high.
class ScrollViewTest : public GuiPassTest {
  protected:
    static constexpr int kRows = 20;
    static constexpr float kRow = 40;
    const GUIRect view_{20, 100, 200, 200};
    // 20 rows of 40 make 800 px, so in a 200 px view the scroll position can range from 0 to 600.
    const GUIRect content_{0, 0, 180, kRows* kRow};
    // The scroll position belongs to the caller: Draw() passes it in and stores what comes back.
    Vec2 scroll_;
    // The row the next Draw() should scroll to, or -1 for none. Draw() resets it, so a request
    // lasts one frame.
    int scrollToRow_ = -1;
    std::vector<int> clickedRows_;

    // In content coordinates, without the view's position or the scroll offset.
    static GUIRect Row(int i) { return {0, i * kRow, 180, kRow}; }

    void Draw() {
        scroll_ = GUI::BeginScrollView(view_, scroll_, content_, false, false, "list");
        for (int i = 0; i < kRows; ++i) {
            if (GUI::Button(Row(i), "row", GUI::skin().button, "row" + std::to_string(i)))
                clickedRows_.push_back(i);
        }
        // Asked for between BeginScrollView() and EndScrollView(), because the row's rect is in
        // the content coordinates of the open view.
        if (scrollToRow_ >= 0)
            GUI::ScrollTo(Row(scrollToRow_));
        scrollToRow_ = -1;
        GUI::EndScrollView();
    }
    void Step(ImVec2 mouse = kAway, bool down = false, float wheel = 0) {
        Frame([this] { Draw(); }, mouse, down, wheel);
    }
};

TEST_F(ScrollViewTest, ScrollToBringsTheRowFullyIntoView) {
    struct Case {
        float startY;
        int row;
    };
    // Covers a row below the view, above it, and already inside it. Row 9 spans 360 to 400, so any
    // scroll from 200 to 360 shows it whole; row 19 can only be shown at the very end, 600.
    for (const Case& c : {Case{0, 9}, Case{600, 9}, Case{600, 2}, Case{0, 19}, Case{300, 8}}) {
        scroll_ = {0, c.startY};
        Step();
        // Makes sure the start position was taken as given, otherwise the case would not begin
        // where it says.
        ASSERT_FLOAT_EQ(scroll_.y, c.startY);
        scrollToRow_ = c.row;
        // The first frame carries the request and the second draws with the resulting position, so
        // that the records and scroll_ agree.
        Step();
        Step();
        const float top = c.row * kRow;
        EXPECT_GE(scroll_.y, top + kRow - view_.height) << "row " << c.row << " from " << c.startY;
        EXPECT_LE(scroll_.y, top) << "row " << c.row << " from " << c.startY;
        const GUIControlRecord* row = GUI::FindControl("row" + std::to_string(c.row));
        ASSERT_NE(row, nullptr);
        // visibleRect is the part left after clipping, so the full row height means that nothing
        // is cut off by the view.
        EXPECT_FLOAT_EQ(row->visibleRect.height, kRow) << "row " << c.row;
        // From content to screen: with scroll 200, row 9 is at 100 + 360 - 200 = 260.
        EXPECT_FLOAT_EQ(row->rect.y, view_.y + top - scroll_.y);
    }
}

TEST_F(ScrollViewTest, ScrollPositionIsTheCallersAndFollowsTheWheel) {
    Step();
    EXPECT_FLOAT_EQ(scroll_.y, 0);
    Step(ImVec2(100, 200), false, -1);  // one notch towards the user: down the list
    const float wheeled = scroll_.y;
    EXPECT_GT(wheeled, 0);
    Step(ImVec2(100, 200));
    EXPECT_FLOAT_EQ(scroll_.y, wheeled);  // kept while the caller hands it back

    scroll_ = {0, 120};  // the caller moves it
    Step();
    EXPECT_FLOAT_EQ(scroll_.y, 120);
    // 800 px of content less the 200 px view leaves 600 as the last position.
    scroll_ = {0, 10000};  // beyond the end: clamped to content less view
    Step();
    EXPECT_FLOAT_EQ(scroll_.y, kRows * kRow - view_.height);
    // A notch the other way must leave the end at once. If the excess of 10000 were remembered,
    // the list would seem stuck.
    Step(ImVec2(100, 200), false, 1);
    EXPECT_LT(scroll_.y, kRows * kRow - view_.height);
}

TEST_F(ScrollViewTest, DraggingScrollsWithoutClickingTheRowItStartedOn) {
    Step();
    // At scroll 0 the press is at 250 - 100 = 150 in the content, and row 3 spans 120 to 160.
    Step(ImVec2(100, 250), true);  // press on row 3
    // Five moves of 20 px, from 250 up to 150. The content follows the pointer, hence the scroll
    // of 100 expected below.
    for (float y = 230; y >= 150; y -= 20) Step(ImVec2(100, y), true);
    Step(ImVec2(100, 150), false);
    Step();
    EXPECT_NEAR(scroll_.y, 100, 1);
    EXPECT_TRUE(clickedRows_.empty());

    // A short press and release is still a click, on the row now under it.
    Step(ImVec2(100, 250), true);
    Step(ImVec2(100, 250), false);
    // With the scroll at 100 the pointer is at 250 - 100 + 100 = 250 in the content, and 250 / 40
    // cut to a whole number is row 6.
    EXPECT_EQ(clickedRows_, std::vector<int>{static_cast<int>((250 - view_.y + scroll_.y) / kRow)});
}

// Finds the bounding box of the drawn glyphs in ImGui's vertex data and compares it with the
// padded rect for three of the anchors.
TEST_F(GuiPassTest, LabelTextSitsWhereTheAlignmentSays) {
    const GUIRect rect{100, 100, 300, 200};
    // ImGui draws solid shapes with this texture coordinate, so skipping vertices that use it
    // leaves only text.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (TextAnchor anchor :
         {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
        GUIStyle style;
        style.fontSize = 40;
        style.padding = 10;
        style.alignment = anchor;
        Frame([&] { GUI::Label(rect, "HH", style); });
        // The glyph quads: every vertex not sampling the atlas's white pixel.
        ImVec2 min(FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX);
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
                if (v.uv.x == white.x && v.uv.y == white.y)
                    continue;
                min = ImVec2(std::min(min.x, v.pos.x), std::min(min.y, v.pos.y));
                max = ImVec2(std::max(max.x, v.pos.x), std::max(max.y, v.pos.y));
            }
        }
        ASSERT_LT(min.x, max.x) << "no text drawn";
        const float width = Fonts::MeasureText("HH", 40).x;
        switch (anchor) {
            case TextAnchor::UpperLeft:
                // The small tolerance allows for the empty space between a glyph's origin and its
                // ink.
                EXPECT_NEAR(min.x, rect.x + 10, 4);
                EXPECT_GE(min.y, rect.y + 10);
                // The ink of a capital starts somewhat below the top of its line, but by less than
                // half the font size.
                EXPECT_LT(min.y, rect.y + 10 + 40 * 0.5f);
                break;
            case TextAnchor::MiddleCenter:
                EXPECT_NEAR((min.x + max.x) * 0.5f, rect.center().x, 2);
                EXPECT_LE(max.x - min.x, width);  // the glyphs, less their side bearings
                // The rect's middle is y 200, and a centred 40 px line reaches 20 px either way,
                // so these bounds are loose on purpose.
                EXPECT_GT(min.y, rect.y + 100 - 40);
                EXPECT_LT(max.y, rect.y + 100 + 40);
                break;
            default:
                EXPECT_NEAR(max.x, rect.xMax() - 10, 4);
                EXPECT_LE(max.y, rect.yMax() - 10);
                // Capitals end above the bottom of the line: the ink has to end between 270 and
                // 290.
                EXPECT_GT(max.y, rect.yMax() - 10 - 40 * 0.5f);
                break;
        }
    }
}

TEST_F(GuiPassTest, PictureButtonDrawsTheImageFittedAndCentred) {
    // Its address stands for the texture and picks out the picture's draw command below.
    int image = 0;
    Frame([&] { GUI::Button({0, 0, 200, 200}, &image, Vec2{100, 50}, GUI::skin().button, "pic"); });
    const ImDrawData* data = ImGui::GetDrawData();
    ImVec2 min(FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX);
    int commands = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // The button's background and any text use the font atlas texture instead.
            if (cmd.TextureId != &image)
                continue;
            ++commands;
            // Goes through the index buffer, as a renderer would, adding the command's own
            // offsets. Walking all vertices would mix in those of other commands.
            for (unsigned int i = 0; i < cmd.ElemCount; ++i) {
                const ImVec2 p =
                    list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset].pos;
                min = ImVec2(std::min(min.x, p.x), std::min(min.y, p.y));
                max = ImVec2(std::max(max.x, p.x), std::max(max.y, p.y));
            }
        }
    }
    ASSERT_EQ(commands, 1);
    // 200 less 2 x 4 padding wide, half that high, centred.
    EXPECT_FLOAT_EQ(min.x, 4);
    // The width decides the scale: 192 / 100 = 1.92, which makes the 50 px height 96, from y 52 to
    // 148.
    EXPECT_FLOAT_EQ(max.x, 196);
    EXPECT_FLOAT_EQ(min.y, 100 - 48);
    EXPECT_FLOAT_EQ(max.y, 100 + 48);
}

TEST_F(GuiPassTest, StylesMeasureAndWrapText) {
    GUIStyle style;
    style.fontSize = 20;
    style.padding = 5;
    style.wordWrap = true;
    const float word = Fonts::MeasureText("wwww", 20).x;
    const Vec2 one = style.CalcSize("wwww");
    // The padding of 5 counts on both sides, hence 10 in each direction.
    EXPECT_FLOAT_EQ(one.x, word + 10);
    EXPECT_FLOAT_EQ(one.y, 20 + 10);
    EXPECT_FLOAT_EQ(style.CalcSize("wwww\nww").y, 2 * 20 + 10);
    // Room for one word but not two: a line per word.
    const float narrow = word * 1.5f + 10;
    // Less the padding there is room for one and a half words, so three words take three lines: 3
    // x 20 + 10 = 70.
    EXPECT_FLOAT_EQ(style.CalcHeight("wwww wwww wwww", narrow), 3 * 20 + 10);
    EXPECT_FLOAT_EQ(style.CalcHeight("wwww wwww wwww", 10 * word), 20 + 10);
    style.wordWrap = false;
    // Without wrapping the width has no effect on the height.
    EXPECT_FLOAT_EQ(style.CalcHeight("wwww wwww wwww", narrow), 20 + 10);
}

TEST_F(GuiPassTest, FontsServeEverySizeWithCyrillic) {
    ASSERT_TRUE(trueType_);
    for (float px : {10.0f, 40.0f, 120.0f}) {
        float scale = 0;
        const ImFont* font = Fonts::ForSize(px, scale);
        ASSERT_NE(font, nullptr);
        // The font is baked at a few base sizes, and scale is what the caller must multiply by to
        // get the size asked for.
        EXPECT_NEAR(font->FontSize * scale, px, 1e-3) << px;
        EXPECT_GT(scale, 0.6f) << px;  // the nearest base size, not a far one
        EXPECT_LT(scale, 1.6f) << px;
        EXPECT_NE(font->FindGlyphNoFallback(0x0416), nullptr) << px;  // Ж
        EXPECT_NE(font->FindGlyphNoFallback(0x2116), nullptr) << px;  // №
        EXPECT_NEAR(Fonts::MeasureText("Жук", px).y, px, 1e-3);
    }
    // Widths grow with the size.
    EXPECT_NEAR(Fonts::MeasureText("Привет", 80).x, 2 * Fonts::MeasureText("Привет", 40).x, 3);
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Bounds the atlas by its area in texels, since several base sizes with Cyrillic share one
    // texture.
    EXPECT_LE(atlas->TexWidth * atlas->TexHeight, 4096 * 4096);
}

TEST_F(GuiPassTest, MissingFontFallsBackToTheBuiltInOneWithAWarning) {
    // Drops what SetUp() logged, so that the single line counted below comes from this second
    // Init().
    logged_.clear();
    EXPECT_FALSE(Fonts::Init("/nonexistent/font.ttf"));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_FALSE(Fonts::trueType());
    float scale = 0;
    const ImFont* font = Fonts::ForSize(40, scale);
    ASSERT_NE(font, nullptr);
    EXPECT_NEAR(font->FontSize * scale, 40, 1e-3);
    // The NoFallback lookup returns null for a missing glyph instead of the replacement glyph,
    // which shows that the built-in face is in use.
    EXPECT_EQ(font->FindGlyphNoFallback(0x0416), nullptr);
    // The pass still draws with it.
    ImGui::GetIO().Fonts->SetTexID(&fontTexture_);
    Frame([] { GUI::Label({0, 0, 100, 40}, "text", GUI::skin().label, "text"); });
    EXPECT_NE(GUI::FindControl("text"), nullptr);
}

}  // namespace
}  // namespace platform
