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

// The human faces' 68-point model: libdlib-data's full model (the default,
// the most accurate points) or the compact one made from it at build time
// (smaller and faster to fit, for small devices). `--predictor NAME` wins for
// the run it is given to; otherwise the settings store's string "predictor".
inline constexpr const char* kPredictorSettingKey = "predictor";
inline constexpr const char* kPredictorFull = "full";
inline constexpr const char* kPredictorCompact = "compact";
bool IsPredictorName(const std::string& name);
// An empty name goes back to the stored choice.
void SetPredictorOption(const std::string& name);
// The model file name of the chosen human predictor.
std::string HumanPredictorFile();

// Looks for models in `dir` alone (the command line's --models); an empty path
// goes back to the usual places.
void SetModelDir(const std::filesystem::path& dir);

// What this run was given on its command line, for a child process that
// must choose as the app does: the --models folder and the --predictor name,
// empty when not given.
std::filesystem::path GivenModelDir();
std::string GivenPredictor();

}  // namespace platform
