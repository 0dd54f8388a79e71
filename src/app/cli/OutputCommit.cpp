/*
 * Turns a finished scan into its output: a picture is encoded and written into an open WholeFile,
 * the file is moved to its final name, and a video's provenance goes beside it. The commit may
 * change the target's name, so anything that needs the final path must read `target` afterwards.
 * Missing provenance costs a warning, while a failed write or commit fails the output.
 */
#include "app/cli/OutputCommit.h"

#include <cerrno>

#include <opencv2/imgcodecs.hpp>

#include "app/cli/ScanTargets.h"
#include "detection/CaptureProvenance.h"
#include "platform/services/log.h"

namespace cli {

bool WritePicture(platform::WholeFile& out, const DetectorSettings& settings,
                  const std::string& input, const cv::Mat& bgr,
                  const std::vector<TrackedRect>& faces, std::string& error) {
    std::vector<uchar> png;
    bool encoded = false;
    try {
        encoded = cv::imencode(OutputExtension(MediaKind::Picture), bgr, png);
    } catch (const cv::Exception& e) {
        platform::LogError(e.what());
    }
    if (encoded) {
        auto provenance = CaptureProvenance(settings, input, true, faces);
        // The hash is taken from the pixels, not from the PNG bytes, so adding the provenance to
        // the file does not change it.
        provenance.pixelHash = tlx::FileBrowser::PixelHash(bgr);
        std::string why;
        if (!tlx::FileBrowser::AddProvenanceToPng(png, provenance, why))
            platform::LogWarning(out.Target().string() + ": " + why);
    }
    if (!encoded || !out.Write(png.data(), png.size())) {
        // An error already set by the caller is the earlier cause, so it is kept.
        if (error.empty())
            error = "cannot write " + out.Target().string() + ": " +
                    (encoded ? out.error() : "the picture cannot be encoded");
        return false;
    }
    return true;
}

bool CommitScanOutput(platform::WholeFile& out, OutputTarget& target, const std::string& input,
                      MediaKind kind, const platform::WholeFile::Check& check, ScanTargets& targets,
                      bool replan, std::string& error) {
    bool committed = out.Commit(check, false);
    // Only a taken name (EEXIST) is worth another try; the limit of 100 ends the loop if each new
    // name is taken too. When no further name can be planned, `target` and out.error() still
    // belong to the last attempt, and the message below reports those.
    for (int tries = 0; !committed && replan && out.errorNumber() == EEXIST && tries < 100;
         ++tries) {
        std::string planError;
        std::optional<OutputTarget> next = targets.Plan(input, kind, planError);
        if (!next)
            break;
        target = *next;
        out.Retarget(target.path);
        committed = out.Commit();
    }
    if (!committed) {
        error = "cannot write " + target.path.string() + ": " + out.error();
        out.Abandon();
    }
    return committed;
}

void WriteVideoProvenance(const std::string& video,
                          const tlx::FileBrowser::TLX_Provenance& provenance) {
    std::string error;
    if (!tlx::FileBrowser::WriteProvenanceSidecar(video, provenance, error))
        platform::LogWarning(tlx::FileBrowser::ProvenanceSidecar(video) + ": " + error);
}

}  // namespace cli
