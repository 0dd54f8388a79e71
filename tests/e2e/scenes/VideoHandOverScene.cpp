/*
 * Hands a file to the video screen as soon as the scene starts, without any input. The component's
 * Start either fills the shared browser state and switches scene, or, on a later start, only
 * reports the return. A flag that outlives the component tells the two cases apart.
 */
#include "e2e/scenes/VideoHandOverScene.h"

#include <memory>

#include "platform/engine/engine.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "screens/video/VideoPlayerLayout.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"

namespace demo {
namespace {

using namespace platform;
using tlx::FileBrowser::TLX_FileBrowseOption;

class VideoHandOver : public Component {
  public:
    VideoHandOver(std::string file, ui::Text& returned)
        : file_(std::move(file)), returned_(returned) {}

    void Start() override {
        // Static, because a member would be reset with each new component and the scene would open
        // the video again on return. It holds for the whole process, so only the first start hands
        // a file over.
        static bool handedOver = false;
        if (handedOver) {
            returned_.text = "back";
            return;
        }
        handedOver = true;
        // Runs before returnSceene is assigned, so initialising the options cannot overwrite it.
        UB_Options::init();
        auto type = std::make_shared<tlx::FileBrowser::TLX_FilesType>();
        // This type is left without a name or filters of its own.
        TLX_FileBrowseOption::curFiles = std::make_shared<tlx::FileBrowser::TLX_Files>(type, file_);
        TLX_FileBrowseOption::iSelectFile = TLX_FileBrowseOption::curFiles->getIndex(file_);
        TLX_FileBrowseOption::playFileName = file_;
        UB_Options::returnSceene = kVideoHandOverScene;
        SceneManager::LoadScene(VideoPlayerLayout::kScene);
    }

  private:
    std::string file_;
    ui::Text& returned_;
};

}  // namespace

void RegisterVideoHandOverScene(Engine& engine, const std::string& file) {
    VideoPlayerLayout::RegisterScene(engine);
    // The builder keeps its own copy of the path, since it runs again when the scene is reloaded.
    engine.RegisterScene(kVideoHandOverScene, [file](Scene& scene) {
        auto& canvas = scene.AddCanvas("HandOverCanvas");
        auto& background =
            canvas.Add<ui::Panel>("Pnl_Background", ui::Color{0.2f, 0.22f, 0.25f, 1});
        background.anchorMin = {0, 0};
        background.anchorMax = {1, 1};
        auto& text = canvas.Add<ui::Text>("TXT_Returned", "-");
        text.anchorMin = {0.05f, 0.45f};
        text.anchorMax = {0.95f, 0.55f};
        scene.AddComponent<VideoHandOver>(file, text);
    });
}

}  // namespace demo
