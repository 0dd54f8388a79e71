/*
 * Offers a single button that fills the file browser's shared selection state and then loads the
 * photo viewer. The state is static, which is how it survives the change of scene. It has to be
 * complete before LoadScene is called, and the folder is listed at the click, not at registration.
 */
#include "e2e/scenes/PhotoHandOverScene.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"

namespace demo {

using tlx::FileBrowser::TLX_FileBrowseOption;

// The type carries the filters and the scene that opens such files; the listing is built from the
// full file name, not from its folder.
std::shared_ptr<tlx::FileBrowser::TLX_Files> PhotoListing(
    const std::filesystem::path& fullFileName) {
    auto type = std::make_shared<tlx::FileBrowser::TLX_FilesType>();
    type->name = "photo";
    type->FileFilters = {"*.bmp", "*.jpg", "*.jpeg", "*.png"};
    type->mainActionScene = PhotoViewerLayout::kScene;
    return std::make_shared<tlx::FileBrowser::TLX_Files>(type, fullFileName.string());
}

void RegisterPhotoHandOverScene(platform::Engine& engine, const std::filesystem::path& picture) {
    PhotoViewerLayout::RegisterScene(engine);
    engine.RegisterScene(kPhotoHandOverScene, [picture](platform::Scene& scene) {
        namespace ui = platform::ui;
        auto& canvas = scene.AddCanvas("HandOverCanvas");
        auto& background =
            canvas.Add<ui::Panel>("Pnl_Background", ui::Color{0.2f, 0.22f, 0.25f, 1});
        background.anchorMin = {0, 0};
        background.anchorMax = {1, 1};
        auto& open = canvas.Add<ui::Button>("Btn_OpenViewer", "Open the picture");
        open.anchorMin = {0.2f, 0.45f};
        open.anchorMax = {0.8f, 0.55f};
        // The path is captured by value, because the handler runs long after the registering call
        // has returned. The index is looked up in the listing assigned just before it, and the
        // active scene's name is read while this scene is still the active one.
        open.onClick = [picture] {
            TLX_FileBrowseOption::curFiles = PhotoListing(picture);
            TLX_FileBrowseOption::iSelectFile =
                TLX_FileBrowseOption::curFiles->getIndex(picture.string());
            TLX_FileBrowseOption::playFileName = picture.string();
            UB_Options::returnSceene = platform::SceneManager::ActiveSceneName();
            platform::SceneManager::LoadScene(PhotoViewerLayout::kScene);
        };
    });
}

}  // namespace demo
