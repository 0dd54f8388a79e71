#pragma once
// Finds the model files that the detectors read by name. The places, in order:
// the app data folder's models/, $UMBRASCAN_MODELS, the installed
// share/umbrascan/models, the build tree's models/ (made at build time),
// the source tree's models/, and the Debian packages
// that ship a model of the named kind (opencv-data's cascades, libdlib-data's
// 68-point predictor).
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ModelLookup {
    std::string path;                   // readable file, empty when none was found
    std::vector<std::string> searched;  // every path that was tried, in order
    bool found() const { return !path.empty(); }
    // "model file NAME not found; looked in: A, B, ..."
    std::string NotFoundMessage(const std::string& name) const;
};

ModelLookup FindModelFile(const std::string& name);

// Looks for models in `dir` alone (the command line's --models); an empty path
// goes back to the usual places.
void SetModelDir(const std::filesystem::path& dir);

}  // namespace platform
