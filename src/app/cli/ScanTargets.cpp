#include "app/cli/ScanTargets.h"

#include "platform/services/whole_file.h"

namespace cli {

std::optional<OutputTarget> ScanTargets::Plan(const std::string& input, MediaKind kind,
                                              std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    return planner_.Plan(input, kind, error);
}

void ScanTargets::PrepareFolder(const std::filesystem::path& folder) {
    // Under the lock: no job makes its own temporary file in a folder while
    // it is being cleared.
    std::lock_guard<std::mutex> lock(mutex_);
    if (cleanedFolders_.insert(folder).second)
        platform::RemoveStaleTemporaries(folder);
}

}  // namespace cli
