/*
 * Resolves a model's file name to a readable path by building an ordered list of candidates and
 * taking the first that opens. A folder given through SetModelDir replaces the whole list.
 * HumanPredictorFile only chooses which file name to ask for, from the run's option or the stored
 * preference; the name still has to go through FindModelFile. Both options live in function-local
 * statics without a lock, so they should be set before other threads look models up.
 */
#include "platform/services/models.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Debian files that serve a model name until the project ships its own.
const std::map<std::string, std::vector<std::string>>& DebianModels() {
    // Keyed by the name asked for, which need not be the name on disk: a request for
    // sp_human_face_68_for_mobile.dat can end at the full 68-point predictor when no earlier place
    // has the compact one. Paths of one entry are tried in the order written.
    static const std::map<std::string, std::vector<std::string>> table = {
        {"haarcascade_frontalface_alt.xml",
         {"/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml",
          "/usr/share/opencv/haarcascades/haarcascade_frontalface_alt.xml"}},
        {"sp_human_face_68_for_mobile.dat",
         {"/usr/share/dlib/shape_predictor_68_face_landmarks.dat"}},
        {"shape_predictor_68_face_landmarks.dat",
         {"/usr/share/dlib/shape_predictor_68_face_landmarks.dat"}},
    };
    return table;
}

bool IsReadableFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    // Opening the file shows what the type check can't: that this process has permission to read
    // it.
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// The order of the pushes is the order of preference, so moving one changes which copy of a model
// wins.
void AddUsualPlaces(const std::string& name, std::vector<fs::path>& candidates) {
    candidates.push_back(DataDir() / "models" / name);
    if (const char* env = std::getenv("UMBRASCAN_MODELS"); env && *env) {
        candidates.push_back(fs::path(env) / name);
    }
    if (fs::path exeDir = ExecutableDir(); !exeDir.empty()) {
        // The share folder is a sibling of the binary's folder: for a binary in /usr/bin this
        // gives /usr/share/umbrascan/models.
        candidates.push_back(exeDir.parent_path() / "share" / "umbrascan" / "models" / name);
    }
#if defined(UMBRASCAN_BUILD_MODELS_DIR) && defined(UMBRASCAN_SOURCE_DIR)
    // A developer build: models made at build time (the compact human
    // predictor) live in the build tree, the project's own in the source tree.
    candidates.push_back(fs::path(UMBRASCAN_BUILD_MODELS_DIR) / name);
    candidates.push_back(fs::path(UMBRASCAN_SOURCE_DIR) / "models" / name);
#endif
    if (auto it = DebianModels().find(name); it != DebianModels().end()) {
        for (const auto& path : it->second) candidates.emplace_back(path);
    }
}

std::string& PredictorOption() {
    static std::string name;
    return name;
}

fs::path& ModelDirOverride() {
    static fs::path dir;
    return dir;
}

}  // namespace

void SetModelDir(const fs::path& dir) {
    ModelDirOverride() = dir;
}

fs::path GivenModelDir() {
    return ModelDirOverride();
}

std::string GivenPredictor() {
    return PredictorOption();
}

std::string ModelLookup::NotFoundMessage(const std::string& name) const {
    std::string message = "model file " + name + " not found; looked in: ";
    for (size_t i = 0; i < searched.size(); ++i) {
        if (i)
            message += ", ";
        message += searched[i];
    }
    return message;
}

ModelLookup FindModelFile(const std::string& name) {
    std::vector<fs::path> candidates;
    // A given folder is the only place searched; even the Debian files are left out, so a model
    // missing there is reported as not found although it may be installed elsewhere.
    if (!ModelDirOverride().empty()) {
        candidates.push_back(ModelDirOverride() / name);
    } else {
        AddUsualPlaces(name, candidates);
    }

    ModelLookup lookup;
    for (const auto& candidate : candidates) {
        // Recorded before the test, so a successful lookup has its own path as the last entry of
        // `searched`, and a failed one lists every candidate for NotFoundMessage.
        lookup.searched.push_back(candidate.string());
        if (IsReadableFile(candidate)) {
            lookup.path = candidate.string();
            break;
        }
    }
    return lookup;
}

bool IsPredictorName(const std::string& name) {
    return name == kPredictorFull || name == kPredictorCompact;
}

void SetPredictorOption(const std::string& name) {
    PredictorOption() = name;
}

std::string HumanPredictorFile() {
    std::string chosen = PredictorOption();
    // SetPredictorOption stores its text unchecked, so an empty or unknown name is sorted out
    // here: either one falls through to the stored preference, without a warning for the option.
    if (!IsPredictorName(chosen)) {
        chosen = Prefs::Instance().GetString(kPredictorSettingKey, kPredictorFull);
        if (!IsPredictorName(chosen)) {
            // The outcome is not remembered, so a bad stored value logs this on each call that
            // reaches it.
            LogWarning("unknown predictor setting '" + chosen + "': the full model is used");
            chosen = kPredictorFull;
        }
    }
    return chosen == kPredictorCompact ? "sp_human_face_68_for_mobile.dat"
                                       : "shape_predictor_68_face_landmarks.dat";
}

}  // namespace platform
