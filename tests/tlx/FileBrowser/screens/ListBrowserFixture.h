#pragma once
// The browser fixture with the scroll-list screen as "UB_FileBrowser", and
// helpers to reach its rows, its widgets and its retained message box.
#include <chrono>
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/screens/BrowserFixture.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserListAdapter.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"
#include "tlx/MsgBox/TLX_MsgBoxUI.h"

namespace browser_test {

class ListBrowserTest : public BrowserTest {
  protected:
    const char* BrowserScreen() const override { return "list"; }

    tlx::FileBrowser::TLX_FileBrowserUI_List& UIL() {
        auto* ui = platform::Engine::Get()
                       .ActiveScene()
                       ->FindComponent<tlx::FileBrowser::TLX_FileBrowserUI_List>();
        EXPECT_NE(ui, nullptr) << "the scroll-list browser is not the active screen";
        return *ui;
    }
    tlx::MsgBox::TLX_MsgBoxUI& BoxUI() { return *UIL().ErrHelper; }
    tlx::FileBrowser::TLX_FileBrowserListAdapter& Adapter() { return *UIL().fileListAdapter; }
    platform::ui::RecyclingList& List() { return Adapter().list(); }
    platform::ui::Widget* Widget(const std::string& name) {
        return platform::Engine::Get().ActiveScene()->FindWidget(name);
    }
    bool Visible(const std::string& name) {
        platform::ui::Widget* w = Widget(name);
        return w && w->activeInHierarchy();
    }
    // The row index of `fileName` in the shown listing.
    int Index(const std::string& fileName) { return std::stoi(ListRow(fileName)); }
    std::string ListRow(const std::string& fileName) { return RowOf(*UIL().curFiles, fileName); }
    // "Row_<index of fileName>/part".
    std::string Part(const std::string& fileName, const std::string& part) {
        return "Row_" + ListRow(fileName) + "/" + part;
    }
    platform::ui::Image& Icon(const std::string& fileName) {
        auto* icon = dynamic_cast<platform::ui::Image*>(Widget(Part(fileName, "icon")));
        EXPECT_NE(icon, nullptr) << fileName << " has no row on screen";
        static platform::ui::Image none("none");
        return icon ? *icon : none;
    }
    // Runs frames until `done` (20 s at most, for the decoding threads).
    bool FramesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit)
            platform::Engine::Get().RunFrame();
        return done();
    }
    // Every preview of the shown listing made, and one more frame for the rows.
    void AwaitPreviews() {
        ASSERT_TRUE(FramesUntil([&] { return UIL().curFiles->isEndLoadIcons; }));
        Frames(2);
    }
};

}  // namespace browser_test
