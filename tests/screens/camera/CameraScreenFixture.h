#pragma once
// Opens the camera screen "UB_WebCam" in a headless engine of `width` x
// `height` pixels at 160 dpi, with empty stand-ins for the screens its buttons
// lead to, as the camera screen's tests need it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "screens/camera/WebCamLayout.h"

namespace camera_testing {

inline void OpenCameraScreen(int width = 540, int height = 960) {
    platform::WindowConfig config;
    config.width = width;
    config.height = height;
    config.dpi = 160;
    std::string error;
    ASSERT_TRUE(
        platform::Engine::Create(std::make_unique<platform::HeadlessBackend>(), config, error))
        << error;
    WebCamLayout::RegisterScene(platform::Engine::Get());
    for (const char* name : {"UB_MainMenu", "UB_FileBrowser"})
        platform::Engine::Get().RegisterScene(name, [](platform::Scene&) {});
    platform::Engine::Get().LoadScene("UB_WebCam");
}

}  // namespace camera_testing
