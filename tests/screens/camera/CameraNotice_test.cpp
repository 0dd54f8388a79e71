// The camera screen's notice line, driven headless: it names the demo clip
// when no camera is found, gives the "video" group hint when a camera is
// there that may not be opened, and stays hidden before a real camera.
#include "screens/camera/CameraNotice.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/camera/camera_devices.h"
#include "platform/camera/camera_source.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/ui/text.h"
#include "screens/camera/CameraScreenFixture.h"
#include "screens/camera/WebCamLayout.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;

class CameraNoticeTest : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        // No device nodes: without a camera file the demo clip is the camera.
        SetCameraDeviceDir(noDevices_.path());
        UB_Options::init();
    }
    void TearDown() override {
        if (Engine::HasBackend())
            Engine::Destroy();
        SetCameraFile({});
        SetCameraDeviceDir({});
        CameraNotice::SetDeviceWithoutAccessForTests(std::nullopt);
        AppStateTest::TearDown();
    }
    // Opens the camera screen and runs it until its source has started.
    void Open() {
        camera_testing::OpenCameraScreen();
        if (HasFatalFailure())
            return;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const CameraSource* source = nullptr;
        do {
            Engine::Get().RunFrame();
            source = Engine::Get().ActiveScene()->FindComponent<CameraSource>();
        } while (!(source && source->IsInitialized()) && std::chrono::steady_clock::now() < limit);
        ASSERT_TRUE(source && source->IsInitialized()) << "the camera did not start";
        Engine::Get().RunFrame();  // the notice follows the source's state
    }
    const ui::Text* Notice() const {
        return dynamic_cast<const ui::Text*>(
            Engine::Get().ActiveScene()->FindWidget(WebCamLayout::kNotice));
    }

    testing_support::TempDir noDevices_;
};

}  // namespace

TEST_F(CameraNoticeTest, TheLineSaysWhyThePictureIsNotACamerasOne) {
    const UB_LocaleDft texts;
    const std::string demo = "No camera found \u2014 playing the demo clip";
    ASSERT_EQ(texts.Info_NoCamera, demo);
    const struct {
        bool cameraFile;    // a picture as the camera instead of the demo clip
        bool noAccess;      // a device is there that this user may not open
        std::string shown;  // "" hidden
    } cases[] = {
        {false, false, demo},
        {false, true, demo + "\n" + texts.Info_CameraNoAccess},
        {true, false, ""},
        {true, true, texts.Info_CameraNoAccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cameraFile ? "a picture" : "the demo clip") +
                     (c.noAccess ? ", a device without access" : ""));
        SetCameraFile(c.cameraFile ? testing_support::TestData("astronaut.png")
                                   : std::filesystem::path());
        CameraNotice::SetDeviceWithoutAccessForTests(c.noAccess);
        Open();
        const CameraSource* source = Engine::Get().ActiveScene()->FindComponent<CameraSource>();
        EXPECT_EQ(source->kind(),
                  c.cameraFile ? CameraSource::Kind::File : CameraSource::Kind::Demo);
        const ui::Text* notice = Notice();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->active(), !c.shown.empty());
        EXPECT_EQ(notice->text, c.shown);
        Engine::Destroy();
    }
}
