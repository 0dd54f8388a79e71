/*
 * Reads a whole text from disk or through FetchAddress, chosen by whether the name contains "://".
 * A failure gives the same empty text as an empty file, and only the address branch logs it.
 */
#include "tlx/FileBrowser/model/TlxFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/services/log.h"
#include "tlx/locale/AssetText.h"

namespace tlx::mFile {

std::string TlxFile::Load(const std::string& fileName) {
    if (fileName.find("://") == std::string::npos) {
        std::error_code ec;
        // The error_code overload keeps a failed lookup from throwing; a folder is refused here
        // too.
        if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec))
            return {};
        std::ifstream in(fileName, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    platform::LogInfo("Load file: " + fileName);
    FetchResult result = FetchAddress(fileName);
    switch (result.status) {
        case FetchResult::Status::Ok:
            // A member of a local is not moved implicitly on return, so std::move saves copying
            // the bytes.
            return std::move(result.bytes);
        case FetchResult::Status::TransferFailed:
            platform::LogError("Error access to file: " + fileName);
            break;
        case FetchResult::Status::Unreadable:
            platform::LogError("Error read file: " + fileName);
            break;
        case FetchResult::Status::NoRequest:
            platform::LogError("Error open file: " + fileName);
            break;
    }
    return {};
}

}  // namespace tlx::mFile
