#pragma once
// Share requests to other apps, built as data and handed to the platform's
// share executor. A request is what the phone's share sheet is given: the
// intent action, the MIME type, the subject, the text, the addresses of the
// files and the chooser's title.
//
// The desktop executor sends the request to the user's mail program:
// `xdg-email --subject S --body T --attach F...`, started without a shell.
// Implemented: the spawn, a missing tool and a run that fails at once
// (reported by message text). Missing: the phone's chooser; the phone backend
// turns the same data into an Intent, wrapping it with Intent.createChooser,
// and resolves provider addresses with FileProvider.getUriForFile.
#include <functional>
#include <string>
#include <vector>

namespace platform::native {

inline constexpr const char* kActionSend = "android.intent.action.SEND";
inline constexpr const char* kActionSendMultiple = "android.intent.action.SEND_MULTIPLE";

// The address of one shared file. Through the file provider (API level above
// 23) it names the provider's authority and the path, and the phone backend
// asks the provider for the content address; otherwise `uri` is "file://"
// followed by the path.
struct ShareAddress {
    bool viaFileProvider = false;
    std::string authority;  // the provider's authority when viaFileProvider
    std::string path;       // the file's absolute path
    std::string uri;        // "file://" + path when not viaFileProvider
};

struct ShareRequest {
    std::string action;  // kActionSend or kActionSendMultiple
    std::string type;    // MIME type of the streams
    std::string subject;
    std::string text;
    std::vector<ShareAddress> streams;
    std::string chooserTitle;
};

// The address of `path`: through the provider `authority` when
// `useFileProvider`, else a "file://" address.
ShareAddress MakeShareAddress(const std::string& path, bool useFileProvider,
                              const std::string& authority);

// The desktop command for a request: xdg-email with the subject, the text as
// body and one --attach per file (the local path of each address).
std::vector<std::string> ShareCommand(const ShareRequest& request);

// Hands the request over. "" when the share was started; otherwise the
// failure's message text ("'xdg-email' is not installed", an exit status).
// Never throws.
std::string ExecuteShare(const ShareRequest& request);

// The desktop program a share needs ("xdg-email") when it is not installed;
// "" when a share can be handed over (always with the test executor).
std::string MissingShareTool();

// Test hook: requests go to `executor` instead of the desktop tool; an empty
// function restores the tool.
void SetShareExecutorForTests(std::function<std::string(const ShareRequest&)> executor);

}  // namespace platform::native
