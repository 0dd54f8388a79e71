#pragma once
// CameraNotice keeps the camera screen's notice line: it says "No camera
// found — playing the demo clip" while the bundled demo clip plays as the
// camera, and how to get access (the "video" group) while a camera device is
// there that this user may not open. The line is hidden otherwise.
#include <optional>
#include <string>

#include "platform/engine/component.h"

namespace platform::ui {
class Text;
}

class CameraNotice : public platform::Component {
  public:
    explicit CameraNotice(platform::ui::Text& line);

    // Tests: fixes whether a camera device exists that this user may not
    // open (the devices' permissions decide by default); nullopt restores that.
    static void SetDeviceWithoutAccessForTests(std::optional<bool> answer);

    // The notice for the two conditions in the current language; "" for neither.
    static std::string NoticeText(bool demoPlays, bool noAccess);

    void Start() override;
    void Update() override;

  private:
    platform::ui::Text& line_;
    bool noAccess_ = false;
};
