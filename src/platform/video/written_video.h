#pragma once
// The last check of a video written by path (cv::VideoWriter reports no
// failed write): before it gets its final name, the file is read back and
// must hold every frame that was handed to the writer.
#include "platform/services/whole_file.h"

namespace platform {

// A check for WholeFile::Commit: empty when the file at the temporary path
// holds `framesWritten` frames; else the reason, "No space left on device"
// when its file system is full, or how many frames it holds.
WholeFile::Check WrittenVideoCheck(long framesWritten);

}  // namespace platform
