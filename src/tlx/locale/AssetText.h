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

// The time limits of one web request: to connect, and for the whole request.
struct FetchLimits {
    long connectSeconds = 3;
    long totalSeconds = 10;
};
// The limits FetchAddress uses; tests shorten them.
FetchLimits& CurrentFetchLimits();

// One blocking web request (file://, http:// and https:// only, redirects to
// http and https only, the time limits above and a size cap). Once a server
// has let a request run out of time, later requests to the same scheme, host
// and port fail at once for the rest of the process, so a server that never
// answers holds start-up up once, not once per file.
struct FetchResult {
    enum class Status {
        Ok,              // `bytes` holds the whole response (possibly empty)
        NoRequest,       // no request could be made (no handle, refused or malformed address)
        TransferFailed,  // the network, the file or the server failed (HTTP errors included)
        Unreadable       // the response could not be taken (larger than the cap)
    };
    Status status = Status::NoRequest;
    std::string bytes;
    std::string message;   // readable reason when not Ok
    bool missing = false;  // TransferFailed because the file or page is not there
};
FetchResult FetchAddress(const std::string& address, size_t maxBytes = size_t{16} << 20);
// Forgets the servers that ran out of time (tests).
void ForgetSilentServers();

// Removes a leading UTF-8 byte-order mark (EF BB BF). Throws when the bytes
// begin like one but end before it is complete.
std::string StripByteOrderMark(std::string bytes);

}  // namespace tlx
