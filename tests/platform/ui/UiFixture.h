/*
 * Turns pointer positions, keys and text into complete UI frames that a test can step through one
 * at a time. A test places widgets on the canvas, runs a Frame so that they get their screen
 * rectangles, and then clicks or types through helpers that all end in Frame. The helpers count y
 * from the top, while InputState counts it from the bottom, so Mouse flips it on the way in and
 * Frame flips it back for ImGui. Input and UI state are shared beyond one fixture, so both are
 * reset before and after each test.
 */
#pragma once
// The retained UI's tests run without a window: an ImGui context with a built
// font atlas stands in for the engine's frame, platform::Input carries the
// pointer, and ProcessCanvases lays out, routes and draws as the engine calls it.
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
#include "platform/engine/scene.h"
#include "platform/services/paths.h"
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

namespace ui_testing {

using namespace platform::ui;
using platform::InputState;
using platform::Key;
using platform::Vec2;

// Anchors are fractions of the parent and offsets are pixels added to them, with y counted
// upwards. Anchors {0, 1} with offsets {50, -100} and {350, -50} give a box 300 wide, from 50 to
// 100 pixels below the top. Returning the same widget lets the call wrap Add.
template <typename T>
T& Place(T& widget, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin = {0, 0},
         Vec2 offsetMax = {0, 0}) {
    widget.anchorMin = anchorMin;
    widget.anchorMax = anchorMax;
    widget.offsetMin = offsetMin;
    widget.offsetMax = offsetMax;
    return widget;
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither reads nor writes its settings, so no run affects the
        // next.
        io.IniFilename = nullptr;
        // A fixed step keeps anything timed the same on every machine.
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels is what builds the atlas, which NewFrame needs; the pixels
        // themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
        SetScreen(800, 600);
        ResetUiState();
        // Twice, so that the previous frame's input is empty as well as the current one's and no
        // press or release carries over between tests.
        platform::Input::BeginFrame({});
        platform::Input::BeginFrame({});
    }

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
        platform::Input::BeginFrame(state);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(state.mousePosition.x, ScreenHeight() - state.mousePosition.y);
        io.MouseDown[0] = state.mouseButtons[0];
        ImGui::NewFrame();
        if (gui)
            gui();
        // Has to stand between NewFrame and Render, the span in which ImGui's draw lists can be
        // filled.
        ProcessCanvases(scene, ImGui::GetBackgroundDrawList());
        ImGui::Render();
    }
    // The mouse at (x, y) in top-left screen pixels, primary button held or not.
    InputState Mouse(float x, float y, bool down) const {
        InputState state;
        state.mouseInside = true;
        // With a height of 600, y = 100 from the top becomes 500 from the bottom.
        state.mousePosition = {x, ScreenHeight() - y};
        state.mouseButtons[0] = down;
        return state;
    }
    void MouseFrame(float x, float y, bool down) { Frame(Mouse(x, y, down)); }
    // The first frame brings the pointer there with the button up, so the second is a fresh press
    // at that spot and not a drag from the last one.
    void Press(float x, float y) {
        MouseFrame(x, y, false);
        MouseFrame(x, y, true);
    }
    void Release(float x, float y) { MouseFrame(x, y, false); }
    void Click(float x, float y) {
        Press(x, y);
        Release(x, y);
    }
    // Uses the rectangle of the last layout, so a Frame must have run since the widget was placed
    // or moved.
    void Click(const Widget& w) { Click(w.screenRect().centerX(), w.screenRect().centerY()); }
    // Key::Count means no key, only text. The pointer waits in the bottom-right corner, and the
    // second frame lets the key go, so two calls with the same key are two presses.
    void KeyFrame(Key key, const std::string& text = "") {
        InputState state = Mouse(799, 599, false);
        if (key != Key::Count)
            state.keys[static_cast<int>(key)] = true;
        state.text = text;
        Frame(state);
        Frame(Mouse(799, 599, false));
    }

    platform::Scene scene{"ui_test"};
    // Refers into scene and is initialised from it, so it must stay declared after it.
    Canvas& canvas = scene.AddCanvas("Canvas");
};

inline void ExpectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

// Shared edges count as inside.
inline bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace ui_testing
