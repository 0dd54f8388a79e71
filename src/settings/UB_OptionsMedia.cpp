// The app's media folders and the names of new photos and videos.
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/PathText.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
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

// Moves everything in `from`, a media folder the app kept in its data folder,
// into `to`; a name taken there gets the first free "-N" variant, so nothing
// is overwritten. The emptied folder is removed, so the move happens once;
// what cannot be moved stays where it was, with a warning.
void MoveOldMedia(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        return;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    int moved = 0;
    bool left = static_cast<bool>(ec);
    for (const fs::path& entry : entries) {
        const std::string target = FreeName(to.string(), entry.filename().string());
        fs::rename(entry, target, ec);
        if (ec == std::errc::cross_device_link) {
            // Another file system: copy, then remove the original once the copy is whole.
            fs::copy(entry, target, fs::copy_options::recursive, ec);
            std::error_code cleanup;
            if (ec)
                fs::remove_all(target, cleanup);
            else
                fs::remove_all(entry, ec);
        }
        if (ec) {
            platform::LogWarning("cannot move '" + entry.string() + "' to '" + target +
                                 "': " + ec.message());
            left = true;
        } else {
            ++moved;
        }
    }
    if (!left)
        fs::remove(from, ec);
    if (moved > 0) {
        platform::LogInfo("moved " + std::to_string(moved) + " item(s) from '" + from.string() +
                          "' to '" + to.string() + "', where photos and videos are kept now");
    }
}

void MakeFolder(const std::string& folder) {
    tlx::FileBrowser::TLX_Files::makeDir(tlx::FileBrowser::FolderPart(folder),
                                         tlx::FileBrowser::FileNamePart(folder));
}

}  // namespace

void UB_Options::initDir() {
    if (isInitDir)
        return;
    for (TLX_FileUserType type : {TLX_FileUserType::Video, TLX_FileUserType::Photo}) {
        const std::string folder = TLX_PathCategoris::getUserPath(type);
        MakeFolder(folder);
        if (!platform::DataDirIsSet())
            MoveOldMedia(TLX_PathCategoris::getOldUserPath(type), folder);
    }
    isInitDir = true;
}

std::string UB_Options::getNewFileNameForPhoto() {
    return NewName(FileNameTemplatePhoto, TLX_FileUserType::Photo, true);
}

std::string UB_Options::getNewFileNameForVideo() {
    return NewName(FileNameTemplateVideo, TLX_FileUserType::Video, false);
}
