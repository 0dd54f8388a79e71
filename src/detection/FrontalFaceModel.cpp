/*
 * Keeps a decoded dlib detector on disk so that later starts can skip the decoding.
 * FrontalFaceModel picks the path and holds the result; ReadOrMakeFrontalFaceModel tries ReadCopy
 * first and, if that refuses, takes the model from dlib and hands it to WriteCopy. Reader and
 * writer share one layout: the Header line, the Digest line, then the serialised bytes, so a
 * change to one must be matched in the other.
 */
#include "detection/FrontalFaceModel.h"

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <dlib/revision.h>

#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/sha256.h"

namespace {

// The first line of a copy: the format and the dlib version that made it.
std::string Header() {
    return "umbrascan frontal face model 1 dlib " + std::to_string(DLIB_MAJOR_VERSION) + "." +
           std::to_string(DLIB_MINOR_VERSION) + "." + std::to_string(DLIB_PATCH_VERSION);
}

std::string Digest(const std::string& bytes) {
    platform::Sha256 sha;
    sha.Update(bytes);
    return sha.HexDigest();
}

// The model read from `copy`; false with `why` set when there is none or it
// is not sound.
bool ReadCopy(const std::filesystem::path& copy, dlib::frontal_face_detector& model,
              std::string& why) {
    std::ifstream in(copy, std::ios::binary);
    if (!in) {
        // ReadOrMakeFrontalFaceModel compares against this exact word to skip its warning; a file
        // that exists but cannot be opened gets it too.
        why = "none";
        return false;
    }
    std::string header, digest;
    std::getline(in, header);
    std::getline(in, digest);
    // Everything after the second newline, read in binary so that the digest covers the very bytes
    // WriteCopy hashed.
    const std::string payload((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (header != Header()) {
        why = "made for another version";
        return false;
    }
    // Checked before deserialising, so a cut or altered payload is refused without being parsed.
    if (digest != Digest(payload)) {
        why = "damaged";
        return false;
    }
    try {
        std::istringstream stream(payload);
        dlib::deserialize(model, stream);
    } catch (const std::exception& e) {
        why = std::string("unreadable: ") + e.what();
        return false;
    }
    if (model.num_detectors() == 0) {
        why = "empty";
        return false;
    }
    return true;
}

// Writes the copy under a temporary name and renames it when complete.
bool WriteCopy(const std::filesystem::path& copy, const dlib::frontal_face_detector& model,
               std::string& error) {
    std::ostringstream stream;
    dlib::serialize(model, stream);
    const std::string payload = stream.str();
    std::error_code ec;
    // A failure here is not tested: it shows when the file below cannot be opened.
    std::filesystem::create_directories(copy.parent_path(), ec);
    std::filesystem::path temporary = copy;
    temporary += ".part";
    {
        // The block closes the stream before the rename, since Windows can refuse to rename an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Header() << '\n' << Digest(payload) << '\n' << payload;
        // Pushes out buffered bytes so that a full disk shows in the stream state tested next.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, copy, ec);
    if (ec) {
        // The message is built first because the removal reuses `ec`.
        error = "cannot rename " + temporary.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

dlib::frontal_face_detector ReadOrMakeFrontalFaceModel(const std::filesystem::path& copy) {
    dlib::frontal_face_detector model;
    std::string why;
    if (ReadCopy(copy, model, why))
        return model;
    if (why != "none")
        platform::LogWarning("face model copy " + copy.string() + " not used (" + why +
                             "); made again");
    // Also replaces whatever a failed read left in `model`.
    model = dlib::get_frontal_face_detector();
    std::string error;
    if (!WriteCopy(copy, model, error))
        platform::LogWarning("face model copy not written, so the next start loads slower: " +
                             error);
    return model;
}

const dlib::frontal_face_detector& FrontalFaceModel() {
    // The version in the name lets builds with different dlib versions keep separate copies
    // instead of overwriting each other's.
    static const dlib::frontal_face_detector model = ReadOrMakeFrontalFaceModel(
        platform::CacheDir() / "models" /
        ("frontal_face_detector-dlib-" + std::to_string(DLIB_MAJOR_VERSION) + "." +
         std::to_string(DLIB_MINOR_VERSION) + "." + std::to_string(DLIB_PATCH_VERSION) + ".dat"));
    return model;
}
