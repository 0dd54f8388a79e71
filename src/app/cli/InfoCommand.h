#pragma once
// `umbrascan info`: prints, for each file, the properties the file browser
// shows (name, folder, size) and its camera data when it has some, or one
// JSON object per file with --json.
#include <string>
#include <vector>

namespace cli {

struct InfoRequest {
    std::vector<std::string> files;
    bool json = false;
};

// Describes the files: 0 when every file was described, 1 when a file does not
// exist or is not a file (the others are still printed).
int RunInfo(const InfoRequest& request);

// The command's help text (CommandLine.cpp reads its options).
const char* InfoUsage();

}  // namespace cli
