#pragma once
// The output names of one run, shared by its parallel jobs: the planner that
// picks them (ScanOutput.h) behind a lock, and each output folder cleared
// once of the temporary files that killed scans left there.
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "app/cli/ScanOutput.h"

namespace cli {

class ScanTargets {
  public:
    explicit ScanTargets(OutputPlanner& planner) : planner_(planner) {}

    // OutputPlanner::Plan, one caller at a time.
    std::optional<OutputTarget> Plan(const std::string& input, MediaKind kind, std::string& error);
    // Removes the stale temporary files of `folder` the first time it is
    // named; returns once that is done, whichever job asked first.
    void PrepareFolder(const std::filesystem::path& folder);

  private:
    OutputPlanner& planner_;
    std::mutex mutex_;
    std::set<std::filesystem::path> cleanedFolders_;
};

}  // namespace cli
