#pragma once
// Joins video files made one after the other into one, packet by packet (no
// frame is decoded or encoded again): the parts of a video scanned side by
// side become the scanned video. The parts must hold one video stream each,
// of the same codec, size and rate, every packet a keyframe (Motion-JPEG as
// the scanner writes it); the output's container follows its extension.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/whole_file.h"

namespace platform {

// Writes `parts`, in their order, to `output`. False with `error` set when a
// part cannot be read or the output cannot be written (a partial output is
// then left for the caller to remove). `frames` is the packets written.
bool ConcatenateVideos(const std::vector<std::filesystem::path>& parts,
                       const std::filesystem::path& output, long& frames, std::string& error);

// A check for WholeFile::Commit of a joined video: empty when the file holds
// `frames` packets, counted without decoding (the parts were checked frame by
// frame when they were written).
WholeFile::Check JoinedVideoCheck(long frames);

}  // namespace platform
