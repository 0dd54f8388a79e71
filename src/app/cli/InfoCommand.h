#pragma once
// `umbrascan info`: prints, for each file, the properties the file browser
// shows (name, folder, size) and its camera data when it has some, or one
// JSON object per file with --json.
#include <string>
#include <vector>

namespace cli {

// The whole command: 0 when every file was described, 1 when a file does not
// exist or is not a file (the others are still printed), 2 for a usage error.
int InfoMain(const std::vector<std::string>& args);

const char* InfoUsage();

}  // namespace cli
