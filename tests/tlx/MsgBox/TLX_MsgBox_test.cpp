// Both message box variants: the status contract, the sizes of the
// immediate-mode box, and answers given by taps on a headless screen.
#include "tlx/MsgBox/TLX_MsgBox.h"

#include <cfloat>

#include <gtest/gtest.h>
#include <imgui.h>

#include "e2e/scenes/MsgBoxScene.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/services/language.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/TestSupport.h"
#include "tlx/MsgBox/TLX_MsgBoxUI.h"
#include "tlx/locale/TLX_LocaleHelper.h"

using namespace platform;
using namespace tlx::MsgBox;
using testing_support::LogCapture;

namespace {

// Fixture for both boxes. Open has to come first in a test that uses box_ or panelBox_; both point
// into the scene it loads, so they are of no use after Engine::Destroy until another Open sets
// them again.
class MsgBoxTest : public testing_support::AppStateTest {
  protected:
    void Open(int width, int height, float dpi) {
        WindowConfig config;
        config.width = width;
        config.height = height;
        config.dpi = dpi;
        std::string error;
        ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
        // The scene callback is what fills box_ and panelBox_, so they stay null until the scene
        // has been built. It captures this, which outlives the engine because TearDown destroys
        // it.
        Engine::Get().RegisterScene("Boxes", [this](Scene& scene) {
            box_ = &scene.AddComponent<TLX_MsgBox>();
            auto& canvas = scene.AddCanvas("Canvas");
            panelBox_ = &scene.AddComponent<TLX_MsgBoxUI>(TLX_MsgBoxUI::BuildPanel(canvas));
        });
        Engine::Get().LoadScene("Boxes");
        Engine::Get().RunFrame();
    }
    void TearDown() override {
        runner_.reset();
        // Some tests destroy the engine themselves, as the size loop does after each case, so
        // there may be none left to destroy here.
        if (Engine::HasBackend())
            Engine::Destroy();
        // The browser's table is cached in a static; dropping it keeps one test's language out of
        // the next.
        tlx::TLX_LocaleHelper::FileBrowseLocale.reset();
        AppStateTest::TearDown();
    }
    // Returns the script's error text. Callers compare it with an empty string, which stands for a
    // script whose steps all passed. runner_ is a member, so it is kept from one call to the next.
    std::string Run(const std::string& text) { return testing_support::RunScript(text, runner_); }
    // Runs `frames` engine frames with these keys held and `text` typed in the first.
    void Keys(const std::vector<Key>& keys, const std::string& text = "", int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            // The hook refers to keys and text, so it has to be cleared before Keys returns; f is
            // copied because it changes with each frame.
            Engine::Get().AddInputHook([&, f](InputState& s) {
                for (Key k : keys) s.keys[static_cast<int>(k)] = true;
                // Typing in the first frame only: with frames = 18 the same text would otherwise
                // be entered 18 times.
                if (f == 0)
                    s.text = text;
            });
            Engine::Get().RunFrame();
            Engine::Get().ClearInputHooks();
        }
        // Everything let go.
        Engine::Get().AddInputHook([](InputState& s) {
            for (bool& k : s.keys) k = false;
        });
        // This extra frame ends the press. Without it two calls in a row with Backspace would look
        // like one long hold. A call with n frames therefore runs n + 1, and Keys({}) is two idle
        // frames.
        Engine::Get().RunFrame();
        Engine::Get().ClearInputHooks();
    }
    // The text field of either box as it stands.
    std::string Typed(TLX_MsgState* box) {
        // The retained field is read from its widget, the immediate one from the record of the
        // last drawn frame. If that frame drew no field, the marker text makes the failed
        // comparison readable.
        if (box == panelBox_)
            return panelBox_->input_FLD->text();
        const GUIControlRecord* field = GUI::FindControl("inputText");
        return field ? field->value : "<no field>";
    }
    // The two variants through their common base, so that one test body drives either. The
    // pointers are copied as they stand, so call this after Open.
    std::vector<TLX_MsgState*> Both() { return {box_, panelBox_}; }

    TLX_MsgBox* box_ = nullptr;
    TLX_MsgBoxUI* panelBox_ = nullptr;
    std::unique_ptr<ScriptRunner> runner_;
};

// The glyphs drawn last frame: the bounds of every vertex of the font atlas
// that is not its white pixel (which fills shapes). Call NoTexturedLines
// before the frame, so that outlines use the white pixel too.
void NoTexturedLines() {
    // The style belongs to the current ImGui context, so the wrapping test calls this again after
    // its second Open.
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
}
struct Glyphs {
    // The bounds start inside out, so the first glyph sets both corners. If nothing is drawn,
    // min.x stays greater than max.x, which the tests use to detect missing text.
    ImVec2 min{FLT_MAX, FLT_MAX}, max{-FLT_MAX, -FLT_MAX};
    float tallest = 0;
};
Glyphs GlyphsDrawn() {
    Glyphs g;
    const ImDrawData* data = ImGui::GetDrawData();
    const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    // GetDrawData gives null before anything has been rendered; the condition then skips the loop
    // and the inside-out bounds are returned.
    for (int l = 0; data && l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Pictures are drawn with textures of their own; only commands that use the font atlas
            // can hold glyphs.
            if (cmd.TextureId != atlas)
                continue;
            // Glyphs are quads of two triangles: six indices.
            for (unsigned i = 0; i + 6 <= cmd.ElemCount; i += 6) {
                // ImGui indexes a quad as 0, 1, 2, 0, 2, 3, so the first and third index name
                // opposite corners, and those two give the bounds of the whole quad.
                const ImDrawVert& a = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + i]];
                const ImDrawVert& c = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + i + 2]];
                // Filled shapes copy the white pixel's coordinates unchanged into their vertices,
                // so an exact comparison of floats works here.
                if (a.uv.x == white.x && a.uv.y == white.y)
                    continue;
                g.min = ImVec2(std::min({g.min.x, a.pos.x, c.pos.x}),
                               std::min({g.min.y, a.pos.y, c.pos.y}));
                g.max = ImVec2(std::max({g.max.x, a.pos.x, c.pos.x}),
                               std::max({g.max.y, a.pos.y, c.pos.y}));
                // This is the height of the glyph's quad, which is less than the font size;
                // callers have to allow for that.
                g.tallest = std::max(g.tallest, std::fabs(c.pos.y - a.pos.y));
            }
        }
    }
    return g;
}

}  // namespace

TEST_F(MsgBoxTest, BoxesAreOpaque) {
    Open(540, 960, 96);
    // Opacity is checked on the skins and panels themselves, not on drawn pixels: an alpha of 1
    // lets nothing behind the box show through.
    for (const GUISkin* skin : {&box_->MsgInfoSkin, &box_->MsgWarningSkin, &box_->MsgErrorSkin}) {
        EXPECT_EQ(skin->box.background.a, 1);
        EXPECT_EQ(skin->window.background.a, 1);
    }
    for (const ui::Panel* panel :
         {panelBox_->ErrorBG_PNL, panelBox_->WarningBG_PNL, panelBox_->InfoBG_PNL}) {
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->colour.a, 1) << panel->name();
    }
}

TEST_F(MsgBoxTest, LongMessagesWrapInsideTheBoxAtBodyTextSize) {
    // The path is 96 characters without a space, so wrapping at spaces alone could leave it
    // running past the edge of the box.
    const std::string path =
        "/home/someone/Pictures/night_photos_from_the_old_house_by_the_river/"
        "IMG_20260305_070809_0042.png";
    const std::string properties = "File:'" + path +
                                   "'\nPath:'/home/someone/Pictures'\n"
                                   "Size 123456 B.\nOrientation:90 deg\nGPS: 55.75, 37.62\n"
                                   "Shooting date 2026-03-05 07:08:09";
    // The immediate-mode box: every glyph inside the window, lines at least
    // the 14 px body size (glyph quads of capitals are most of the line).
    Open(960, 540, 96);
    box_->Info(TLX_MsgButtonType::OK, properties);
    NoTexturedLines();
    Engine::Get().RunFrame();
    // The immediate-mode box has no widget to look up, so its frame is found among the drawn
    // controls by kind and window id.
    const GUIControlRecord* window = nullptr;
    for (const GUIControlRecord& r : GUI::ControlsThisFrame())
        if (r.kind == GUIControlKind::Window && r.windowId == 30)
            window = &r;
    ASSERT_NE(window, nullptr);
    Glyphs g = GlyphsDrawn();
    // Without this check the bounds below would pass on an empty screen, since the unset minimum
    // is huge and the unset maximum hugely negative.
    ASSERT_LT(g.min.x, g.max.x) << "no text drawn";
    EXPECT_GE(g.min.x, window->rect.x);
    EXPECT_LE(g.max.x, window->rect.xMax());
    EXPECT_GE(g.min.y, window->rect.y);
    // 0.7 * 14 is 9.8 px: a capital's quad is shorter than the 14 px font it comes from.
    EXPECT_GE(g.tallest, 0.7f * 14);
    // The retained box is tested on an upright screen, which takes a new engine. From here until
    // Open returns, box_ and panelBox_ point at nothing usable.
    Engine::Destroy();

    // The retained box (the list browser's): the first line stays inside the frame.
    Open(540, 960, 96);
    panelBox_->Info(TLX_MsgButtonType::OK, properties);
    NoTexturedLines();
    Engine::Get().RunFrame();
    const ui::Widget* frame = Engine::Get().ActiveScene()->FindWidget("MsgBox_Frame");
    ASSERT_NE(frame, nullptr);
    const ui::ScreenRect& r = frame->screenRect();
    g = GlyphsDrawn();
    ASSERT_LT(g.min.x, g.max.x) << "no text drawn";
    EXPECT_GE(g.min.y, r.y);
    EXPECT_GE(g.min.x, r.x);
    EXPECT_LE(g.max.x, r.x + r.width);
    EXPECT_GE(g.tallest, 0.7f * 14);
}

TEST_F(MsgBoxTest, AnInputBoxFocusesItsFieldWithTheTextSelectedForEditing) {
    // Each case starts from "ghost.png" shown in a new box, all of it selected.
    const struct {
        const char* what;
        // Each step is one Keys call, so its keys are released before the next. In "Shift selects"
        // End drops the selection, two Shift+Left take "ng", and "jp" replaces it: ghost.pjp. In
        // "Left, Right" Left goes to the start of the selection and Right passes the g, so X gives
        // gXhost.png.
        std::vector<std::pair<std::vector<Key>, std::string>> steps;  // keys held, text typed
        std::string expected;
    } cases[] = {
        {"typing replaces the selection", {{{}, "boo"}}, "boo"},
        {"Home then typing", {{{Key::Home}, ""}, {{}, "a_"}}, "a_ghost.png"},
        {"End and Backspace", {{{Key::End}, ""}, {{Key::Backspace}, ""}}, "ghost.pn"},
        {"Home and Delete", {{{Key::Home}, ""}, {{Key::Delete}, ""}}, "host.png"},
        {"Left, Right", {{{Key::Left}, ""}, {{Key::Right}, ""}, {{}, "X"}}, "gXhost.png"},
        {"Shift selects",
         {{{Key::End}, ""},
          {{Key::Shift, Key::Left}, ""},
          {{Key::Shift, Key::Left}, ""},
          {{}, "jp"}},
         "ghost.pjp"},
        {"Ctrl+A selects all", {{{Key::End}, ""}, {{Key::Ctrl, Key::A}, ""}, {{}, "z"}}, "z"},
    };
    Open(540, 960, 96);
    for (TLX_MsgState* box : Both()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(box == panelBox_ ? "retained: " : "immediate: ") + c.what);
            box->Input("ghost.png", "Rename:'{0}'", {"ghost.png"});
            // Four idle frames in all, so that the box is drawn and its field has the focus before
            // the first step.
            Keys({});
            Keys({});
            // Only the retained field can be asked for focus and selection. For the immediate one
            // the first case shows the same: "boo" could not replace the whole name unless it was
            // selected.
            if (box == panelBox_) {
                EXPECT_EQ(ui::FocusedWidget(), panelBox_->input_FLD);
                EXPECT_EQ(panelBox_->input_FLD->selectedText(), "ghost.png");
            }
            for (const auto& [keys, text] : c.steps) Keys(keys, text);
            EXPECT_EQ(Typed(box), c.expected);
            // The idle frames between answer and clear pass without the box on screen, so the next
            // case meets a newly shown field and not the old cursor.
            box->onBtnOk();
            Keys({});
            box->clear();
        }
    }
}

TEST_F(MsgBoxTest, HeldKeysRepeatInTheField) {
    // Held for 0.3 s (18 frames of the virtual clock) Backspace deletes one
    // character; held for a second it repeats after its delay.
    const std::string name = "a_rather_long_file_name_for_a_ghost.png";  // 39 characters
    // The first repeat comes after the delay, the others one rate apart. Were the delay 0.4 s and
    // the rate 0.25 s, a second would hold 1 + 2 = 3 repeats, at 0.4, 0.65 and 0.9 s.
    const int repeats = 1 + static_cast<int>((1.0f - kKeyRepeatDelay) / kKeyRepeatRate);
    Open(540, 960, 96);
    for (TLX_MsgState* box : Both()) {
        SCOPED_TRACE(box == panelBox_ ? "retained" : "immediate");
        box->Input(name, "Rename:'{0}'", {name});
        Keys({});
        Keys({});
        Keys({Key::End});
        Keys({Key::Backspace}, "", 18);
        EXPECT_EQ(Typed(box), name.substr(0, name.size() - 1));
        // Keys released Backspace after the short hold, so this is a new press: it deletes one
        // character at once and waits out the delay again.
        Keys({Key::Backspace}, "", 60);
        // Counted from the 38 characters that the short hold left.
        const int deleted = static_cast<int>(name.size() - 1 - Typed(box).size());
        // The press itself adds one to the repeats. The tolerance of 1 covers a repeat that falls
        // on the edge of the last frame.
        EXPECT_NEAR(deleted, 1 + repeats, 1);
        box->onBtnOk();
        Keys({});
        box->clear();
    }
}

TEST_F(MsgBoxTest, RestingOnAPictureButtonShowsItsTooltipAfterHalfASecond) {
    Open(540, 960, 96);
    for (TLX_MsgState* box : Both()) {
        const bool retained = box == panelBox_;
        SCOPED_TRACE(retained ? "retained" : "immediate");
        box->Info(TLX_MsgButtonType::OKCancel, "Sure?");
        // The buttons get their rectangles when drawn, so a frame has to run before Cancel is
        // looked up.
        Engine::Get().RunFrame();
        GUIRect cancel;
        if (retained) {
            const ui::ScreenRect& r = panelBox_->Cancel_BTN->screenRect();
            cancel = {r.x, r.y, r.width, r.height};
        } else {
            ASSERT_NE(GUI::FindControl("ButtonMsg_Cancel"), nullptr);
            cancel = GUI::FindControl("ButtonMsg_Cancel")->rect;
        }
        // The pointer rests on Cancel; the tip shows once half a second of
        // engine time has gone by, and goes when the pointer leaves.
        const Vec2 at = cancel.center();
        Engine::Get().AddInputHook([&](InputState& s) {
            s.mouseInside = true;
            // The mouse position counts y from the bottom of the screen, the rectangles from the
            // top: on this 960 px screen a centre at y = 700 becomes 260.
            s.mousePosition = {at.x, static_cast<float>(Screen::height()) - at.y};
        });
        const double start = Time::time();
        double shownAfter = -1;
        // Bounded by two seconds of engine time. If no tip appears, shownAfter stays -1 and fails
        // the lower bound below.
        while (shownAfter < 0 && Time::time() - start < 2) {
            Engine::Get().RunFrame();
            if (const GUIControlRecord* tip = GUI::FindControl("tooltip")) {
                EXPECT_EQ(tip->kind, GUIControlKind::Tooltip);
                EXPECT_EQ(tip->value, "Cancel");
                shownAfter = Time::time() - start;
            }
        }
        // The clock advances 1/60 s a frame, about 0.017, so the margin of 0.02 allows a tip that
        // comes one frame early.
        EXPECT_GE(shownAfter, GUI::kTooltipDelay - 0.02);
        EXPECT_LE(shownAfter, GUI::kTooltipDelay + 0.1);
        Engine::Get().ClearInputHooks();
        // A point in the corner, away from the button; the tip must be gone after a single frame.
        Engine::Get().AddInputHook([](InputState& s) { s.mousePosition = {1, 1}; });
        Engine::Get().RunFrame();
        EXPECT_EQ(GUI::FindControl("tooltip"), nullptr);
        Engine::Get().ClearInputHooks();
        box->clear();
        Engine::Get().RunFrame();
    }
}

TEST_F(MsgBoxTest, TheStatusContractIsTheSameForBothVariants) {
    Open(540, 960, 160);
    for (TLX_MsgState* box : Both()) {
        // A capture for each variant, so the second box cannot pass on lines logged by the first.
        LogCapture log;
        EXPECT_EQ(box->Status, TLX_MsgStatus::Hiden);
        // 99.25 is exact in binary, so this is a true tie: it rounds away from zero to 99.3, where
        // rounding to even would give 99.2.
        box->Warning(TLX_MsgButtonType::OKCancel, "Disk {0} is {1:F1}% full", {"A", 99.25});
        EXPECT_EQ(box->Status, TLX_MsgStatus::Show);
        EXPECT_EQ(box->msgText, "Disk A is 99.3% full");
        EXPECT_EQ(box->ErrLevel, TLX_MsgErrLevel::Warning);
        EXPECT_EQ(box->ButtonType, TLX_MsgButtonType::OKCancel);
        EXPECT_TRUE(log.Contains("msgBox.Warning: 'Disk A is 99.3% full'"));

        // An empty text changes nothing, not even while a box is shown.
        box->Error(TLX_MsgButtonType::OK, "", {"x"});
        EXPECT_EQ(box->Status, TLX_MsgStatus::Show);
        EXPECT_EQ(box->ErrLevel, TLX_MsgErrLevel::Warning);

        box->onBtnOk();
        EXPECT_EQ(box->Status, TLX_MsgStatus::ReplyOK);
        // The reply stays until the screen clears it or shows a new message.
        Engine::Get().RunFrame();
        EXPECT_EQ(box->Status, TLX_MsgStatus::ReplyOK);
        box->Info(TLX_MsgButtonType::OK, "File:'{a}{b}'");
        EXPECT_EQ(box->Status, TLX_MsgStatus::Show);
        EXPECT_EQ(box->msgText, "File:'{a}{b}'");  // no arguments: shown as it stands
        EXPECT_EQ(box->ErrLevel, TLX_MsgErrLevel::Info);
        box->Error(TLX_MsgButtonType::Cancel, "Broken");
        EXPECT_EQ(box->ErrLevel, TLX_MsgErrLevel::Error);
        box->onBtnCancel();
        EXPECT_EQ(box->Status, TLX_MsgStatus::ReplyCancel);
        box->clear();
        EXPECT_EQ(box->Status, TLX_MsgStatus::Hiden);
        EXPECT_EQ(box->msgText, "");

        box->Input("old.png", "Rename:'{0}'", {"old.png"});
        EXPECT_TRUE(box->isInputText);
        EXPECT_EQ(box->inputText, "old.png");
        // Input is given no button type and sets both buttons itself.
        EXPECT_EQ(box->ButtonType, TLX_MsgButtonType::OKCancel);
        EXPECT_TRUE(log.Contains("msgBox.Input: 'Rename:'old.png''"));
        box->clear();
    }
}

TEST_F(MsgBoxTest, TheBoxFollowsTheScreenSizeAndDensity) {
    const struct {
        int width, height;
        float dpi;
        // Expected rectangle, centred: half the width and 0.6 of the height on a wide screen,
        // otherwise 0.8 and 0.35. For 1920x1080 that is 960x648 at ((1920 - 960) / 2, (1080 - 648)
        // / 2) = (480, 216). The square 800x800 screen is treated as upright.
        float x, y, w, h;
        // These follow the density. A button is dpi / 2.4, kept within 48 to 256: 96 dpi gives 40,
        // raised to 48, and 720 gives 300, cut to 256. The border is dpi / 24. Fonts are 14 and 16
        // px times dpi / 96 without the fraction: at 160 dpi 23.3 becomes 23 and 26.7 becomes 26.
        float button, border, labelFont, inputFont;
    } cases[] = {
        // The fonts never go below the desktop's body text: 14 px at 96 dpi,
        // in proportion to the density.
        {1920, 1080, 160, 480, 216, 960, 648, 66.666664f, 6.6666665f, 23, 26},
        {1080, 1920, 96, 108, 624, 864, 672, 48, 4, 14, 16},
        {1080, 1920, 720, 108, 624, 864, 672, 256, 30, 105, 120},
        {1920, 1080, 480, 480, 216, 960, 648, 199.99998f, 19.999998f, 70, 80},
        {800, 800, 160, 80, 260, 640, 280, 66.666664f, 6.6666665f, 23, 26},
    };
    for (const auto& c : cases) {
        Open(c.width, c.height, c.dpi);
        // Input and not Info, because only an input box has the text field whose sizes are checked
        // too.
        box_->Input("", "Name?");
        Engine::Get().RunFrame();
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) + "@" +
                               std::to_string(static_cast<int>(c.dpi));
        EXPECT_FLOAT_EQ(box_->MsgTopLeftX, c.x) << at;
        EXPECT_FLOAT_EQ(box_->MsgTopLeftY, c.y) << at;
        EXPECT_FLOAT_EQ(box_->MsgWidth, c.w) << at;
        EXPECT_FLOAT_EQ(box_->MsgHeight, c.h) << at;
        EXPECT_FLOAT_EQ(box_->MsgButtonWidth, c.button) << at;
        EXPECT_FLOAT_EQ(box_->MsgButtonHeight, c.button) << at;
        EXPECT_FLOAT_EQ(box_->MsgBorder, c.border) << at;
        EXPECT_EQ(box_->MsgSkin->label.fontSize, c.labelFont) << at;
        EXPECT_EQ(box_->MsgSkin->textField.fontSize, c.inputFont) << at;
        EXPECT_FLOAT_EQ(box_->MsgInputHeight, 1.5f * c.inputFont) << at;
        // ScreenWidth is static, so a value left by the previous case would show up here.
        EXPECT_EQ(TLX_MsgBox::ScreenWidth, c.width);
        // Window 30 is drawn at the box's rectangle, the answer buttons inside it.
        const GUIControlRecord* ok = GUI::FindControl("ButtonMsg_Ok");
        ASSERT_NE(ok, nullptr) << at;
        EXPECT_EQ(ok->windowId, 30);
        // With two buttons OK starts a tenth of the width plus 4 px into the box: 480 + 96 + 4 =
        // 580 in the first case.
        EXPECT_FLOAT_EQ(ok->rect.x, c.x + 0.1f * c.w + 4) << at;
        EXPECT_FLOAT_EQ(ok->rect.width, c.button) << at;
        // Size and density are given when the engine is created, so each case needs a new one.
        Engine::Destroy();
    }
}

TEST_F(MsgBoxTest, TurningTheScreenRecomputesTheBox) {
    Open(1080, 1920, 160);
    box_->Info(TLX_MsgButtonType::OK, "Hello");
    Engine::Get().RunFrame();
    EXPECT_FLOAT_EQ(box_->MsgWidth, 864);
    // The box is already showing when the screen turns, and one frame must be enough: the width
    // goes from 0.8 * 1080 = 864 to 1920 / 2 = 960.
    EXPECT_EQ(Run("resize 1920 1080\nwait 1\n"), "");
    EXPECT_FLOAT_EQ(box_->MsgWidth, 960);
    EXPECT_FLOAT_EQ(box_->MsgTopLeftX, 480);
    EXPECT_EQ(TLX_MsgBox::ScreenWidth, 1920);
    // One OK button, centred.
    const GUIControlRecord* ok = GUI::FindControl("ButtonMsg_Ok");
    ASSERT_NE(ok, nullptr);
    // At 160 dpi the button is about 66.67 px wide, which puts it at 480 + 446.67 = 926.67.
    EXPECT_FLOAT_EQ(ok->rect.x, 480 + (960 - box_->MsgButtonWidth) / 2);
    EXPECT_EQ(GUI::FindControl("ButtonMsg_Cancel"), nullptr);
}

TEST_F(MsgBoxTest, TapsAnswerTheImmediateModeBox) {
    Open(540, 960, 160);
    box_->Input("ghost.png", "Rename:'{0}'", {"ghost.png"});
    // The leading wait draws the box; until then its controls do not exist for the script to find.
    EXPECT_EQ(Run("wait 1\nexpect-value msgText Rename:'ghost.png'\n"
                  "type inputText boo.png\nexpect-value inputText boo.png\n"
                  "click ButtonMsg_Cancel\nwait 1\n"),
              "");
    // Cancel keeps what was typed.
    EXPECT_EQ(box_->Status, TLX_MsgStatus::ReplyCancel);
    EXPECT_EQ(box_->inputText, "boo.png");
    EXPECT_EQ(GUI::FindControl("ButtonMsg_Ok"), nullptr);  // no longer drawn

    // No clear() in between: a new message replaces the earlier reply by itself.
    box_->Info(TLX_MsgButtonType::Cancel, "Only cancel");
    EXPECT_EQ(Run("wait 1\n"), "");
    EXPECT_EQ(GUI::FindControl("ButtonMsg_Ok"), nullptr);
    EXPECT_EQ(Run("click ButtonMsg_Cancel\nwait 1\n"), "");
    EXPECT_EQ(box_->Status, TLX_MsgStatus::ReplyCancel);

    box_->Error(TLX_MsgButtonType::OKCancel, "Try again?");
    EXPECT_EQ(Run("wait 1\nclick ButtonMsg_Ok\nwait 1\n"), "");
    EXPECT_EQ(box_->Status, TLX_MsgStatus::ReplyOK);
}

TEST_F(MsgBoxTest, TapsAnswerTheRetainedBox) {
    Open(540, 960, 160);
    EXPECT_EQ(Run("expect-hidden MsgBox_PNL\n"), "");
    panelBox_->Input("ghost.png", "Rename:'{0}'", {"ghost.png"});
    // Input has no level argument and uses the Info background.
    EXPECT_EQ(Run("wait 1\nexpect-visible MsgBox_PNL\nexpect-visible input_FLD\n"
                  "expect-visible InfoBG_PNL\nexpect-hidden ErrorBG_PNL\n"
                  "expect-value msg_TXT Rename:'ghost.png'\n"
                  "type input_FLD boo.png\nclick Cancel_BTN\nwait 1\nexpect-hidden MsgBox_PNL\n"),
              "");
    // Cancel leaves the initial text.
    EXPECT_EQ(panelBox_->Status, TLX_MsgStatus::ReplyCancel);
    // Unlike the immediate-mode box, where typing reaches inputText at once, this one takes the
    // field's text over only on OK, as the next case shows.
    EXPECT_EQ(panelBox_->inputText, "ghost.png");

    panelBox_->Input("ghost.png", "Rename:'{0}'", {"ghost.png"});
    EXPECT_EQ(Run("wait 1\ntype input_FLD boo.png\nclick Ok_BTN\nwait 1\n"), "");
    EXPECT_EQ(panelBox_->Status, TLX_MsgStatus::ReplyOK);
    EXPECT_EQ(panelBox_->inputText, "boo.png");

    panelBox_->Error(TLX_MsgButtonType::Cancel, "Broken");
    // The field shown for the two input boxes has to disappear again for a plain message, and the
    // Info background has to give way to the Error one.
    EXPECT_EQ(
        Run("wait 1\nexpect-hidden Ok_BTN\nexpect-hidden input_FLD\n"
            "expect-visible ErrorBG_PNL\nexpect-hidden InfoBG_PNL\nclick Cancel_BTN\nwait 1\n"),
        "");
    EXPECT_EQ(panelBox_->Status, TLX_MsgStatus::ReplyCancel);

    panelBox_->Warning(TLX_MsgButtonType::OK, "Careful");
    EXPECT_EQ(Run("wait 1\nexpect-hidden Cancel_BTN\nexpect-visible WarningBG_PNL\nclick Ok_BTN\n"
                  "wait 1\nexpect-hidden MsgBox_PNL\n"),
              "");
    EXPECT_EQ(panelBox_->Status, TLX_MsgStatus::ReplyOK);
}

TEST_F(MsgBoxTest, TheDemoSceneAsksInTheDeviceLanguage) {
    // Set before the scene is loaded, so that its texts are looked up in Russian. This test
    // registers the demo scene in place of Open's, so box_ and panelBox_ stay null.
    platform::SetSystemLanguage(kLanguageRussian);
    WindowConfig config;
    std::string error;
    ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
    demo::RegisterMsgBoxScene(Engine::Get());
    Engine::Get().LoadScene("MsgBoxDemo");
    Engine::Get().RunFrame();
    EXPECT_EQ(Run("wait 1\n"), "");
    const GUIControlRecord* question = GUI::FindControl("msgText");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->value, "Переименовать:'ghost.png'\nНовое имя:");
    // The first answer is given in the immediate-mode box, the second in the retained one. After
    // each the script waits two frames, leaving the scene time to take the reply and move on.
    EXPECT_EQ(Run("type inputText призрак.png\nclick ButtonMsg_Ok\nwait 2\n"
                  "expect-value TXT_Reply 2:призрак.png\n"
                  "expect-value msg_TXT Вы действительно хотите удалить:'ghost.png' ?\n"
                  "click Ok_BTN\nwait 2\nexpect-value TXT_Reply2 2\n"),
              "");
}
