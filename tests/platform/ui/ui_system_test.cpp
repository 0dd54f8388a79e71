// The retained UI's layout, pointer routing, script access and drawing (ui_system).
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

// Rectangles come out of layout in top-left pixels with y down, while anchors and offsets count y
// up from the parent's bottom, so the expectations here cross that flip.
TEST_F(UiTest, AnchorsAndOffsetsPlaceWidgetsOnAPortraitScreen) {
    SetScreen(1080, 1920);
    struct Case {
        Vec2 anchorMin, anchorMax, offsetMin, offsetMax;
        ScreenRect expected;
    };
    // The centred box, traced: its anchor point is (540, 960), the offsets give x 440..640 and y
    // 910..1010 from the bottom, and the top edge is 1920 - 1010 = 910 from the top. The inset
    // case runs from 30 to 1880 up, so it starts 1920 - 1880 = 40 down and is 1850 high.
    const std::vector<Case> cases = {
        {{0, 0}, {1, 0.1f}, {0, 0}, {0, 0}, {0, 1728, 1080, 192}},  // bottom tenth
        {{0, 1}, {1, 1}, {0, -150}, {0, 0}, {0, 0, 1080, 150}},     // top bar 150 px high
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -50}, {100, 50}, {440, 910, 200, 100}},  // centred box
        {{0, 0}, {1, 1}, {20, 30}, {-20, -40}, {20, 40, 1040, 1850}},  // inset on all sides
    };
    std::vector<Panel*> panels;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        panels.push_back(&Place(canvas.Add<Panel>("P" + std::to_string(i)), c.anchorMin,
                                c.anchorMax, c.offsetMin, c.offsetMax));
    }
    // A child of the bottom bar, in the bar's right half.
    Panel& child = Place(panels[0]->Add<Panel>("BarRight"), {0.5f, 0}, {1, 1});
    // Runs the layout for the new screen size and the new widgets before their rectangles are
    // read.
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
    // On the 800 x 600 screen the two buttons share the bottom tenth, y 540..600, and meet at x
    // 400; hence the presses at y 570, with x 100 for the left one and 700 for the right.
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
    MouseFrame(100, 570, true);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(a.isPressed());
    // The pressed button holds the pointer, which is what lets the later release be judged against
    // it wherever the pointer has gone.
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
    // y 300 is above the button: it stops showing as pressed, yet the press is kept, so coming
    // back before the release still counts.
    EXPECT_FALSE(a.isPressed());
    MouseFrame(110, 575, true);
    Release(110, 575);
    EXPECT_EQ(left, 3);
    // Touches click as the mouse does (positions y up).
    auto touch = [&](platform::TouchPhase phase) {
        InputState state;
        // The mouse is marked outside so that the touch alone points.
        state.mouseInside = false;
        platform::Touch t;
        t.fingerId = 7;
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
    // A cancelled touch ends the press without a click, so the count stays at 2.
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
        // A fresh scene for every case keeps the active flags of one case out of the next.
        platform::Scene local{"case"};
        Canvas& root = local.AddCanvas("Root");
        int top = 0, bottom = 0;
        Button& below = Place(root.Add<Button>("Below"), {0.25f, 0.25f}, {0.75f, 0.75f});
        // The holder covers the whole canvas, yet a plain Widget does not stop the pointer: with
        // Above hidden and the holder shown, Below gets the click.
        Widget& holder = Place(root.Add<Widget>("Holder"), {0, 0}, {1, 1});
        // Above shares Below's rectangle, x 200..600 and y 150..450, and comes later in the tree,
        // so it is hit first at (400, 300).
        Button& above = Place(holder.Add<Button>("Above"), {0.25f, 0.25f}, {0.75f, 0.75f});
        below.onClick = [&] { ++bottom; };
        above.onClick = [&] { ++top; };
        above.SetActive(c.topActive);
        above.interactable = c.topInteractable;
        holder.SetActive(c.holderActive);
        auto frame = [&](bool down) {
            // Frame would process the fixture's scene, so the steps are repeated here for the
            // local one.
            platform::Input::BeginFrame(Mouse(400, 300, down));
            ImGui::NewFrame();
            ProcessCanvases(local, ImGui::GetBackgroundDrawList());
            ImGui::Render();
        };
        frame(false);
        frame(true);
        frame(false);
        EXPECT_EQ(top, c.topClicks);
        EXPECT_EQ(bottom, c.bottomClicks);
        // Click() from code obeys the same conditions as the pointer and reports whether it went
        // through.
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
    // ImGui finds the hovered window from the windows of the frame before, so Over must have been
    // shown once before the press; hence two frames with the button up.
    for (bool down : {false, false, true, false}) Frame(Mouse(150, 150, down), window);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(HoveredWidget(), nullptr);
    // (500, 450) lies outside the window's 100..300 square, so the press gets through to the
    // button.
    for (bool down : {false, true, false}) Frame(Mouse(500, 450, down), window);
    EXPECT_EQ(clicks, 1);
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
    // The rows run in order on the same widgets, so a row starts from the value the last one left:
    // TRUE after 1 is no change, and the refused yes leaves the 0 set by false.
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
        EXPECT_EQ(w->SetValueFromText(c.input), c.accepted);
        EXPECT_EQ(w->valueText(), c.valueAfter);
        EXPECT_EQ(notified, c.notifications);
    }
    EXPECT_FALSE(canvas.SetValueFromText("1"));  // a plain widget has no value
}

TEST_F(UiTest, ANameWithSlashesIsAPathOfDescendants) {
    Widget& first = canvas.Add<Widget>("Row_1");
    first.Add<Widget>("view").Add<Text>("main", "one");
    canvas.Add<Widget>("Row_2").Add<Text>("main", "two");
    canvas.Add<Text>("main", "loose");
    // Row_1's whole subtree is searched before its later siblings, so the nested main is found
    // ahead of the loose one, though that lies nearer the canvas.
    EXPECT_EQ(scene.FindWidget("main")->valueText(), "one");
    EXPECT_EQ(scene.FindWidget("Row_1/main")->valueText(), "one") << "at any depth";
    EXPECT_EQ(scene.FindWidget("Row_2/main")->valueText(), "two");
    EXPECT_EQ(scene.FindWidget("Row_1/view/main")->valueText(), "one");
    EXPECT_EQ(scene.FindWidget("Row_3/main"), nullptr);
    EXPECT_EQ(scene.FindWidget("Row_2/view"), nullptr);
    EXPECT_EQ(scene.FindWidget("Row_1/Row_1"), nullptr) << "below, never the widget itself";
    // An empty last part matches nothing; it does not fall back to Row_1.
    EXPECT_EQ(scene.FindWidget("Row_1/"), nullptr);
}

TEST_F(UiTest, EveryWidgetDrawsIntoTheDrawListWithoutARenderer) {
    // Image is left out: without a window backend its texture has no handle, so it draws nothing.
    const std::vector<std::pair<const char*, std::function<void(Canvas&)>>> kinds = {
        {"Panel", [](Canvas& c) { c.Add<Panel>("W"); }},
        {"Text", [](Canvas& c) { c.Add<Text>("W", "words"); }},
        {"Button",
         [](Canvas& c) {
             // ImGui adds no vertices for a fully transparent fill, so they have to come from the
             // rest of the button, such as its label.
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
        // The growth is what counts, since the list need not be empty to start with.
        const int before = list->VtxBuffer.Size;
        ProcessCanvases(local, list);
        EXPECT_GT(list->VtxBuffer.Size, before);
        // ImGui needs the frame closed before the next round's NewFrame.
        ImGui::Render();
    }

    // A scroll view draws its content clipped to the viewport.
    ScrollView& view = Place(canvas.Add<ScrollView>("Clip"), {0.25f, 0.25f}, {0.75f, 0.75f});
    view.content().Add<Panel>("Inside");
    ImGui::NewFrame();
    ProcessCanvases(scene, ImGui::GetBackgroundDrawList());
    bool clipped = false;
    for (const ImDrawCmd& cmd : ImGui::GetBackgroundDrawList()->CmdBuffer) {
        // ImGui's ClipRect holds left, top, right and bottom, so z and w are edges, not sizes: a
        // quarter to three quarters of 800 x 600 is 200, 150, 600, 450. Commands with no elements
        // are passed over because they draw nothing.
        clipped = clipped || (cmd.ElemCount > 0 && cmd.ClipRect.x == 200 && cmd.ClipRect.y == 150 &&
                              cmd.ClipRect.z == 600 && cmd.ClipRect.w == 450);
    }
    EXPECT_TRUE(clipped);
    ImGui::Render();
}

}  // namespace
