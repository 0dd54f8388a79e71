#pragma once
// Reads one text file of the packaged asset folder whole. The folder is a
// plain folder on the desktop; a folder given as an address (it holds "://",
// as inside a phone's application package) is read through a blocking web
// request instead (file://, http:// and https:// only).
#include <stdexcept>
#include <string>

namespace tlx {

// A file or address of the asset folder that is not there.
class AssetMissing : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text of `location` (a path or an address), UTF-8 with a leading
// byte-order mark removed. Throws std::runtime_error with a readable message
// (AssetMissing when the file is not there) when the file is missing, unreadable or empty, or the
// request fails.
std::string ReadAssetText(const std::string& location);

// Removes a leading UTF-8 byte-order mark (EF BB BF). Throws when the bytes
// begin like one but end before it is complete.
std::string StripByteOrderMark(std::string bytes);

}  // namespace tlx
