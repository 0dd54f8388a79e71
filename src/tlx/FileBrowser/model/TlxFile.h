#pragma once
// TlxFile reads one text whole, from a file or from an address, and never
// raises: a missing or unreachable source is logged and gives "".
#include <string>

namespace tlx::mFile {

class TlxFile {
  public:
    TlxFile() = delete;

    // A name without "://": the whole file, or "" when it does not exist.
    // An address (file://, http:// or https://): logs "Load file: <name>",
    // fetches it blocking (time limit, size cap) and gives the text; logs the
    // error "Error access to file: <name>" when the transfer or the server
    // fails, "Error read file: <name>" when the response cannot be taken,
    // "Error open file: <name>" when no request could be made, and gives "".
    static std::string Load(const std::string& fileName);
};

}  // namespace tlx::mFile
