// The app's media folders and the names of new photos and videos.
#include <filesystem>
#include <system_error>

#include "platform/log.h"
#include "platform/paths.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/PathText.h"
#include "tlx/FileBrowser/TLX_Files.h"
#include "tlx/FileBrowser/TLX_PathCategoris.h"
#include "tlx/locale/CompositeFormat.h"

namespace {
namespace fs = std::filesystem;
using tlx::FileBrowser::TLX_FileUserType;
using tlx::FileBrowser::TLX_PathCategoris;

std::chrono::system_clock::time_point NowUtc() {
    return UB_Options::utcClock ? UB_Options::utcClock() : std::chrono::system_clock::now();
}

bool Taken(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// `name` in `folder`, or the first free "-N" variant of it when a file of
// that name exists: an existing photo or video is never the target.
std::string FreeName(const std::string& folder, const std::string& name) {
    const std::string first = tlx::FileBrowser::PathJoin(folder, name);
    if (!Taken(first))
        return first;
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
        const std::string candidate =
            tlx::FileBrowser::PathJoin(folder, stem + "-" + std::to_string(n) + ext);
        if (!Taken(candidate)) {
            platform::LogWarning("'" + first + "' exists already; the new file is named '" +
                                 candidate + "'");
            return candidate;
        }
    }
}

std::string NewName(const std::string& pattern, TLX_FileUserType folderType, bool millis) {
    using namespace std::chrono;
    const system_clock::time_point now = NowUtc();
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{floor<milliseconds>(now - day)};
    tlx::FormatArgs args = {static_cast<int>(date.year()),
                            static_cast<unsigned>(date.month()),
                            static_cast<unsigned>(date.day()),
                            static_cast<long>(time.hours().count()),
                            static_cast<long>(time.minutes().count()),
                            static_cast<long long>(time.seconds().count())};
    if (millis)
        args.emplace_back(static_cast<long long>(time.subseconds().count()));
    return FreeName(TLX_PathCategoris::getUserPath(folderType), tlx::Format(pattern, args));
}

}  // namespace

void UB_Options::initDir() {
    if (isInitDir)
        return;
    const std::string app = platform::DataDir().string();
    tlx::FileBrowser::TLX_Files::makeDir(app, "video");
    tlx::FileBrowser::TLX_Files::makeDir(app, "photo");
    isInitDir = true;
}

std::string UB_Options::getNewFileNameForPhoto() {
    return NewName(FileNameTemplatePhoto, TLX_FileUserType::Photo, true);
}

std::string UB_Options::getNewFileNameForVideo() {
    return NewName(FileNameTemplateVideo, TLX_FileUserType::Video, false);
}
