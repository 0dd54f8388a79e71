#include "support/TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/FaceLandmarkDetector.h"
#include "detection/UB_FaceDetector.h"
#include "platform/automation.h"
#include "platform/engine.h"
#include "platform/language.h"
#include "platform/engine.h"
#include "platform/models.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/TLX_FileBrowseOption.h"

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;

fs::path TestData(const std::string& name) {
    return fs::path(UMBRASCAN_TEST_DATA) / name;
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("umbrascan-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    platform::SetLogSink([this](platform::LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    platform::SetLogSink(nullptr);
}

int LogCapture::Count(platform::LogLevel level) const {
    int n = 0;
    for (const auto& line : lines_) n += line.level == level;
    return n;
}

bool LogCapture::Contains(const std::string& fragment) const {
    for (const auto& line : lines_) {
        if (line.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

std::string RunScript(const std::string& text, std::unique_ptr<platform::ScriptRunner>& runner,
                      int maxFrames) {
    std::string error;
    auto steps = platform::ParseScript(text, error);
    EXPECT_TRUE(steps) << error;
    if (!steps)
        return error;
    runner = std::make_unique<platform::ScriptRunner>(std::move(*steps));
    runner->Attach();
    platform::Engine& engine = platform::Engine::Get();
    for (int i = 0; i < maxFrames && !runner->finished() && !runner->failed(); ++i)
        engine.RunFrame();
    engine.RunFrame();
    return runner->failure();
}

void AppStateTest::SetUp() {
    platform::SetDataDir(temp_ / "data");
    platform::SetConfigDir(temp_ / "config");
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
    tlx::FileBrowser::TLX_FileBrowseOption::ResetToInitialValues();
    // Texts in English whatever the machine's locale says.
    platform::SetSystemLanguage(platform::kLanguageEnglish);
}

void AppStateTest::TearDown() {
    // A model load the main menu started ends before the test's folders go.
    UB_FaceDetector::WaitForPreload();
    platform::SetModelDir({});
    platform::SetAssetDir({});
    platform::SetSystemLanguage(std::nullopt);
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
}

CommandResult RunUmbrascan(const std::vector<std::string>& args) {
    TempDir capture;
    fs::path outPath = capture / "out", errPath = capture / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> argvStrings{UMBRASCAN_BINARY};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    CommandResult result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        result.err = "cannot start " + argvStrings[0];
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

cv::Mat LoadRgba(const std::string& name) {
    cv::Mat bgr = cv::imread(TestData(name).string(), cv::IMREAD_COLOR);
    cv::Mat rgba;
    if (!bgr.empty())
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

}  // namespace testing_support
