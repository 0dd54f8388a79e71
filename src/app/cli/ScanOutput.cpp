/*
 * Chooses the paths of the marked copies and builds the JSON record of a frame. Targets come about
 * in two ways: OutputPlanner names one input at a time and remembers what it gave out, numbering
 * repeats, while PlanOutputFolder works out a whole folder at once and fails when two inputs meet
 * on one name. Both pass on a `replace` flag, which MayWriteTarget holds against what is on the
 * disk.
 */
#include "app/cli/ScanOutput.h"
#include "app/cli/JsonRecords.h"

#include <cmath>
#include <map>

#include <opencv2/imgcodecs.hpp>

namespace cli {
namespace fs = std::filesystem;

const char* OutputExtension(MediaKind kind) {
    return kind == MediaKind::Picture ? ".png" : ".avi";
}

OutputPlanner::OutputPlanner(std::optional<fs::path> output, size_t inputCount, bool noClobber)
    : output_(std::move(output)), noClobber_(noClobber) {
    std::error_code ec;
    // With one input, -o means a folder only if that folder exists already; any other path is
    // taken as the output file's name. A path that cannot be looked up counts as a file name too.
    outputIsFolder_ = output_ && (inputCount > 1 || fs::is_directory(*output_, ec));
}

// Tries x.umbrascan.png, then x.umbrascan-2.png, and so on, until a name is free, and reserves it.
// Names given out in this run are skipped even with `allowExisting`, because their files may not
// be written yet.
fs::path OutputPlanner::NextFreeName(const fs::path& dir, const std::string& stem,
                                     const std::string& ext, bool allowExisting) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::string name = stem + ".umbrascan" + (n == 1 ? "" : "-" + std::to_string(n)) + ext;
        fs::path candidate = dir / name;
        if (planned_.count(candidate))
            continue;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a taken name.
        if (!allowExisting && fs::exists(fs::symlink_status(candidate, ec)))
            continue;
        planned_.insert(candidate);
        return candidate;
    }
}

std::optional<OutputTarget> OutputPlanner::Plan(const std::string& input, MediaKind kind,
                                                std::string& error) {
    const std::string ext = OutputExtension(kind);
    std::string stem;
    fs::path besideInput;
    if (input.rfind("camera:", 0) == 0) {
        // The text after the 7 characters of "camera:" joins the stem, so "camera:0" becomes
        // camera0.umbrascan.avi in the current folder.
        stem = "camera" + input.substr(7);
        besideInput = ".";
    } else {
        fs::path in(input);
        stem = in.stem().string();
        besideInput = in.parent_path().empty() ? fs::path(".") : in.parent_path();
    }

    if (!output_) {
        return OutputTarget{NextFreeName(besideInput, stem, ext, false), false};
    }
    if (outputIsFolder_) {
        std::error_code ec;
        fs::create_directories(*output_, ec);
        if (ec) {
            error = "cannot create output folder " + output_->string() + ": " + ec.message();
            return std::nullopt;
        }
        // Names already on the disk are taken again here, so a second run writes over the first
        // one's files unless `noClobber_` is set. Only two inputs of the same run with the same
        // stem and extension get numbers.
        return OutputTarget{NextFreeName(*output_, stem, ext, true), !noClobber_};
    }
    std::string given = output_->extension().string();
    // Compared in lower case, so -o OUT.PNG is accepted for a picture and keeps its spelling.
    for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (given != ext) {
        error = "output " + output_->string() + ": a " +
                (kind == MediaKind::Picture ? "picture" : "video") + " is written as " +
                (kind == MediaKind::Picture ? "PNG" : "Motion-JPEG AVI") +
                ", so its name must end in " + ext;
        return std::nullopt;
    }
    if (fs::path parent = output_->parent_path(); !parent.empty()) {
        std::error_code ec;
        // A folder that exists already is not an error for create_directories.
        fs::create_directories(parent, ec);
        if (ec) {
            error = "cannot create folder " + parent.string() + " for " + output_->string() + ": " +
                    ec.message();
            return std::nullopt;
        }
    }
    planned_.insert(*output_);
    return OutputTarget{*output_, !noClobber_};
}

fs::path OutputSubfolder(const ListedInput& input, size_t rootCount) {
    if (input.root.empty())
        return {};
    // For pics/a/b.png found in pics this is "a", and a file directly in pics gives an empty path.
    // With several roots it becomes "pics/a", which keeps files of the same name in different
    // folders apart.
    fs::path below = fs::path(input.path).lexically_relative(input.root).parent_path();
    if (rootCount > 1) {
        // The folder's own name, also for "." or "lib/".
        std::error_code ec;
        fs::path root = fs::absolute(input.root, ec).lexically_normal();
        // "lib/" normalizes to a path that ends in a slash and so has no file name; its parent is
        // the same folder without the slash.
        if (!root.has_filename())
            root = root.parent_path();
        below = below.empty() ? root.filename() : root.filename() / below;
    }
    below = below.lexically_normal();
    return below == "." ? fs::path() : below;
}

MediaKind GuessKind(const std::string& input) {
    if (input.rfind("camera:", 0) == 0)
        return MediaKind::Video;
    try {
        return cv::haveImageReader(input) ? MediaKind::Picture : MediaKind::Video;
    } catch (const cv::Exception&) {
        return MediaKind::Video;
    }
}

bool PlanOutputFolder(const fs::path& folder, bool noClobber,
                      const std::vector<ListedInput>& inputs,
                      std::vector<std::optional<OutputTarget>>& targets, std::string& error) {
    // A set, so a folder given twice counts as one root and adds no level of its own.
    std::set<std::string> roots;
    for (const ListedInput& input : inputs) {
        if (!input.root.empty())
            roots.insert(input.root);
    }
    // The pointers lead into `inputs`, which does not change while this runs; they serve to name
    // the first owner in the error.
    std::map<fs::path, const ListedInput*> owners;
    targets.assign(inputs.size(), std::nullopt);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ListedInput& input = inputs[i];
        std::error_code ec;
        const bool camera = input.path.rfind("camera:", 0) == 0;
        // The slot stays nullopt, so `targets` keeps the same indexes as `inputs`.
        if (!camera && !fs::is_regular_file(input.path, ec))
            continue;
        const std::string stem =
            camera ? "camera" + input.path.substr(7) : fs::path(input.path).stem().string();
        const fs::path path = (folder / OutputSubfolder(input, roots.size()) /
                               (stem + ".umbrascan" + OutputExtension(GuessKind(input.path))))
                                  .lexically_normal();
        auto [owner, added] = owners.emplace(path, &input);
        if (!added) {
            error = owner->second->path + " and " + input.path + " would both be written as " +
                    path.string() + "; nothing was scanned";
            return false;
        }
        targets[i] = OutputTarget{path, !noClobber};
    }
    return true;
}

bool MayWriteTarget(const OutputTarget& target, std::string& error) {
    std::error_code ec;
    if (!target.replace && fs::exists(fs::symlink_status(target.path, ec))) {
        error = target.path.string() + " exists and --no-clobber keeps it";
        return false;
    }
    return true;
}

nlohmann::ordered_json FrameRecord(const std::string& file, long frame, int width, int height,
                                   const std::string& detector,
                                   const std::vector<TrackedRect>& faces,
                                   const std::vector<std::vector<cv::Point2f>>& points) {
    // Widened to double before rounding, so that the JSON shows two decimals and not a float's
    // tail: 12.3456 becomes 12.35.
    auto round2 = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    nlohmann::ordered_json record;
    PutFileName(record, file);
    record["frame"] = frame;
    record["width"] = width;
    record["height"] = height;
    record["detector"] = detector;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (size_t i = 0; i < faces.size(); ++i) {
        const TrackedRect& face = faces[i];
        nlohmann::ordered_json entry;
        entry["id"] = face.id;
        entry["state"] = TrackedStateName(face.state);
        entry["x"] = face.x;
        entry["y"] = face.y;
        entry["w"] = face.width;
        entry["h"] = face.height;
        nlohmann::ordered_json pts = nlohmann::ordered_json::array();
        // `points` runs parallel to `faces`; a face beyond its end gets an empty list. Each point
        // is written as a pair [x, y].
        if (i < points.size()) {
            for (const cv::Point2f& p : points[i]) pts.push_back({round2(p.x), round2(p.y)});
        }
        entry["points"] = std::move(pts);
        list.push_back(std::move(entry));
    }
    record["faces"] = std::move(list);
    return record;
}

}  // namespace cli
