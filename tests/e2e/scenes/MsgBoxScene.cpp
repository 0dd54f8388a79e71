/*
 * Runs two message boxes one after the other and shows their answers as text a test can read. The
 * builder creates the reply texts and both boxes, then hands references to them to a component
 * that drives the sequence. Its Start opens the first question, and its Update polls both Status
 * values each frame; there are no callbacks.
 */
#include "e2e/scenes/MsgBoxScene.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/MsgBox/TLX_MsgBoxUI.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace demo {
namespace {

using namespace platform;
using tlx::MsgBox::TLX_MsgStatus;

// Any other status counts as still waiting, so Update does nothing for that box.
bool Answered(TLX_MsgStatus status) {
    return status == TLX_MsgStatus::ReplyOK || status == TLX_MsgStatus::ReplyCancel;
}

class MsgBoxDemo : public Component {
  public:
    MsgBoxDemo(tlx::MsgBox::TLX_MsgBox& box, tlx::MsgBox::TLX_MsgBoxUI& panelBox, ui::Text& reply,
               ui::Text& reply2)
        : box_(box), panelBox_(panelBox), reply_(reply), reply2_(reply2) {}

    void Start() override {
        auto texts = tlx::TLX_LocaleHelper::getFileBrowseLocale();
        box_.Input("ghost.png", texts->Ask_Rename, {"ghost.png"});
    }

    void Update() override {
        // The status and the input text are copied out before clear(), which drops the answered
        // state; otherwise the same answer would be taken again in the next frame and the second
        // question asked repeatedly.
        if (Answered(box_.Status)) {
            reply_.text = std::to_string(static_cast<int>(box_.Status)) + ":" + box_.inputText;
            box_.clear();
            auto texts = tlx::TLX_LocaleHelper::getFileBrowseLocale();
            panelBox_.Warning(tlx::MsgBox::TLX_MsgButtonType::OKCancel, texts->Ask_Delete,
                              {"ghost.png"});
        }
        // Nothing is opened after this answer, so the sequence ends here.
        if (Answered(panelBox_.Status)) {
            reply2_.text = std::to_string(static_cast<int>(panelBox_.Status));
            panelBox_.clear();
        }
    }

  private:
    // References only: the boxes and texts belong to the scene and must outlive this component.
    tlx::MsgBox::TLX_MsgBox& box_;
    tlx::MsgBox::TLX_MsgBoxUI& panelBox_;
    ui::Text& reply_;
    ui::Text& reply2_;
};

ui::Text& ReplyText(ui::Widget& parent, const char* name, float y0, float y1) {
    auto& text = parent.Add<ui::Text>(name, "-");
    text.anchorMin = {0.05f, y0};
    text.anchorMax = {0.95f, y1};
    text.fontSize = 24;
    return text;
}

}  // namespace

void RegisterMsgBoxScene(Engine& engine) {
    engine.RegisterScene("MsgBoxDemo", [](Scene& scene) {
        auto& canvas = scene.AddCanvas("MsgBoxCanvas");
        auto& background =
            canvas.Add<ui::Panel>("Pnl_Background", ui::Color{0.2f, 0.22f, 0.25f, 1});
        background.anchorMin = {0, 0};
        background.anchorMax = {1, 1};
        auto& reply = ReplyText(canvas, "TXT_Reply", 0.9f, 0.95f);
        auto& reply2 = ReplyText(canvas, "TXT_Reply2", 0.84f, 0.89f);
        auto& box = scene.AddComponent<tlx::MsgBox::TLX_MsgBox>();
        // The panel is built on the same canvas after the background, which fills all of it.
        auto& panelBox = scene.AddComponent<tlx::MsgBox::TLX_MsgBoxUI>(
            tlx::MsgBox::TLX_MsgBoxUI::BuildPanel(canvas));
        scene.AddComponent<MsgBoxDemo>(box, panelBox, reply, reply2);
    });
}

}  // namespace demo
