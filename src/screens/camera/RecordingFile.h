#pragma once
// RecordingFile is the file of one camera recording while it is written: a
// hidden temporary file in the video folder (platform::WholeFile), which the
// video writer fills by its path. After each frame the file must still be
// able to grow, else the recording has failed. When the recording closes
// whole, its true frame rate is written into it, it is read back (every frame
// handed to the writer must be there) and only then does it get its final
// name, never replacing a file. On any failure the temporary file goes, so
// nothing broken ever shows in the gallery. Its provenance (how it was made
// and every face tracked in it) is committed beside it as "NAME.avi.xmp".
#include <filesystem>
#include <string>

#include "detection/TrackedRect.h"
#include "platform/services/whole_file.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"

class RecordingFile {
  public:
    // Starts the temporary file for the final name `path` (whose folder
    // exists); false with `error` set.
    bool Begin(const std::string& path, std::string& error);
    bool isOpen() const { return file_.isOpen(); }
    // Where the writer writes (ends in the final name's extension).
    const std::filesystem::path& temporaryPath() const { return file_.TemporaryPath(); }
    int frames() const { return frames_; }

    // How the recording is made; its faces are added by NoteFaces().
    void SetProvenance(tlx::FileBrowser::TLX_Provenance provenance);
    // Adds the faces of one frame whose tracker ids are new to the recording.
    void NoteFaces(const std::vector<TrackedRect>& faces);
    const tlx::FileBrowser::TLX_Provenance& provenance() const { return provenance_; }

    // After the writer took one more frame: false with `error` set (the
    // errno text) when the file cannot grow any more.
    bool FrameWritten(std::string& error);

    // After the writer was released: writes `fps` into the file's header when
    // it is above 0, checks the file and gives it its final name, left in
    // `path` (the name with "_2", "_3", ... when another file took it
    // meanwhile), then writes its provenance sidecar (a failure there is only
    // logged). False with `error` set, the temporary file removed.
    bool Commit(double fps, std::string& path, std::string& error);
    // Removes the temporary file.
    void Abandon();

  private:
    platform::WholeFile file_;
    int frames_ = 0;
    tlx::FileBrowser::TLX_Provenance provenance_;
};

namespace recording_testing {
// Makes FrameWritten fail with `errorNumber` from the `frame`-th frame of
// every recording on (counted from 1); 0 ends it.
void FailFromFrame(int frame, int errorNumber);
}  // namespace recording_testing
