/*
 * Turns a press of the share button into a screenshot in the app data folder and a send request
 * that carries it with the app-link text. onButtonShare checks for the share tool, captures the
 * screen and calls Share, which fills in the text and passes it to ShareAndroid. An empty string
 * on the way back means success; any other text makes onButtonShare delete the picture and show
 * the reason.
 */
#include "shell/LnShare.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/native/share.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "settings/UB_Options.h"
#include "shell/UB_Activity.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/locale/CompositeFormat.h"

void LnShare::onButtonShare() {
    // Counted before the tool check, so a press that fails uses up its number: the next picture is
    // then number 2.
    ++iNum;
    UB_Options::init();
    const auto& locale = UB_Options::curLocale;
    // Without the desktop's share tool no picture is taken at all.
    const std::string missing = platform::native::MissingShareTool();
    if (!missing.empty()) {
        platform::LogWarning("share: '" + missing + "' is not installed");
        ShowError(locale ? locale->Error_ShareNoTool : std::string(), {missing});
        return;
    }
    const std::string name = "Umbrascan_screen_" + std::to_string(iNum) + ".png";
    const std::filesystem::path picture = platform::DataDir() / name;
    if (platform::Engine::HasBackend()) {
        std::error_code ec;
        std::filesystem::create_directories(platform::DataDir(), ec);
        std::string error;
        // A failed capture is only logged, and the press goes on to Share with the same name.
        if (!platform::Engine::Get().backend().Screenshot(picture, error))
            platform::LogWarning("share: the screen could not be captured: " + error);
    }
    const std::string message = Share(name);
    if (!message.empty()) {
        platform::LogWarning("share: " + message);
        // Nobody takes the picture: it must not stay behind.
        std::error_code ec;
        // With the error_code form, a picture that was never written is no failure and nothing is
        // thrown.
        std::filesystem::remove(picture, ec);
        ShowError(locale ? locale->Error_ShareFailed : std::string(), {message});
    }
}

void LnShare::ShowError(const std::string& text, const tlx::FormatArgs& args) {
    // Without a scene or a message box the failure shows only in the log.
    auto* box = scene() ? scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>() : nullptr;
    if (box)
        box->Error(tlx::MsgBox::TLX_MsgButtonType::OK, text, args);
}

std::string LnShare::Share(const std::string& cName) {
    using tlx::FileBrowser::TLX_FileBrowseOption;
    UB_Options::init();
    const std::string path = (platform::DataDir() / cName).string();
    const auto& locale = UB_Options::curLocale;
    if (!locale)
        return "no string table";
    // The arguments are matched by position, so their order here must stay in step with the
    // placeholders of Info_ShareRef in every language.
    const std::string text =
        tlx::Format(locale->Info_ShareRef,
                    {locale->App_Name, TLX_FileBrowseOption::UrlHomeApp,
                     TLX_FileBrowseOption::UrlAppGooglPlay, TLX_FileBrowseOption::UrlAppAppStore});
    return ShareAndroid(text, path, locale->Info_ShareSubject);
}

std::string LnShare::ShareAndroid(const std::string& shareText, const std::string& filePath,
                                  const std::string& subject) {
    // Building the address is inside the try as well, so its exceptions also become a failure text
    // for the caller.
    try {
        platform::native::ShareRequest request;
        request.action = platform::native::kActionSend;
        request.streams.push_back(platform::native::MakeShareAddress(
            filePath, UB_Activity::isUseFileProvider(), UB_Activity::FilePrviderClassName));
        request.type = "image/png";
        request.subject = subject;
        request.text = shareText;
        request.chooserTitle = subject;
        return platform::native::ExecuteShare(request);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}
