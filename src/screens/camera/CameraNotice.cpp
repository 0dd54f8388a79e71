/*
 * Finds out once, in Start, whether a camera is there but closed to this user, and on each Update
 * whether the demo clip plays; the two conditions together give the line's text, and an empty text
 * hides the line. A test's answer has to be set before Start, the one place that uses it.
 */
#include "screens/camera/CameraNotice.h"

#include "platform/camera/camera_devices.h"
#include "platform/camera/camera_source.h"
#include "platform/engine/scene.h"
#include "platform/ui/text.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "tlx/locale/TLX_Locale.h"

namespace {

// The current table's text, or the built-in one when the table has none.
std::string Text(std::string UB_Locale::*field) {
    static const UB_LocaleDft builtIn;
    const std::string none;
    return tlx::TextOrBuiltIn(UB_Options::curLocale ? (*UB_Options::curLocale).*field : none,
                              builtIn.*field);
}

std::optional<bool>& DeviceWithoutAccessForTests() {
    static std::optional<bool> answer;
    return answer;
}

}  // namespace

CameraNotice::CameraNotice(platform::ui::Text& line) : line_(line) {
    line_.SetActive(false);
}

void CameraNotice::SetDeviceWithoutAccessForTests(std::optional<bool> answer) {
    DeviceWithoutAccessForTests() = answer;
}

std::string CameraNotice::NoticeText(bool demoPlays, bool noAccess) {
    std::string text = demoPlays ? Text(&UB_Locale::Info_NoCamera) : std::string();
    // With both conditions true the texts stand on two lines; with noAccess alone there is no
    // leading line break.
    if (noAccess)
        text += (text.empty() ? "" : "\n") + Text(&UB_Locale::Info_CameraNoAccess);
    return text;
}

void CameraNotice::Start() {
    // Asked once: opening the device nodes on every frame would be wasteful.
    if (DeviceWithoutAccessForTests()) {
        noAccess_ = *DeviceWithoutAccessForTests();
    } else {
        // Access is asked about only when no camera file is set and a device is listed, so a
        // machine without a camera does not count as one without access.
        noAccess_ = platform::CameraFile().empty() && !platform::ListCameraDevices().empty() &&
                    !platform::HasCameraAccess();
    }
}

void CameraNotice::Update() {
    const auto* source = scene()->FindComponent<platform::CameraSource>();
    const bool demo =
        source && source->IsInitialized() && source->kind() == platform::CameraSource::Kind::Demo;
    line_.text = NoticeText(demo, noAccess_);
    line_.SetActive(!line_.text.empty());
}
