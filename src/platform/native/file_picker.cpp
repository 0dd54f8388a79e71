/*
 * Asks the user for one file by running zenity or kdialog as a child process and reading the path
 * from its output. PickFile() builds both command lines, starts the first tool that will run and
 * leaves a frame task with the engine, which polls the child and calls the handler when the dialog
 * closes. That task owns the child, while a weak pointer to it tells later requests that a dialog
 * is open. Apart from the case without an engine, answers come from a frame task, so the handler
 * does not run inside PickFile().
 */
#include "platform/native/file_picker.h"

#include <memory>

#include "platform/engine/engine.h"
#include "platform/native/child_process.h"
#include "platform/services/log.h"

namespace platform::native {
namespace {

// An empty function here means that requests go to the desktop tools.
std::function<std::string(const std::vector<std::string>&)>& TestPicker() {
    static std::function<std::string(const std::vector<std::string>&)> picker;
    return picker;
}

// The open dialog; it expires when its poll task ends (or the engine goes).
std::weak_ptr<ChildProcess>& OpenDialog() {
    static std::weak_ptr<ChildProcess> dialog;
    return dialog;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

// Answers from the engine's next frame.
void AnswerNextFrame(FilePickedHandler answer, std::string path) {
    // Returning false ends the task after one run, so the handler is called once.
    Engine::Get().AddFrameTask([answer = std::move(answer), path = std::move(path)] {
        answer(path);
        return false;
    });
}

// Cuts the line end that the tools print after the path: "/a/b.png\n" gives "/a/b.png".
std::string FirstLine(const std::string& text) {
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

std::vector<std::string> PatternsForMimeTypes(const std::vector<std::string>& mimeTypes) {
    std::vector<std::string> patterns;
    auto add = [&](std::initializer_list<const char*> list) {
        for (const char* p : list) patterns.emplace_back(p);
    };
    for (const auto& type : mimeTypes) {
        if (type == "image/*")
            add({"*.bmp", "*.jpg", "*.jpeg", "*.png", "*.gif"});
        else if (type == "video/*")
            add({"*.mp4", "*.avi", "*.mjpeg", "*.mov"});
        else if (type == "image/png")
            add({"*.png"});
        else if (type == "image/jpeg")
            add({"*.jpg", "*.jpeg"});
        else if (type == "image/bmp")
            add({"*.bmp"});
        else if (type == "video/mp4")
            add({"*.mp4"});
        else if (type == "video/x-msvideo")
            add({"*.avi"});
    }
    if (patterns.empty())
        patterns.emplace_back("*");
    return patterns;
}

std::vector<std::string> ZenityCommand(const std::vector<std::string>& mimeTypes,
                                       const std::string& startFolder) {
    const std::string name = mimeTypes.empty() ? "*" : Joined(mimeTypes, ", ");
    // For "image/png" the filter is "--file-filter=image/png | *.png". It is a single argument and
    // no shell reads it, so its blanks and stars need no quoting.
    std::vector<std::string> argv = {
        kDesktopPickers[0], "--file-selection",
        "--file-filter=" + name + " | " + Joined(PatternsForMimeTypes(mimeTypes), " ")};
    // A trailing "/" makes zenity open the folder instead of choosing it.
    if (!startFolder.empty())
        argv.push_back("--filename=" + startFolder + (startFolder.back() == '/' ? "" : "/"));
    return argv;
}

std::vector<std::string> KdialogCommand(const std::vector<std::string>& mimeTypes,
                                        const std::string& startFolder) {
    const std::string name = mimeTypes.empty() ? "*" : Joined(mimeTypes, ", ");
    // kdialog wants the patterns before the name, the reverse of zenity: "*.png|image/png".
    return {kDesktopPickers[1], "--getopenfilename", startFolder.empty() ? "." : startFolder,
            Joined(PatternsForMimeTypes(mimeTypes), " ") + "|" + name};
}

void PickFile(const std::vector<std::string>& mimeTypes, FilePickedHandler answer,
              PickFileOptions options) {
    if (!answer)
        return;
    // This test must come first, because the other ways to answer need the engine's frame tasks.
    // It is the one path where the handler runs before PickFile() returns.
    if (!Engine::HasBackend()) {
        LogWarning("file picker: no engine to answer from; cancelled");
        answer("");
        return;
    }
    if (TestPicker()) {
        AnswerNextFrame(std::move(answer), TestPicker()(mimeTypes));
        return;
    }
    // The weak pointer is alive as long as the poll task holds the child.
    if (!OpenDialog().expired()) {
        LogWarning("file picker: a dialog is open already; the new request is cancelled");
        AnswerNextFrame(std::move(answer), "");
        return;
    }
    // One object serves both attempts, since a failed Start() leaves it without a child.
    auto child = std::make_shared<ChildProcess>();
    std::string errors;
    for (const auto& argv : {ZenityCommand(mimeTypes, options.startFolder),
                             KdialogCommand(mimeTypes, options.startFolder)}) {
        std::string error;
        if (child->Start(argv, true, error))
            break;
        // The reasons are joined so that the warning names both tools: "'zenity' is not installed;
        // 'kdialog' is not installed".
        errors += (errors.empty() ? "" : "; ") + error;
    }
    if (!child->running()) {
        LogWarning("file picker: no desktop picker could be started (" + errors + ")");
        if (options.onNoPicker) {
            Engine::Get().AddFrameTask([noPicker = std::move(options.onNoPicker)] {
                noPicker();
                return false;
            });
            return;
        }
        AnswerNextFrame(std::move(answer), "");
        return;
    }
    // Only a weak reference is stored. The task's copy keeps the child alive, and when the task
    // goes, the reference expires and a new dialog may open.
    OpenDialog() = child;
    Engine::Get().AddFrameTask([child, answer = std::move(answer)] {
        int exitCode = 0;
        // True keeps the task for the next frame while the dialog is open.
        if (!child->Poll(exitCode))
            return true;
        // Exit status 0 with a path is a choice; anything else is a cancel.
        const std::string path = exitCode == 0 ? FirstLine(child->output()) : std::string();
        // Status 1 is the tools' ordinary cancel, so it is not worth a warning.
        if (exitCode != 0 && exitCode != 1)
            LogWarning("file picker: the dialog ended with status " + std::to_string(exitCode));
        answer(path);
        return false;
    });
}

void SetFilePickerForTests(std::function<std::string(const std::vector<std::string>&)> picker) {
    TestPicker() = std::move(picker);
}

}  // namespace platform::native
