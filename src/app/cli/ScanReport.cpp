/*
 * Collects what a scan finds and writes it as a folder with one HTML page and its thumbnails.
 * StartReport checks the target up front, Claim gives each scanned input its ReportInput, AddFrame
 * records counts and picks thumbnails, and FinishReport leads to Write. Write builds the report in
 * a hidden folder beside the target and then moves it into place, so a failure while building
 * leaves the target as it was. The report's mutex guards the list of parts and each part's own
 * mutex its entry; Entries takes them in that order.
 */
#include "app/cli/ScanReport.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/services/log.h"
#include "platform/services/whole_file.h"

namespace cli {
namespace fs = std::filesystem;
namespace {

// Thumbnails fit in this box, keeping their shape.
constexpr int kThumbWidth = 320, kThumbHeight = 240;

// A thumbnail of `marked` (RGBA or RGB), as JPEG; false when it cannot be encoded.
bool EncodeThumb(const cv::Mat& marked, ReportThumb& thumb) {
    if (marked.empty())
        return false;
    // The 1.0 keeps small pictures from being enlarged. A 1920 x 1080 frame gets min(0.167, 0.222)
    // and becomes 320 x 180.
    const double scale = std::min({1.0, static_cast<double>(kThumbWidth) / marked.cols,
                                   static_cast<double>(kThumbHeight) / marked.rows});
    cv::Mat small, bgr;
    cv::resize(marked, small,
               cv::Size(std::max(1, static_cast<int>(marked.cols * scale + 0.5)),
                        std::max(1, static_cast<int>(marked.rows * scale + 0.5))),
               0, 0, cv::INTER_AREA);
    // imencode() expects BGR; without the conversion red and blue would be swapped.
    if (small.channels() == 4)
        cv::cvtColor(small, bgr, cv::COLOR_RGBA2BGR);
    else if (small.channels() == 3)
        cv::cvtColor(small, bgr, cv::COLOR_RGB2BGR);
    else
        bgr = small;
    try {
        if (!cv::imencode(".jpg", bgr, thumb.jpeg, {cv::IMWRITE_JPEG_QUALITY, 85}))
            return false;
    } catch (const cv::Exception&) {
        return false;
    }
    thumb.width = bgr.cols;
    thumb.height = bgr.rows;
    return true;
}

// What stands at the report's path, which decides how Place puts the new folder there: a plain
// rename for Missing, a swap for Empty and EarlierReport. Refused comes with an error text and
// ends the report.
enum class TargetState { Missing, Empty, EarlierReport, Refused };

// Whether `dir` holds only what a report holds (index.html made by the
// scanner, and img/ with JPEG files).
bool IsEarlierReport(const fs::path& dir) {
    std::error_code ec;
    bool page = false;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "index.html" && entry.is_regular_file(ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // Only the first 4096 bytes are searched, so the page must carry its generator mark
            // near the top.
            std::string head(4096, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            // A page shorter than the buffer ends the read early; gcount() tells how much of it is
            // real.
            head.resize(static_cast<size_t>(in.gcount()));
            page =
                head.find(std::string("content=\"") + kReportGenerator + "\"") != std::string::npos;
            continue;
        }
        // One foreign entry is enough to refuse, because replacing a report deletes the old folder
        // with its contents. is_directory() follows links, so a link named img has to be ruled out
        // first.
        if (name != "img" || entry.is_symlink(ec) || !entry.is_directory(ec))
            return false;
        for (const auto& image : fs::directory_iterator(entry.path(), ec)) {
            if (image.is_symlink(ec) || !image.is_regular_file(ec) ||
                image.path().extension() != ".jpg")
                return false;
        }
    }
    return page && !ec;
}

TargetState Inspect(const fs::path& dir, std::string& error) {
    std::error_code ec;
    // The status of the path itself, not of what a link there leads to, so that a link is seen as
    // one and refused below.
    const auto status = fs::symlink_status(dir, ec);
    const std::string name = dir.string();
    if (!fs::exists(status)) {
        // A bare name has no parent part and stands in the current folder. The parent must exist,
        // since the build folder is made in it.
        const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
        if (fs::is_directory(parent, ec))
            return TargetState::Missing;
        error = "--report " + name + ": the folder " + parent.string() + " does not exist";
        return TargetState::Refused;
    }
    if (fs::is_symlink(status)) {
        error = "--report " + name + " is a symbolic link; name a folder of its own";
        return TargetState::Refused;
    }
    if (!fs::is_directory(status)) {
        error = "--report " + name + " is a file; the report is a folder";
        return TargetState::Refused;
    }
    if (fs::is_empty(dir, ec) && !ec)
        return TargetState::Empty;
    if (IsEarlierReport(dir))
        return TargetState::EarlierReport;
    error = "--report " + name +
            " is a folder with other files in it; name a new folder, an empty one or an "
            "earlier report";
    return TargetState::Refused;
}

// Flushes a folder's entries to the disk.
bool SyncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL means that this file system cannot sync a folder, which is no reason to give up the
    // report.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// Puts the finished folder `built` in `dir`'s place. An empty folder or an
// earlier report there is swapped out in one step and then removed.
bool Place(const fs::path& built, const fs::path& dir, TargetState state, std::string& error) {
    if (state == TargetState::Missing) {
        // RENAME_NOREPLACE fails if something has appeared at `dir` since it was inspected,
        // instead of replacing it.
        if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, dir.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // These three codes say that the call or its flag is not supported here, and the plain way
        // is tried; other codes are real failures.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            error = std::strerror(errno);
            return false;
        }
        // No renameat2 here: rename() never replaces a folder that is not empty.
        if (::rename(built.c_str(), dir.c_str()) == 0)
            return true;
        error = std::strerror(errno);
        return false;
    }
    // The exchange leaves no moment without a folder at `dir`. Afterwards `built` is the name of
    // the old one.
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, dir.c_str(), RENAME_EXCHANGE) == 0) {
        std::error_code ec;
        fs::remove_all(built, ec);  // now the old folder
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = std::strerror(errno);
        return false;
    }
    // Without the exchange it takes two renames, and `dir` is missing for a moment between them.
    // If the second fails, the old folder is moved back.
    const fs::path old = built.string() + "-old";
    if (::rename(dir.c_str(), old.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (::rename(built.c_str(), dir.c_str()) != 0) {
        error = std::strerror(errno);
        ::rename(old.c_str(), dir.c_str());
        return false;
    }
    std::error_code ec;
    fs::remove_all(old, ec);
    return true;
}

// A new hidden folder beside `dir`; empty on failure, with `error` set.
fs::path MakeBuildFolder(const fs::path& dir, std::string& error) {
    // Beside the target, and not in a temporary folder elsewhere, because rename() cannot cross
    // file systems.
    const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
    // mkdtemp() replaces the six X in place, so it needs this writable string, which then holds
    // the real name.
    std::string name = (parent / ("." + dir.filename().string() + ".report-XXXXXX")).string();
    if (!::mkdtemp(name.data())) {
        error = std::strerror(errno);
        return {};
    }
    return name;
}

}  // namespace

// Takes no lock of its own: Claim calls it with the report's mutex held, before the part is handed
// out.
void ReportInput::Start(MediaKind kind, double fps) {
    claimed_ = true;
    entry_.kind = kind;
    entry_.fps = fps;
}

void ReportInput::AddFrame(long index, const std::vector<TrackedRect>& faces,
                           const cv::Mat& markedRgba) {
    if (index < 0)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto& counts = entry_.counts;
    // Frames may come out of order: if frame 5 is the first, six counts are made, and the five
    // before it stay 0 until their own frames arrive.
    if (counts.size() <= static_cast<size_t>(index))
        counts.resize(static_cast<size_t>(index) + 1, 0);
    counts[static_cast<size_t>(index)] = static_cast<int>(faces.size());

    ReportThumb thumb;
    thumb.frame = index;
    thumb.faces = static_cast<int>(faces.size());
    for (const TrackedRect& face : faces) {
        // insert() reports true only for an id this input has not shown before, so a face is new
        // in a single frame.
        if (seenIds_.insert(face.id).second)
            thumb.newIds.push_back(face.id);
    }
    entry_.newFaces = static_cast<int>(seenIds_.size());
    // A stretch begins after a second or more without faces (FaceStretches.h).
    const bool stretchStarts =
        !faces.empty() &&
        (lastFaceFrame_ < 0 || static_cast<double>(index - lastFaceFrame_ - 1) >= entry_.fps);
    if (!faces.empty())
        lastFaceFrame_ = std::max(lastFaceFrame_, index);
    // A picture is kept when it has a face; a video frame only when it shows a new face or starts
    // a stretch, which keeps the sheet short.
    const bool keep =
        entry_.kind == MediaKind::Picture ? !faces.empty() : !thumb.newIds.empty() || stretchStarts;
    if (!keep)
        return;
    // The frame's count and its ids are recorded by now, so beyond the limit only the thumbnail is
    // missing, and `sheetLeftOut` says how many.
    if (entry_.sheet.size() >= kMaxSheetFrames) {
        ++entry_.sheetLeftOut;
        return;
    }
    if (!EncodeThumb(markedRgba, thumb)) {
        platform::LogWarning(entry_.name + ": frame " + std::to_string(index) +
                             " could not be made a thumbnail");
        return;
    }
    entry_.sheet.push_back(std::move(thumb));
}

void ReportInput::Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    entry_.scanned = true;
}

ScanReport::ScanReport(fs::path dir, const std::vector<std::string>& inputs)
    : dir_(std::move(dir)) {
    for (const std::string& input : inputs) {
        // Held by pointer so that the reference Claim returns stays valid when `parts_` grows.
        parts_.push_back(std::make_unique<ReportInput>());
        parts_.back()->entry_.name = input;
    }
}

bool ScanReport::CheckTarget(std::string& error) const {
    return Inspect(dir_, error) != TargetState::Refused;
}

ReportInput& ScanReport::Claim(const std::string& input, MediaKind kind, double fps) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& part : parts_) {
        // An input listed twice has two parts, and each claim takes the first one still free. A
        // name that was not listed gets a new part at the end.
        if (!part->claimed_ && part->entry_.name == input) {
            part->Start(kind, fps);
            return *part;
        }
    }
    parts_.push_back(std::make_unique<ReportInput>());
    parts_.back()->entry_.name = input;
    parts_.back()->Start(kind, fps);
    return *parts_.back();
}

// Works on copies: the sorting and the file names below do not touch the parts themselves.
std::vector<ReportEntry> ScanReport::Entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ReportEntry> entries;
    int number = 0;
    for (auto& part : parts_) {
        // Counts parts without thumbnails too, so an input's number is its place in the list.
        // Frame 120 of the third input, a video, becomes img/v3-120.jpg.
        ++number;
        std::lock_guard<std::mutex> partLock(part->mutex_);
        entries.push_back(part->entry_);
        ReportEntry& entry = entries.back();
        // Thumbnails are stored in the order their frames were reported, which need not be the
        // order of the frames.
        std::sort(entry.sheet.begin(), entry.sheet.end(),
                  [](const ReportThumb& a, const ReportThumb& b) { return a.frame < b.frame; });
        for (ReportThumb& thumb : entry.sheet) {
            thumb.file =
                entry.kind == MediaKind::Picture
                    ? "img/p" + std::to_string(number) + ".jpg"
                    : "img/v" + std::to_string(number) + "-" + std::to_string(thumb.frame) + ".jpg";
        }
    }
    return entries;
}

std::string ScanReport::Page() {
    return ReportPage(Entries());
}

bool ScanReport::Write() {
    const std::vector<ReportEntry> entries = Entries();
    const std::string page = ReportPage(entries);
    std::string error;
    auto fail = [&](const std::string& why) {
        platform::LogError("cannot write the report " + dir_.string() + ": " + why);
        return false;
    };
    if (Inspect(dir_, error) == TargetState::Refused)
        return fail(error);
    const fs::path built = MakeBuildFolder(dir_, error);
    if (built.empty())
        return fail(error);
    // Removes the half-built folder on each early return below; an empty path turns it off.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ec;
            if (!path.empty())
                fs::remove_all(path, ec);
        }
    } cleanup{built};

    std::error_code ec;
    if (!fs::create_directory(built / "img", ec))
        return fail(ec.message());
    platform::WriteFailure failure;
    for (const ReportEntry& entry : entries) {
        for (const ReportThumb& thumb : entry.sheet) {
            const std::string_view bytes(reinterpret_cast<const char*>(thumb.jpeg.data()),
                                         thumb.jpeg.size());
            if (!platform::WriteWholeFile(built / thumb.file, bytes, platform::Existing::Keep,
                                          failure, 0644))
                return fail(failure.reason);
        }
    }
    if (!platform::WriteWholeFile(built / "index.html", page, platform::Existing::Keep, failure,
                                  0644))
        return fail(failure.reason);
    // mkdtemp() makes a folder that only its owner can open; this lets others read the finished
    // report.
    fs::permissions(built,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    // Flushed before the folder takes its final name, so that a crash after the rename does not
    // leave a report without its entries.
    if (!SyncFolder(built / "img") || !SyncFolder(built))
        return fail(std::strerror(errno));
    // Checked again: the folder may have changed while the inputs were scanned.
    const TargetState state = Inspect(dir_, error);
    if (state == TargetState::Refused)
        return fail(error);
    if (!Place(built, dir_, state, error))
        return fail(error);
    // The folder has been moved into place, so the guard has nothing left to remove.
    cleanup.path.clear();
    // Makes the rename itself durable. The report is already in place, so a failure here does not
    // count.
    SyncFolder(dir_.parent_path().empty() ? fs::path(".") : dir_.parent_path());
    return true;
}

// Null means either that no report was asked for or that its target was refused; a caller tells
// the two apart by `request.report`.
std::unique_ptr<ScanReport> StartReport(const ScanRequest& request,
                                        const std::vector<std::string>& inputs) {
    if (!request.report)
        return nullptr;
    auto report = std::make_unique<ScanReport>(*request.report, inputs);
    std::string error;
    if (!report->CheckTarget(error)) {
        platform::LogError(error);
        return nullptr;
    }
    return report;
}

bool FinishReport(ScanReport& report, bool interrupted, bool quiet) {
    // Returns before anything is written, so an earlier report at the target stays.
    if (interrupted) {
        platform::LogError("interrupted; no report was written");
        return false;
    }
    if (!report.Write())
        return false;
    if (!quiet)
        std::fprintf(stderr, "report -> %s\n", (report.dir() / "index.html").c_str());
    return true;
}

}  // namespace cli
