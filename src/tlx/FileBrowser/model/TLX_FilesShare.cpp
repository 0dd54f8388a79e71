// Sharing the selected entries of a listing, and the MIME type a shared file
// is announced with.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/native/activity_bridge.h"
#include "platform/native/share.h"
#include "platform/services/log.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::FileBrowser {

std::string TLX_File::getMIMEtype(const std::string& filename) {
    const size_t dot = filename.rfind('.');
    if (dot == std::string::npos)
        return "*/*";
    std::string ext = filename.substr(dot);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes outside ASCII.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".png")
        return "image/png";
    if (ext == ".gif")
        return "image/*";
    if (ext == ".avi" || ext == ".mp4" || ext == ".mjpeg" || ext == ".mov")
        return "video/*";
    return "*/*";
}

// Gathers the paths, composes the text, then leaves the hand-over to ShareAndroid. That method
// reports failure as text, which is turned back into an exception here for ShareStart to catch and
// show.
void TLX_Files::ShareSelected() {
    dbgStep = 1;
    std::vector<std::string> paths;
    for (const auto& file : FileList)
        if (file && file->isSelect)
            paths.push_back(file->getFullOsName());
    dbgStep = 2;
    // The fallback can be null as well, so each later use of locale tests it again.
    const auto locale = curLocale ? curLocale : TLX_LocaleHelper::getFileBrowseLocale();
    const std::string sharedString = type ? type->SharedStringForSend : std::string();
    const std::string subject = type ? type->SharedSubjectForSend : std::string();
    const std::string text = Format(
        locale ? locale->Info_ShareRef : std::string(),
        {sharedString, locale ? locale->App_Name : std::string(), TLX_FileBrowseOption::UrlHomeApp,
         TLX_FileBrowseOption::UrlAppGooglPlay, TLX_FileBrowseOption::UrlAppAppStore});
    dbgStep = 3;
    // One type is announced for the whole selection, taken from its first path. The empty test
    // must come first, since front() on an empty vector is undefined.
    const std::string mime = paths.empty() ? "*/*" : TLX_File::getMIMEtype(paths.front());
    dbgStep = 4;
    const std::string message = ShareAndroid(text, paths, mime, subject, subject);
    if (!message.empty())
        throw std::runtime_error(message);
}

// Exceptions stop here and become the returned message; an empty result means success to
// ShareSelected.
std::string TLX_Files::ShareAndroid(const std::string& shareText,
                                    const std::vector<std::string>& filePath,
                                    const std::string& medioType, const std::string& subject,
                                    const std::string& /*ChooserText*/) {
    try {
        platform::native::ShareRequest request;
        request.action = platform::native::kActionSendMultiple;
        request.type = medioType;
        request.subject = subject;
        request.text = shareText;
        // Asked once before the loop, so all streams of one request get the same form of address.
        const bool useProvider = UB_ActivityBridge::isUseFileProvider();
        for (const auto& path : filePath)
            request.streams.push_back(platform::native::MakeShareAddress(
                path, useProvider, UB_ActivityBridge::FilePrviderClassName));
        request.chooserTitle = subject;
        return platform::native::ExecuteShare(request);
    } catch (const std::exception& e) {
        platform::LogWarning(std::string("share: ") + e.what());
        return e.what();
    } catch (...) {
        // The text must not be empty, or the caller would take the failure for success.
        return "unknown failure";
    }
}

}  // namespace tlx::FileBrowser
