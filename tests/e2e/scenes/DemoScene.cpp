/*
 * Builds a scene whose widgets report into one shared counter record, so that a test can drive
 * input and then read what the handlers saw. The registered builder adds a single component, and
 * its Awake creates the widgets, the quad and the quad's texture. From then on Update moves the
 * bar when the screen size changes and refills the texture, while OnGUI issues the immediate-mode
 * window. Awake has to run first, because Update uses the bar and the texture without a null
 * check.
 */
#include "e2e/scenes/DemoScene.h"

#include <imgui.h>

#include <opencv2/imgproc.hpp>

#include "platform/engine/engine.h"
#include "platform/gui/imgui_pass.h"
#include "platform/gui/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/icons.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace demo {
using namespace platform;

// One record for the whole process, created on the first call. Callers get a reference to it, and
// a reset assigns into the same object, so a reference a test already holds stays valid.
DemoCounters& Counters() {
    static DemoCounters counters;
    return counters;
}

namespace {

// Places a widget by anchors (y up, 0..1 of its parent).
template <typename W>
W& Place(W& widget, float x0, float y0, float x1, float y1) {
    // Only the anchors change; the offsets stay as the widget had them. The result has the
    // widget's own type, so a call can wrap Add and still give access to members such as onClick.
    widget.anchorMin = {x0, y0};
    widget.anchorMax = {x1, y1};
    return widget;
}

class DemoComponent : public Component {
  public:
    void Awake() override {
        // Clears what an earlier load of the scene counted, so the numbers start at zero and
        // lastDropdown at -1.
        Counters() = DemoCounters();
        Scene& s = *scene();
        ui::Canvas& canvas = s.AddCanvas("DemoCanvas");
        auto& panel = Place(canvas.Add<ui::Panel>("Pnl_Widgets"), 0.0f, 0.3f, 1.0f, 0.85f);
        count_ = &Place(panel.Add<ui::Text>("TXT_Count", "0"), 0.55f, 0.85f, 0.95f, 0.97f);
        auto& button =
            Place(panel.Add<ui::Button>("Btn_Count", "Count"), 0.05f, 0.85f, 0.5f, 0.97f);
        // The label is written from the counter, so the text on screen and the number a test reads
        // agree. The handler uses this and count_, so the component must live as long as the
        // button can be clicked.
        button.onClick = [this] {
            ++Counters().buttonClicks;
            count_->text = std::to_string(Counters().buttonClicks);
        };
        // Takes exactly the rectangle of "Btn_Count" and is added after it, but is inactive. A
        // click there should raise buttonClicks; a hiddenClicks above 0 shows that input reached
        // an inactive widget.
        auto& hidden =
            Place(panel.Add<ui::Button>("Btn_Hidden", "Hidden"), 0.05f, 0.85f, 0.5f, 0.97f);
        hidden.onClick = [] { ++Counters().hiddenClicks; };
        hidden.SetActive(false);

        auto& toggle = Place(panel.Add<ui::Toggle>("TG_Flag", "Flag"), 0.05f, 0.72f, 0.5f, 0.82f);
        toggle.onValueChanged = [](bool) { ++Counters().toggleChanges; };
        auto& slider = Place(panel.Add<ui::Slider>("SLD_Level", -0.6f, -0.3f, -0.35f), 0.05f, 0.6f,
                             0.95f, 0.7f);
        slider.onPointerDown = [] { ++Counters().sliderDowns; };
        slider.onPointerUp = [] { ++Counters().sliderUps; };
        auto& dropdown =
            Place(panel.Add<ui::Dropdown>(
                      "DD_Choice", std::vector<std::string>{"Face base", "Face Dlib", "Cat"}),
                  0.55f, 0.72f, 0.95f, 0.82f);
        // Set silently and before the handler is attached, so the starting choice is not counted.
        // lastDropdown therefore stays -1 until a change is reported, which keeps "nothing chosen"
        // apart from index 0.
        dropdown.SetValueWithoutNotify(0);
        dropdown.onValueChanged = [](int v) {
            ++Counters().dropdownChanges;
            Counters().lastDropdown = v;
        };
        auto& field = Place(panel.Add<ui::InputField>("IF_Name", ""), 0.05f, 0.48f, 0.6f, 0.58f);
        field.onEndEdit = [](const std::string& text) { Counters().typed = text; };
        auto& icon = Place(panel.Add<ui::Image>("Img_Icon"), 0.7f, 0.45f, 0.9f, 0.58f);
        icon.SetTexture(ui::LoadIcon("play"));
        icon.rotationDegrees = 15;

        auto& rows = Place(panel.Add<ui::ScrollView>("SV_Rows"), 0.05f, 0.02f, 0.45f, 0.44f);
        // 20 rows of 40 units make a content height of 800. The row count and height here must
        // match the loop below.
        rows.contentSize = {0, 20 * 40.0f};
        for (int i = 0; i < 20; ++i) {
            auto& row = rows.content().Add<ui::Text>("SVRow_" + std::to_string(i),
                                                     "Row " + std::to_string(i));
            row.anchorMin = {0, 1};
            row.anchorMax = {1, 1};
            // Rows hang from the top edge of the content, and y points up, so offsets grow more
            // negative downwards. Row 3 spans -120 to -160, and row 19 ends at -800, the bottom of
            // the content.
            row.offsetMin = {0, -40.0f * (i + 1)};
            row.offsetMax = {0, -40.0f * i};
        }
        auto& list =
            Place(panel.Add<ui::RecyclingList>("RL_Items", 40.0f), 0.55f, 0.02f, 0.95f, 0.44f);
        // buildRow makes a row's widgets without knowing an item, and bind fills in the item's
        // text. They are tied together by the name "label": if the names differ, bind finds
        // nothing and leaves the row as it is.
        list.buildRow = [](ui::Widget& row) {
            auto& text = row.Add<ui::Text>("label");
            text.anchorMin = {0, 0};
            text.anchorMax = {1, 1};
        };
        list.bind = [](ui::Widget& row, int index) {
            if (auto* text = row.FindAs<ui::Text>("label"))
                text->text = "Item " + std::to_string(index);
        };
        // The count comes after both callbacks, so no row can be requested while they are unset.
        list.SetItemCount(1000);

        bar_ = &canvas.Add<ui::Panel>("Pnl_Bar");
        // Needs bar_ from the line above, and records the screen size that Update compares
        // against.
        Layout();

        texture_ = std::make_unique<Texture2D>(640, 480, TextureFormat::RGBA32);
        // OpenCV takes rows before columns, the texture width before height: both are 640 wide and
        // 480 high with four 8-bit channels.
        frame_.create(480, 640, CV_8UC4);
        Quad& quad = s.AddQuad("Quad_Picture");
        // The quad gets a plain pointer while texture_ keeps ownership, so the texture must
        // outlive the quad's use of it.
        quad.texture = texture_.get();
        quad.size = {640, 480};
        s.camera().orthographicSize = 480;
    }

    // Portrait: the bar is the bottom tenth; landscape: the right tenth.
    void Layout() {
        width_ = Screen::width();
        height_ = Screen::height();
        if (width_ < height_) {
            Place(*bar_, 0.0f, 0.0f, 1.0f, 0.1f);
        } else {
            // A square screen also lands here, since 800 < 800 is false.
            Place(*bar_, 0.9f, 0.0f, 1.0f, 1.0f);
        }
    }

    void Update() override {
        if (Screen::width() != width_ || Screen::height() != height_)
            Layout();
        // A moving gradient, copied into the texture every frame like a camera picture.
        const int shift = static_cast<int>(Time::frameCount() % 256);
        for (int y = 0; y < frame_.rows; ++y) {
            auto* row = frame_.ptr<cv::Vec4b>(y);
            for (int x = 0; x < frame_.cols; ++x) {
                // Masking with 255 wraps the ramp: at shift 10, x = 250 gives 260 & 255 = 4. The
                // shift itself repeats after 256 frames, so the motion has no jump. The fourth
                // byte keeps each pixel opaque.
                row[x] = cv::Vec4b(uchar((x + shift) & 255), uchar(y & 255), 128, 255);
            }
        }
        MatToTexture(frame_, *texture_);
    }

    void OnGUI() override {
        // The window is declared again on each call. Its body captures nothing, because the click
        // count lives in Counters(). The id 20 must be the same one that is passed to
        // BringWindowToFront.
        GUI::Window(
            20, GUIRect{10, 10, 300, 110},
            [](int) {
                GUI::Label(GUIRect{10, 10, 280, 30}, "Immediate window");
                if (GUI::Button(GUIRect{10, 50, 200, 50}, "Press", GUI::currentSkin().button,
                                "GUI_Button")) {
                    ++Counters().guiClicks;
                }
            },
            "");
        GUI::BringWindowToFront(20);
    }

  private:
    ui::Text* count_ = nullptr;
    ui::Panel* bar_ = nullptr;
    std::unique_ptr<Texture2D> texture_;
    cv::Mat frame_;
    // The screen size of the last Layout call, 0 before the first.
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

void RegisterDemoScene(Engine& engine) {
    engine.RegisterScene("Demo", [](Scene& scene) { scene.AddComponent<DemoComponent>(); });
}

}  // namespace demo
