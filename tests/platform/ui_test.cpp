// The retained UI without a window: an ImGui context with a built font atlas
// stands in for the engine's frame, platform::Input carries the pointer, and
// ProcessCanvases lays out, routes and draws as the engine calls it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "platform/engine/input.h"
#include "platform/services/paths.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/icons.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/recycling_items.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/template_view.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/value_text.h"
#include "support/TestSupport.h"

namespace {

using namespace platform::ui;
using platform::InputState;
using platform::Key;
using platform::Vec2;

// Anchors are fractions of the parent with y up from its bottom, and offsets are pixels added to
// those two points, so zero offsets fill the anchored area. Returning T& rather than Widget& keeps
// the concrete type, so a freshly added widget can be placed and bound in one expression.
template <typename T>
T& Place(T& widget, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin = {0, 0},
         Vec2 offsetMax = {0, 0}) {
    widget.anchorMin = anchorMin;
    widget.anchorMax = anchorMax;
    widget.offsetMin = offsetMin;
    widget.offsetMax = offsetMax;
    return widget;
}

// Gives a test an ImGui context, a blank pointer and one scene with one canvas. A test adds
// widgets to canvas, runs Frame once to lay them out, then drives them through Press, Release,
// Click and KeyFrame, all of which end in Frame.
class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 60.0f;
        // Without a render backend the font atlas has to be built by hand: ImGui's NewFrame needs
        // it, and text measuring depends on its glyphs. The pixels themselves are not used.
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
        SetScreen(800, 600);
        // Capture, focus and the open popup are reached through free functions and so live outside
        // the scene; they must be cleared or a widget of an earlier test could still be named
        // there.
        ResetUiState();
        // Input is static too. Two blank frames in a row leave neither a held button nor a stale
        // change from the test before.
        platform::Input::BeginFrame({});
        platform::Input::BeginFrame({});
    }

    // The state is cleared while the context still exists. The scene is a member, so it is
    // destroyed after this, when there is no ImGui context any more: widget destructors must not
    // need one.
    void TearDown() override {
        ResetUiState();
        platform::Input::BeginFrame({});
        platform::Input::BeginFrame({});
        ImGui::DestroyContext();
    }

    void SetScreen(float w, float h) { ImGui::GetIO().DisplaySize = ImVec2(w, h); }
    float ScreenHeight() const { return ImGui::GetIO().DisplaySize.y; }

    // One engine frame: input, ImGui's frame (with `gui` as the OnGUI pass), the retained UI.
    void Frame(const InputState& state, const std::function<void()>& gui = {}) {
        // Input goes first, since ProcessCanvases takes the pointer and keys from it.
        platform::Input::BeginFrame(state);
        ImGuiIO& io = ImGui::GetIO();
        // InputState counts y up from the bottom and ImGui down from the top, so this undoes the
        // flip made in Mouse: y 570 travels as 30 and arrives as 570 again.
        io.MousePos = ImVec2(state.mousePosition.x, ScreenHeight() - state.mousePosition.y);
        io.MouseDown[0] = state.mouseButtons[0];
        ImGui::NewFrame();
        // The immediate-mode windows are built before the canvases run, so that pointer routing
        // can give them precedence.
        if (gui)
            gui();
        ProcessCanvases(scene, ImGui::GetBackgroundDrawList());
        ImGui::Render();
    }
    // The mouse at (x, y) in top-left screen pixels, primary button held or not.
    InputState Mouse(float x, float y, bool down) const {
        InputState state;
        state.mouseInside = true;
        state.mousePosition = {x, ScreenHeight() - y};
        state.mouseButtons[0] = down;
        return state;
    }
    void MouseFrame(float x, float y, bool down) { Frame(Mouse(x, y, down)); }
    // The first frame moves there with the button up, so the second is a fresh press even if the
    // button was down before. The button is still down on return; a Release has to follow to
    // finish a click.
    void Press(float x, float y) {
        MouseFrame(x, y, false);
        MouseFrame(x, y, true);
    }
    void Release(float x, float y) { MouseFrame(x, y, false); }
    void Click(float x, float y) {
        Press(x, y);
        Release(x, y);
    }
    void Click(const Widget& w) { Click(w.screenRect().centerX(), w.screenRect().centerY()); }
    void KeyFrame(Key key, const std::string& text = "") {
        // The pointer is parked in the bottom-right corner with the button up, so typing does not
        // press anything.
        InputState state = Mouse(799, 599, false);
        // Key::Count stands for no key and is not used as an index; such a call sends text alone.
        if (key != Key::Count)
            state.keys[static_cast<int>(key)] = true;
        state.text = text;
        Frame(state);
        // A second frame without the key lets the same key count as newly pressed next time.
        Frame(Mouse(799, 599, false));
    }

    // Declared before canvas, whose initialiser uses it. Both are built before SetUp runs, hence
    // before there is an ImGui context.
    platform::Scene scene{"ui_test"};
    Canvas& canvas = scene.AddCanvas("Canvas");
};

void ExpectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

// Shared edges count as inside: an item at y 300..400 is inside a viewport of y 100..400.
bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

TEST_F(UiTest, AnchorsAndOffsetsPlaceWidgetsOnAPortraitScreen) {
    SetScreen(1080, 1920);
    struct Case {
        Vec2 anchorMin, anchorMax, offsetMin, offsetMax;
        ScreenRect expected;
    };
    // Worked for the first two: a tenth of 1920 is 192, so the bar starts at 1920 - 192 = 1728
    // from the top; the top bar spans 1770..1920 up from the bottom, which is 0..150 down.
    const std::vector<Case> cases = {
        {{0, 0}, {1, 0.1f}, {0, 0}, {0, 0}, {0, 1728, 1080, 192}},  // bottom tenth
        {{0, 1}, {1, 1}, {0, -150}, {0, 0}, {0, 0, 1080, 150}},     // top bar 150 px high
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -50}, {100, 50}, {440, 910, 200, 100}},  // centred box
        {{0, 0}, {1, 1}, {20, 30}, {-20, -40}, {20, 40, 1040, 1850}},  // inset on all sides
    };
    // The pointers are kept while more widgets are added, so Add must not move those already
    // there.
    std::vector<Panel*> panels;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        panels.push_back(&Place(canvas.Add<Panel>("P" + std::to_string(i)), c.anchorMin,
                                c.anchorMax, c.offsetMin, c.offsetMax));
    }
    // A child of the bottom bar, in the bar's right half.
    Panel& child = Place(panels[0]->Add<Panel>("BarRight"), {0.5f, 0}, {1, 1});
    Frame({});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const ScreenRect& e = cases[i].expected;
        ExpectRect(panels[i]->screenRect(), e.x, e.y, e.width, e.height);
    }
    ExpectRect(child.screenRect(), 540, 1728, 540, 192);
    ExpectRect(canvas.screenRect(), 0, 0, 1080, 1920);
}

TEST_F(UiTest, ClickReachesTheButtonUnderThePointerOnce) {
    int left = 0, right = 0;
    Button& a = Place(canvas.Add<Button>("Left", "L"), {0, 0}, {0.5f, 0.1f});
    Button& b = Place(canvas.Add<Button>("Right", "R"), {0.5f, 0}, {1, 0.1f});
    a.onClick = [&] { ++left; };
    b.onClick = [&] { ++right; };
    Frame({});

    Click(a);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 0);
    Click(b);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    // Held for several frames: still one click, on release.
    Press(100, 570);
    // Press has already held the button for one frame; this adds another, where a repeated or
    // early click would show.
    MouseFrame(100, 570, true);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(a.isPressed());
    EXPECT_EQ(PointerCapture(), &a);
    Release(100, 570);
    EXPECT_EQ(left, 2);
    // Pressed on one, released on the other: neither.
    Press(100, 570);
    MouseFrame(700, 570, true);
    Release(700, 570);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 1);
    // Dragged off and back before the release: a click.
    Press(100, 570);
    MouseFrame(100, 300, true);
    EXPECT_FALSE(a.isPressed());
    MouseFrame(110, 575, true);
    Release(110, 575);
    EXPECT_EQ(left, 3);
    // Touches click as the mouse does (positions y up).
    auto touch = [&](platform::TouchPhase phase) {
        InputState state;
        state.mouseInside = false;
        platform::Touch t;
        t.fingerId = 7;
        // Touches count y from the bottom, so 570 from the top is 600 - 570 = 30.
        t.position = {700, ScreenHeight() - 570};
        t.phase = phase;
        state.touches.push_back(t);
        Frame(state);
    };
    touch(platform::TouchPhase::Began);
    touch(platform::TouchPhase::Stationary);
    touch(platform::TouchPhase::Ended);
    EXPECT_EQ(right, 2);
    touch(platform::TouchPhase::Began);
    touch(platform::TouchPhase::Canceled);
    EXPECT_EQ(right, 2);
}

TEST_F(UiTest, HiddenOrDisabledButtonsAreNotClickedAndOnlyTheHitFires) {
    struct Case {
        const char* what;
        bool topActive, topInteractable, holderActive;
        int topClicks, bottomClicks;
    };
    const std::vector<Case> cases = {
        {"top button shown", true, true, true, 1, 0},
        {"top button hidden", false, true, true, 0, 1},
        {"top button's parent hidden", true, true, false, 0, 1},
        {"top button not interactable", true, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Scene local{"case"};
        Canvas& root = local.AddCanvas("Root");
        int top = 0, bottom = 0;
        Button& below = Place(root.Add<Button>("Below"), {0.25f, 0.25f}, {0.75f, 0.75f});
        // Holder is there to be hidden as a parent. Being a plain Widget over the full canvas, it
        // must let the pointer through to Below when Above cannot take it.
        Widget& holder = Place(root.Add<Widget>("Holder"), {0, 0}, {1, 1});
        Button& above = Place(holder.Add<Button>("Above"), {0.25f, 0.25f}, {0.75f, 0.75f});
        below.onClick = [&] { ++bottom; };
        above.onClick = [&] { ++top; };
        above.SetActive(c.topActive);
        above.interactable = c.topInteractable;
        holder.SetActive(c.holderActive);
        auto frame = [&](bool down) {
            platform::Input::BeginFrame(Mouse(400, 300, down));
            ImGui::NewFrame();
            ProcessCanvases(local, ImGui::GetBackgroundDrawList());
            ImGui::Render();
        };
        // Up, down, up: the leading frame makes the press a change of state, and the last one
        // completes the click.
        frame(false);
        frame(true);
        frame(false);
        EXPECT_EQ(top, c.topClicks);
        EXPECT_EQ(bottom, c.bottomClicks);
        // Checked after the counters, because a successful Click() runs onClick and would raise
        // top.
        EXPECT_EQ(above.Click(), c.topActive && c.topInteractable && c.holderActive);
    }
}

TEST_F(UiTest, ImmediateModeWindowUnderTheMouseTakesThePress) {
    int clicks = 0;
    Button& button = Place(canvas.Add<Button>("Under"), {0, 0}, {1, 1});
    button.onClick = [&] { ++clicks; };
    auto window = [] {
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(200, 200));
        ImGui::Begin("Over");
        ImGui::End();
    };
    // The second idle frame matters: ImGui decides hovering from windows already shown, so on the
    // first frame it does not know Over yet.
    for (bool down : {false, false, true, false}) Frame(Mouse(150, 150, down), window);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(HoveredWidget(), nullptr);
    for (bool down : {false, true, false}) Frame(Mouse(500, 450, down), window);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, SliderReportsPressDragAndReleaseAndStaysOnItsDrag) {
    ScrollView& view = Place(canvas.Add<ScrollView>("Page"), {0, 0}, {1, 1});
    view.contentSize = {0, 3000};
    // Anchored to the content's top left, the slider covers x 100..500 and y 100..150 on screen. A
    // value is (x - 100) / 400 of the range, so x 200 gives 25 and x 400 gives 75.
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
    // The pointer leaves the track by 200 to the right and 150 below: the value stops at 100, and
    // the slider keeps the drag that the page would otherwise take as scrolling.
    MouseFrame(700, 300, true);  // beyond the end, and far down: the page must not scroll
    EXPECT_EQ(view.contentOffset().y, 0);
    Release(700, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "value 25", "value 75", "value 100", "up"}));
    EXPECT_FALSE(slider.isDragging());

    slider.SetWholeNumbers(true);
    log.clear();
    // 133 / 400 of 100 is 33.25, rounded to 33. The release at the same place changes nothing, so
    // the value is logged once.
    Press(233, 125);
    Release(233, 125);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "value 33", "up"}));
    EXPECT_EQ(slider.valueText(), "33");
}

TEST_F(UiTest, DropdownChangeFiresOnceAndAPressOutsideOnlyCloses) {
    Dropdown& dropdown =
        Place(canvas.Add<Dropdown>("Detector", std::vector<std::string>{"haar", "dlib", "cat"}),
              {0, 1}, {0, 1}, {50, -100}, {350, -50});
    // A later canvas is drawn above: the open list must still come first.
    Canvas& top = scene.AddCanvas("Top");
    int behindClicks = 0;
    // Covers the screen from y 100 down, leaving free the closed dropdown at y 50..100 so that it
    // can be clicked.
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
    // Without this overlap the zero for behindClicks further down would prove nothing.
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
    // The whole click is swallowed, press and release; the same click below, with the list closed,
    // does reach Behind.
    Click(600, 500);
    EXPECT_FALSE(dropdown.isOpen());
    EXPECT_EQ(behindClicks, 0);
    EXPECT_EQ(changes, std::vector<int>{2});
    Click(600, 500);
    EXPECT_EQ(behindClicks, 1);

    // From 2 to 0 notifies, 0 again is no change, and the silent setter moves the value to 1
    // without an entry.
    dropdown.SetValue(0);
    dropdown.SetValue(0);
    dropdown.SetValueWithoutNotify(1);
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    EXPECT_EQ(dropdown.value(), 1);
}

TEST_F(UiTest, ScriptsReadAndSetEveryKindOfValue) {
    int notified = 0;
    canvas.Add<Text>("Title", "old");
    canvas.Add<Button>("Ok", "OK");
    canvas.Add<Toggle>("Contour").onValueChanged = [&](bool) { ++notified; };
    canvas.Add<Slider>("Threshold", 0, 10, 5).onValueChanged = [&](float) { ++notified; };
    Slider& steps = canvas.Add<Slider>("Steps", 0, 10, 5);
    steps.SetWholeNumbers(true);
    steps.onValueChanged = [&](float) { ++notified; };
    canvas.Add<Dropdown>("Colour", std::vector<std::string>{"red", "green", "blue"})
        .onValueChanged = [&](int) { ++notified; };
    InputField& field = canvas.Add<InputField>("FileName");
    field.onValueChanged = [&](const std::string&) { ++notified; };
    field.onEndEdit = [&](const std::string&) { ++notified; };

    struct Case {
        const char* widget;
        const char* input;
        bool accepted;
        const char* valueAfter;
        int notifications;
    };
    // Order matters, as the widgets keep their values between rows: the second Colour 2 expects no
    // notification because the first has set it, and the refused 3 and one leave that 2 in place.
    const std::vector<Case> cases = {
        {"Title", "Scanning...", true, "Scanning...", 0},
        {"Ok", "Save", true, "Save", 0},
        {"Contour", "1", true, "1", 1},
        {"Contour", "TRUE", true, "1", 0},  // no change
        {"Contour", "false", true, "0", 1},
        {"Contour", "yes", false, "0", 0},
        {"Threshold", "2.5", true, "2.5", 1},
        {"Threshold", "42", true, "10", 1},  // clamped
        {"Threshold", "-0.5", true, "0", 1},
        {"Threshold", "abc", false, "0", 0},
        {"Threshold", "1x", false, "0", 0},
        {"Steps", "3.6", true, "4", 1},  // rounded
        {"Colour", "2", true, "2", 1},
        {"Colour", "2", true, "2", 0},
        {"Colour", "3", false, "2", 0},
        {"Colour", "one", false, "2", 0},
        {"FileName", "ghost.png", true, "ghost.png", 2},  // changed, and the edit ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + " <- " + c.input);
        Widget* w = scene.FindWidget(c.widget);
        ASSERT_NE(w, nullptr);
        notified = 0;
        // A refused text returns false, leaves the value and calls nothing back; an accepted one
        // may still be silent when the value stays the same.
        EXPECT_EQ(w->SetValueFromText(c.input), c.accepted);
        EXPECT_EQ(w->valueText(), c.valueAfter);
        EXPECT_EQ(notified, c.notifications);
    }
    EXPECT_FALSE(canvas.SetValueFromText("1"));  // a plain widget has no value
}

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
    // One entry for each frame that altered the text; Enter adds none, since it just ends the
    // edit.
    EXPECT_EQ(changes, (std::vector<std::string>{"abcé", "abc"}));
    EXPECT_EQ(ends, std::vector<std::string>{"abc"});

    // Escape puts back the text the edit began with.
    Click(field);
    KeyFrame(Key::Count, "xyz");
    // Undoing also ends the edit, so onEndEdit fires with the restored abc, although it is the
    // text the edit began with.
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
    // The field is 60 high, so the text starts min(15, 12) = 12 pixels in; x is then the boundary
    // after he. A pixel to its left is still nearest to that boundary, so the caret goes to 2
    // rather than 1. The inset here has to match the one the field uses.
    Click(x - 1, field.screenRect().centerY());
    EXPECT_EQ(field.caret(), 2u);
    // Anchor and caret together mean an empty selection, so X is inserted and replaces nothing.
    EXPECT_EQ(field.selectionAnchor(), 2u);
    KeyFrame(Key::Count, "X");
    EXPECT_EQ(field.text(), "heXllo");
}

// A 300-pixel viewport over twenty 100-pixel buttons.
class RetainedScrollViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Place(view, {0, 1}, {0, 1}, {100, -400}, {400, -100});  // x 100..400, y 100..400
        // Twenty rows of 100 make 2000, which leaves 2000 - 300 = 1700 to scroll. A width of 0
        // takes the viewport's width, so the items come out 300 wide.
        view.contentSize = {0, 2000};
        for (int i = 0; i < 20; ++i) {
            // Measured down from the content's top, item i covers 100 * i to 100 * (i + 1).
            Button& b = Place(view.content().Add<Button>("Item" + std::to_string(i)), {0, 1},
                              {1, 1}, {0, -100.0f * (i + 1)}, {0, -100.0f * i});
            b.onClick = [this, i] { clicked.push_back(i); };
            items.push_back(&b);
        }
        Frame({});
    }
    // Initialised after the base class, so canvas exists by then, but before SetUp; the placing is
    // left to SetUp.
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

    // Item 9 ends at 1000 in the content, so the least scroll that shows it is 1000 - 300 = 700.
    // The rectangles follow at once, with no Frame between.
    view.ScrollTo(*items[9]);
    EXPECT_TRUE(Inside(items[9]->screenRect(), viewport));
    ExpectRect(items[9]->screenRect(), 100, 300, 300, 100);  // the least scroll: at the bottom
    EXPECT_FLOAT_EQ(view.contentOffset().y, 700);
    Click(*items[9]);
    EXPECT_EQ(clicked, std::vector<int>{9});

    view.ScrollTo(*items[2]);  // above: comes in at the top
    ExpectRect(items[2]->screenRect(), 100, 100, 300, 100);
    // The normalised y is 0 at the bottom of the content, hence the largest offset, 1700; larger
    // requests are cut to it.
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
    // Five notches back after two down would pass the top, so the offset stops at 0.
    wheel.wheel = 5;
    Frame(wheel);
    EXPECT_FLOAT_EQ(view.contentOffset().y, 0);

    // A drag starting on item 2 scrolls the view by the distance moved and does not click it.
    Press(250, 350);
    MouseFrame(250, 300, true);
    MouseFrame(250, 150, true);
    // Once the drag goes far enough the view takes the capture over from the button, which is why
    // the release clicks nothing. The offset is the travel, 350 - 150 = 200.
    EXPECT_EQ(PointerCapture(), &view);
    Release(250, 150);
    EXPECT_FLOAT_EQ(view.contentOffset().y, 200);
    EXPECT_TRUE(clicked.empty());
    // A small wobble is still a click.
    Press(250, 350);
    // Three across and four up is 5 pixels, too little to start a scroll. At offset 200, y 350 is
    // 450 in the content, so the button is item 4.
    MouseFrame(253, 346, true);
    Release(253, 346);
    EXPECT_EQ(clicked, std::vector<int>{4});
}

TEST_F(UiTest, RecyclingListOfAThousandItemsKeepsAFewRowsBoundToTheRightItems) {
    RecyclingList& list = Place(canvas.Add<RecyclingList>("Files", 50), {0, 0}, {1, 1});
    int binds = 0;
    // buildRow makes a view's children; bind fills them again when the view takes on another item.
    list.buildRow = [](Widget& row) { Place(row.Add<Text>("Label"), {0, 0}, {1, 1}); };
    list.bind = [&](Widget& row, int index) {
        ++binds;
        row.FindAs<Text>("Label")->text = "file " + std::to_string(index);
    };
    list.SetItemCount(1000);
    Frame({});
    const int visible = 600 / 50;
    // Two spare views at most, for the rows cut by the top and bottom edges.
    EXPECT_LE(list.rowViewCount(), visible + 2);
    EXPECT_GE(list.rowViewCount(), visible);

    auto checkRows = [&] {
        EXPECT_LE(list.rowViewCount(), visible + 2);
        const float top = list.screenRect().y;
        const float offset = list.contentOffset().y;
        const int first = static_cast<int>(offset / 50);
        for (int i = first; i < std::min(1000, first + visible); ++i) {
            // A view is named after the item it shows, so its name changes when it is bound again.
            Widget* row = scene.FindWidget("Row_" + std::to_string(i));
            // A failed ASSERT leaves just this lambda, and the test goes on.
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
    // Scrolling by 50 uncovers one row, so one bind is enough, and it happens at once, without a
    // Frame.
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
    // The step is no multiple of 50, so rows are cut at differing heights. The greatest offset is
    // 50000 - 600 = 49400; the steps beyond it test the clamping.
    for (float offset = 500; offset < 60000; offset += 1237) {
        list.SetContentOffset({0, offset});
        Frame({});
        checkRows();
    }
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

TEST_F(UiTest, ANameWithSlashesIsAPathOfDescendants) {
    Widget& first = canvas.Add<Widget>("Row_1");
    first.Add<Widget>("view").Add<Text>("main", "one");
    canvas.Add<Widget>("Row_2").Add<Text>("main", "two");
    canvas.Add<Text>("main", "loose");
    // Row_1's subtree is searched before its later siblings, so the nested main wins over the
    // loose one.
    EXPECT_EQ(scene.FindWidget("main")->valueText(), "one");
    EXPECT_EQ(scene.FindWidget("Row_1/main")->valueText(), "one") << "at any depth";
    EXPECT_EQ(scene.FindWidget("Row_2/main")->valueText(), "two");
    EXPECT_EQ(scene.FindWidget("Row_1/view/main")->valueText(), "one");
    EXPECT_EQ(scene.FindWidget("Row_3/main"), nullptr);
    // Row_2 exists, but view belongs to Row_1: the parts have to match along one branch.
    EXPECT_EQ(scene.FindWidget("Row_2/view"), nullptr);
    EXPECT_EQ(scene.FindWidget("Row_1/Row_1"), nullptr) << "below, never the widget itself";
    EXPECT_EQ(scene.FindWidget("Row_1/"), nullptr);
}

TEST_F(UiTest, RecyclingItemsKeepTheListCountInStep) {
    RecyclingList& list = Place(canvas.Add<RecyclingList>("Files", 50), {0, 0}, {1, 1});
    RecyclingItems<std::string> items(list);
    std::vector<std::string> shown(20);
    list.buildRow = [](Widget&) {};
    list.bind = [&](Widget&, int index) { shown[static_cast<size_t>(index)] = items.Item(index); };
    for (const char* name : {"b", "d"}) items.Insert(items.Count(), name);
    // Starting from b, d: a at 0 gives a, b, d, and c at 2 then gives a, b, c, d.
    items.Insert(0, "a");
    items.Insert(2, "c");
    items.Insert(99, "e");  // past the end: appended
    Frame({});
    EXPECT_EQ(list.itemCount(), 5);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
              (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The arguments are a first index and a count: b and c go. Old entries stay in shown past the
    // third, so three are compared.
    items.RemoveRange(1, 2);
    EXPECT_EQ(list.itemCount(), 3);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3),
              (std::vector<std::string>{"a", "d", "e"}))
        << "the shown rows are bound again at once";
    // Just e is left from index 2 on, so the count of 50 is cut to one.
    items.RemoveRange(2, 50);
    EXPECT_EQ(items.Count(), 2);
    items.Clear();
    EXPECT_EQ(list.itemCount(), 0);
}

TEST_F(UiTest, TemplateViewNamesItsItemsAndLaysThemOutInAGrid) {
    TemplateView& grid =
        Place(canvas.Add<TemplateView>("Gallery", "Thumb",
                                       [](Widget& root, int index) {
                                           root.Add<Image>("Picture");
                                           root.Add<Text>("Caption", std::to_string(index));
                                       }),
              {0, 0}, {1, 1});
    grid.columns = 3;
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
    // Seven items make rows of 3, 3 and 1: 300 for the cells and 40 for the two gaps.
    EXPECT_FLOAT_EQ(grid.RequiredHeight(), 3 * 100 + 2 * 20);

    grid.SetCount(2);
    EXPECT_EQ(scene.FindWidget("Thumb_2"), nullptr);
    EXPECT_EQ(scene.FindWidget("Caption_5"), nullptr);
    EXPECT_EQ(grid.count(), 2);
}

TEST_F(UiTest, ImageCornersFollowAspectAndRotation) {
    auto texture = std::make_shared<platform::Texture2D>(200, 100);
    Image& image = Place(canvas.Add<Image>("Preview"), {0, 0}, {0, 0}, {100, 100}, {300, 300});
    image.SetTexture(texture);
    Frame({});
    ExpectRect(image.screenRect(), 100, 300, 200, 200);
    struct Case {
        bool preserveAspect;
        float degrees;
        Vec2 topLeft, topRight;
    };
    // The letterboxed picture is 200 x 100, centred in y 300..500, so its top is 350. The turn is
    // about the centre (200, 400) and comes after the fitting: the top left, 100 left and 50 above
    // it, lands 50 left and 100 below, at (150, 500).
    const std::vector<Case> cases = {
        {false, 0, {100, 300}, {300, 300}},
        {true, 0, {100, 350}, {300, 350}},   // the 2:1 picture letterboxed
        {true, 90, {150, 500}, {150, 300}},  // counter-clockwise: the top edge turns to the left
        {false, 180, {300, 500}, {100, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        image.preserveAspect = c.preserveAspect;
        image.rotationDegrees = c.degrees;
        Vec2 corners[4];
        image.Corners(corners);
        EXPECT_NEAR(corners[0].x, c.topLeft.x, 1e-3);
        EXPECT_NEAR(corners[0].y, c.topLeft.y, 1e-3);
        EXPECT_NEAR(corners[1].x, c.topRight.x, 1e-3);
        EXPECT_NEAR(corners[1].y, c.topRight.y, 1e-3);
    }
    // A part is measured up from the texture's bottom; on the GPU v = 0 is the top row.
    struct UvCase {
        Sprite sprite;
        float u0, v0, u1, v1;
    };
    // The middle part: 50 / 200 = 0.25 and 150 / 200 = 0.75 across; its top edge is 75 up from the
    // bottom, so v0 = 1 - 75 / 100 = 0.25 and v1 = 1 - 25 / 100 = 0.75.
    const std::vector<UvCase> uvCases = {
        {Sprite::Whole(texture), 0, 0, 1, 1},
        {Sprite{texture, 50, 25, 100, 50}, 0.25f, 0.25f, 0.75f, 0.75f},
        {Sprite{texture, 0, 0, 100, 20}, 0, 0.8f, 0.5f, 1},  // the bottom-left corner
    };
    for (const UvCase& c : uvCases) {
        float u0, v0, u1, v1;
        c.sprite.ScreenUVs(u0, v0, u1, v1);
        EXPECT_FLOAT_EQ(u0, c.u0);
        EXPECT_FLOAT_EQ(v0, c.v0);
        EXPECT_FLOAT_EQ(u1, c.u1);
        EXPECT_FLOAT_EQ(v1, c.v1);
    }
}

TEST_F(UiTest, EveryWidgetDrawsIntoTheDrawListWithoutARenderer) {
    // Image is left out: without a window backend its texture has no handle, so it draws nothing.
    const std::vector<std::pair<const char*, std::function<void(Canvas&)>>> kinds = {
        {"Panel", [](Canvas& c) { c.Add<Panel>("W"); }},
        {"Text", [](Canvas& c) { c.Add<Text>("W", "words"); }},
        {"Button",
         [](Canvas& c) {
             // Transparent, so that the fill adds no vertices and the rest of the button must.
             c.Add<Button>("W", "OK").normalColour = {0, 0, 0, 0};
         }},
        {"Toggle", [](Canvas& c) { c.Add<Toggle>("W", "", true); }},
        {"Slider", [](Canvas& c) { c.Add<Slider>("W"); }},
        {"Dropdown", [](Canvas& c) { c.Add<Dropdown>("W", std::vector<std::string>{"a"}); }},
        {"InputField", [](Canvas& c) { c.Add<InputField>("W"); }},
    };
    for (const auto& [kind, build] : kinds) {
        SCOPED_TRACE(kind);
        platform::Scene local{"draw"};
        build(local.AddCanvas("Root"));
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        const int before = list->VtxBuffer.Size;
        ProcessCanvases(local, list);
        EXPECT_GT(list->VtxBuffer.Size, before);
        ImGui::Render();
    }

    // A scroll view draws its content clipped to the viewport.
    ScrollView& view = Place(canvas.Add<ScrollView>("Clip"), {0.25f, 0.25f}, {0.75f, 0.75f});
    view.content().Add<Panel>("Inside");
    ImGui::NewFrame();
    ProcessCanvases(scene, ImGui::GetBackgroundDrawList());
    bool clipped = false;
    for (const ImDrawCmd& cmd : ImGui::GetBackgroundDrawList()->CmdBuffer) {
        // The clip rectangle is given as edges: the view spans a quarter to three quarters of 800
        // x 600.
        clipped = clipped || (cmd.ElemCount > 0 && cmd.ClipRect.x == 200 && cmd.ClipRect.y == 150 &&
                              cmd.ClipRect.z == 600 && cmd.ClipRect.w == 450);
    }
    EXPECT_TRUE(clipped);
    ImGui::Render();
}

TEST_F(UiTest, WrappedTextLinesFitTheWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog near the old mill";
    const float width = 120;
    std::vector<std::string> lines = WrapText(text, 20, width);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(MeasureText(line, 20).x, width) << line;
        // Joining with one space restores the text, so a break drops just the space it falls on.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
    // With a width of 0 the newlines alone split this text, and the empty line is kept.
    EXPECT_EQ(WrapText("a\n\nb", 20, 0), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_FLOAT_EQ(MeasureText("a\nb", 20).y, 40);
}

TEST(UiIcons, LoadedByNameCachedAndAMissingOneWarnsOnce) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "icons");
    // Four rows by two columns, so the picture is 2 wide and 4 high. OpenCV orders the channels
    // blue, green, red, alpha.
    cv::Mat bgra(4, 2, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    bgra.at<cv::Vec4b>(0, 0) = {255, 0, 0, 128};  // top-left pixel blue, half transparent
    ASSERT_TRUE(cv::imwrite((dir / "icons" / "dot.png").string(), bgra));
    platform::SetAssetDir(dir.path());
    // The cache outlasts a test, so an icon loaded from another directory could otherwise answer
    // here.
    ClearIconCache();
    testing_support::LogCapture log;

    auto dot = LoadIcon("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->width(), 2);
    EXPECT_EQ(dot->height(), 4);
    EXPECT_EQ(dot->format(), platform::TextureFormat::RGBA32);
    // RGBA, and the top row stored last.
    const uint8_t* topLeft = dot->pixels().data() + 3 * 2 * 4;
    // The top row is the fourth stored, 3 rows * 2 pixels * 4 bytes in; blue moves from the first
    // byte to the third.
    EXPECT_EQ(std::vector<int>(topLeft, topLeft + 4), (std::vector<int>{0, 0, 255, 128}));
    EXPECT_EQ(LoadIcon("dot"), dot);

    EXPECT_EQ(LoadIcon("no_such_icon"), nullptr);
    EXPECT_EQ(LoadIcon("no_such_icon"), nullptr);
    // The path leads to the dot.png that exists, yet it is refused. Its warning is the second one
    // counted below; the repeated no_such_icon adds none.
    EXPECT_EQ(LoadIcon("../icons/dot"), nullptr);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("no_such_icon"));
    ClearIconCache();
}

TEST(UiIcons, TheAppsIconsAreInTheAssets) {
    // Goes two levels up from the test data path and from there into assets.
    platform::SetAssetDir(std::filesystem::path(UMBRASCAN_TEST_DATA).parent_path().parent_path() /
                          "assets");
    ClearIconCache();
    testing_support::LogCapture log;
    const std::vector<std::string> names = {"play",
                                            "pause",
                                            "stop",
                                            "photo",
                                            "photo_face",
                                            "video",
                                            "video_face",
                                            "gallery",
                                            "back",
                                            "scan_on",
                                            "scan_off",
                                            "camera_switch",
                                            "folder",
                                            "folder_up",
                                            "file",
                                            "file_image",
                                            "file_video",
                                            "ok",
                                            "cancel",
                                            "menu",
                                            "home",
                                            "options",
                                            "share",
                                            "copy",
                                            "move",
                                            "delete",
                                            "rename",
                                            "create_folder",
                                            "properties",
                                            "select",
                                            "select_all",
                                            "next",
                                            "prev",
                                            "slower",
                                            "faster",
                                            "rate",
                                            "quit",
                                            "hide_menu",
                                            "Icon_Categor_Save",
                                            "Icon_Categor_Camera",
                                            "Icon_Categor_Documents",
                                            "Icon_Categor_Downloads",
                                            "Icon_Categor_Pictures",
                                            "Icon_Categor_Movies",
                                            "Icon_Categor_Music",
                                            "Icon_Categor_Root"};
    std::vector<std::vector<uint8_t>> seen;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto icon = LoadIcon(name);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width(), 128);
        EXPECT_EQ(icon->height(), 128);
        // Every icon is its own drawing.
        for (const auto& other : seen) EXPECT_NE(icon->pixels(), other);
        seen.push_back(icon->pixels());
    }
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
    ClearIconCache();
}

}  // namespace
