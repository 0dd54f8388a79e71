/*
 * Reads one asset whole as text, from disk or through curl. ReadAssetText takes the web route when
 * the location holds "://" and the disk route otherwise, then passes the bytes of either to
 * StripByteOrderMark. On the web route curl hands the body piece by piece to a capped collector,
 * and FetchAddress sorts the outcome into a FetchResult that Fetch turns into exceptions. The set
 * of timed-out servers is shared by the whole process behind a mutex, and the time limits are
 * process-wide too.
 */
#include "tlx/locale/AssetText.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace tlx {
namespace {

// Locale files are a few kilobytes; anything far larger is not one.
constexpr size_t kMaxBytes = 16u << 20;

struct Collector {
    std::string bytes;
    size_t maxBytes = 0;
    bool overflow = false;
};

// Curl stops the transfer with a write error when fewer bytes are accepted than it offered. The
// flag records that the cap was the cause, since the error code alone does not say so. A body of
// exactly maxBytes still passes.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* collector = static_cast<Collector*>(user);
    size_t n = size * count;
    if (collector->bytes.size() + n > collector->maxBytes) {
        collector->overflow = true;
        return 0;  // ends the transfer with an error
    }
    collector->bytes.append(data, n);
    return n;
}

// The servers (scheme://host:port) that let a request run out of time.
struct SilentServers {
    std::mutex mutex;
    std::set<std::string> origins;
};
SilentServers& Silent() {
    static SilentServers servers;
    return servers;
}

// "scheme://host[:port]" of an address: all before the first '/' after "://".
std::string OriginOf(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return address;
    return address.substr(0, address.find('/', scheme + 3));
}

std::string Fetch(const std::string& address) {
    FetchResult result = FetchAddress(address, kMaxBytes);
    if (result.status != FetchResult::Status::Ok) {
        // The separate exception type matters to TLX_Locale, which logs an absent file as
        // information and other failures as a warning.
        if (result.missing)
            throw AssetMissing("cannot read '" + address + "': " + result.message);
        throw std::runtime_error("cannot read '" + address + "': " + result.message);
    }
    if (result.bytes.empty())
        throw std::runtime_error("'" + address + "' answered with no bytes");
    return std::move(result.bytes);
}

std::string ReadFile(const std::string& path) {
    std::error_code error;
    // With an error code passed in, exists returns false instead of throwing, so a path that
    // cannot be queried is also reported as missing.
    if (!std::filesystem::exists(path, error))
        throw AssetMissing("no file '" + path + "'");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("cannot read '" + path + "'");
    return text.str();
}

}  // namespace

FetchLimits& CurrentFetchLimits() {
    static FetchLimits limits;
    return limits;
}

void ForgetSilentServers() {
    std::lock_guard<std::mutex> lock(Silent().mutex);
    Silent().origins.clear();
}

FetchResult FetchAddress(const std::string& address, size_t maxBytes) {
    static std::once_flag once;
    // Curl's global setup has to come before the first handle; the flag makes concurrent first
    // calls wait for a single run.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    FetchResult result;
    const std::string origin = OriginOf(address);
    {
        // The lock covers the lookup only, not the transfer, so a slow request does not hold up
        // requests to other servers.
        std::lock_guard<std::mutex> lock(Silent().mutex);
        if (Silent().origins.count(origin) != 0) {
            result.status = FetchResult::Status::TransferFailed;
            result.message = origin + " did not answer in time before; not asked again";
            return result;
        }
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.message = "cannot start a web request";
        return result;
    }
    Collector collector;
    collector.maxBytes = maxBytes;
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "file,http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Turns HTTP statuses of 400 and above into a curl error; otherwise the server's error page
    // would arrive as the asset's text.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const FetchLimits limits = CurrentFetchLimits();
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalSeconds);
    // Keeps curl from using signals for its timeouts, which matters when several threads run
    // requests.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collector);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) {
        result.status = FetchResult::Status::Ok;
        result.bytes = std::move(collector.bytes);
        return result;
    }
    result.message = message[0] ? message : curl_easy_strerror(code);
    // Tested before the code, because curl reports the callback's refusal as a plain write error,
    // which would end up as TransferFailed below.
    if (collector.overflow) {
        result.status = FetchResult::Status::Unreadable;
        result.message = "the response is larger than " + std::to_string(maxBytes) + " bytes";
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT ||
               code == CURLE_FAILED_INIT) {
        result.status = FetchResult::Status::NoRequest;
    } else {
        result.status = FetchResult::Status::TransferFailed;
        if (code == CURLE_OPERATION_TIMEDOUT) {
            std::lock_guard<std::mutex> lock(Silent().mutex);
            Silent().origins.insert(origin);
        }
        result.missing = code == CURLE_FILE_COULDNT_READ_FILE || code == CURLE_HTTP_RETURNED_ERROR;
    }
    return result;
}

std::string StripByteOrderMark(std::string bytes) {
    static const std::string kMark = "\xEF\xBB\xBF";
    if (bytes.compare(0, kMark.size(), kMark) == 0)
        return bytes.substr(kMark.size());
    // One or two bytes that match the start of the mark, such as EF BB, mean a cut-off text. Empty
    // input is let through here, since a comparison of zero bytes would match.
    if (bytes.size() < kMark.size() && !bytes.empty() && kMark.compare(0, bytes.size(), bytes) == 0)
        throw std::runtime_error("the text ends inside its byte-order mark");
    return bytes;
}

std::string ReadAssetText(const std::string& location) {
    bool address = location.find("://") != std::string::npos;
    std::string bytes = address ? Fetch(location) : ReadFile(location);
    std::string text = StripByteOrderMark(std::move(bytes));
    // Catches an empty file, and also a file or response holding nothing but the mark, which
    // Fetch's own check lets pass.
    if (text.empty())
        throw std::runtime_error("'" + location + "' is empty");
    return text;
}

}  // namespace tlx
