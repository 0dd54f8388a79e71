#include "app/cli/ScanOutput.h"
#include "app/cli/JsonRecords.h"

#include <cmath>

namespace cli {
namespace fs = std::filesystem;

const char* OutputExtension(MediaKind kind) {
    return kind == MediaKind::Picture ? ".png" : ".avi";
}

OutputPlanner::OutputPlanner(std::optional<fs::path> output, size_t inputCount)
    : output_(std::move(output)) {
    std::error_code ec;
    outputIsFolder_ = output_ && (inputCount > 1 || fs::is_directory(*output_, ec));
}

fs::path OutputPlanner::NextFreeName(const fs::path& dir, const std::string& stem,
                                     const std::string& ext, bool allowExisting) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::string name = stem + ".umbrascan" + (n == 1 ? "" : "-" + std::to_string(n)) + ext;
        fs::path candidate = dir / name;
        if (planned_.count(candidate))
            continue;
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
        return OutputTarget{NextFreeName(*output_, stem, ext, true), true};
    }
    std::string given = output_->extension().string();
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
        fs::create_directories(parent, ec);
        if (ec) {
            error = "cannot create folder " + parent.string() + " for " + output_->string() + ": " +
                    ec.message();
            return std::nullopt;
        }
    }
    planned_.insert(*output_);
    return OutputTarget{*output_, true};
}

nlohmann::ordered_json FrameRecord(const std::string& file, long frame, int width, int height,
                                   const std::string& detector,
                                   const std::vector<TrackedRect>& faces,
                                   const std::vector<std::vector<cv::Point2f>>& points) {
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
