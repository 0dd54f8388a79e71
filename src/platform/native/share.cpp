/*
 * Turns a share request into a mail program's command line, runs it and reports the outcome as
 * text, where an empty string means success. ExecuteShare hands the request to the test executor
 * if one is set, else to RunTool, which watches the child only briefly. MissingShareTool takes the
 * tool's name from the same ShareCommand that RunTool uses, so the check and the run agree.
 */
#include "platform/native/share.h"

#include <exception>

#include "platform/native/child_process.h"

namespace platform::native {
namespace {

std::function<std::string(const ShareRequest&)>& TestExecutor() {
    static std::function<std::string(const ShareRequest&)> executor;
    return executor;
}

// How long a run may take to fail before it counts as started: the mail
// program stays open afterwards and is left to run on its own.
constexpr double kEarlyFailureSeconds = 1.0;

std::string LocalPath(const ShareAddress& address) {
    if (!address.path.empty())
        return address.path;
    const std::string prefix = "file://";
    return address.uri.rfind(prefix, 0) == 0 ? address.uri.substr(prefix.size()) : address.uri;
}

std::string RunTool(const ShareRequest& request) {
    const std::vector<std::string> argv = ShareCommand(request);
    ChildProcess child;
    std::string error;
    if (!child.Start(argv, false, error))
        return error;
    int exitCode = 0;
    if (child.WaitFor(kEarlyFailureSeconds, exitCode)) {
        if (exitCode != 0)
            return "'" + argv[0] + "' failed with exit status " + std::to_string(exitCode);
        return "";
    }
    // Still running after the wait counts as success, so a failure later than that is not
    // reported.
    child.Detach();
    return "";
}

}  // namespace

ShareAddress MakeShareAddress(const std::string& path, bool useFileProvider,
                              const std::string& authority) {
    ShareAddress address;
    address.path = path;
    // With a provider the uri stays empty; LocalPath still finds the file because path is set in
    // both cases.
    if (useFileProvider) {
        address.viaFileProvider = true;
        address.authority = authority;
    } else {
        address.uri = "file://" + path;
    }
    return address;
}

std::vector<std::string> ShareCommand(const ShareRequest& request) {
    std::vector<std::string> argv = {"xdg-email", "--subject", request.subject, "--body",
                                     request.text};
    for (const auto& stream : request.streams) {
        argv.push_back("--attach");
        argv.push_back(LocalPath(stream));
    }
    return argv;
}

std::string MissingShareTool() {
    if (TestExecutor())
        return "";
    // An empty request has no streams but still yields the fixed arguments, so front() is valid.
    const std::string tool = ShareCommand({}).front();
    return IsInstalled(tool) ? "" : tool;
}

std::string ExecuteShare(const ShareRequest& request) {
    // Exceptions from the executor or the run become error text, so callers have only the returned
    // string to look at.
    try {
        if (TestExecutor())
            return TestExecutor()(request);
        return RunTool(request);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

void SetShareExecutorForTests(std::function<std::string(const ShareRequest&)> executor) {
    TestExecutor() = std::move(executor);
}

}  // namespace platform::native
