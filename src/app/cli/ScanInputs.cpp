/*
 * Turns a scan request into the flat list of names to scan. Names from the command line come
 * first, then those of the list file; a name that is a folder is replaced by its scannable files,
 * and the shard filter runs last, on the expanded names. A shard is chosen by hashing the path's
 * text, so machines share out the work correctly only when they are given the same folders,
 * spelled the same way. A list or folder that cannot be read fails the whole listing.
 */
#include "app/cli/ScanInputs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "tlx/FileBrowser/screens/FileBrowserCommon.h"

namespace cli {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// True for a picture or video name the scanner takes from a folder.
bool IsScannable(const fs::path& file) {
    const std::string name = file.filename().string();
    if (name.empty() || name[0] == '.')
        return false;
    // Our own outputs: x.umbrascan.png, x.umbrascan-2.png.
    const std::string stem = file.stem().string();
    // The mark is 10 characters long, so the character after it decides. The stem "a.umbrascan-2"
    // has the mark at 1 and '-' at 11 and is left out; "a.umbrascanner" has 'n' there and is kept.
    const auto mark = stem.rfind(".umbrascan");
    if (mark != std::string::npos && (mark + 10 == stem.size() || stem[mark + 10] == '-'))
        return false;
    // The filters are compared as whole patterns, so Photo.JPG is looked up as "*.jpg".
    const std::string extension = "*" + Lower(file.extension().string());
    for (bool photo : {true, false}) {
        const auto filters = tlx::FileBrowser::FileBrowserCommon::FileFilters(photo, true);
        if (std::find(filters.begin(), filters.end(), extension) != filters.end())
            return true;
    }
    return false;
}

bool ListFolder(const std::string& folder, bool recursive, std::vector<ListedInput>& inputs,
                std::string& error) {
    std::vector<std::string> found;
    std::error_code ec;
    // Without options the iterator does not enter linked folders, and a subfolder that may not be
    // read is an error instead of being skipped. If the folder itself cannot be opened, `ec` stops
    // the loop before its first pass.
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // Kept apart from `ec`: an entry whose kind cannot be told is passed over and does not end
        // the listing.
        std::error_code kindError;
        if (entry.is_directory(kindError)) {
            // Must be called before the iterator moves on, since the next increment would enter
            // the folder. The rfind() at position 0 tests whether the name starts with a dot.
            if (!recursive || entry.path().filename().string().rfind('.', 0) == 0)
                it.disable_recursion_pending();
            continue;
        }
        if (entry.is_regular_file(kindError) && IsScannable(entry.path()))
            found.push_back(entry.path().string());
    }
    if (ec) {
        error = folder + ": cannot be listed: " + ec.message();
        return false;
    }
    // A folder is read in no fixed order; sorting gives each run the same sequence.
    std::sort(found.begin(), found.end());
    // A folder with nothing to scan stays an input, which the scan reports.
    if (found.empty())
        inputs.push_back({folder, ""});
    for (std::string& file : found) inputs.push_back({std::move(file), folder});
    return true;
}

}  // namespace

// The last name needs no separator after it: "a\n\nb" gives "a" and "b". At the end of the text
// `stop` becomes its size, so `start` passes it and the loop ends.
std::vector<std::string> SplitNameList(const std::string& text, bool nul) {
    std::vector<std::string> names;
    const char separator = nul ? '\0' : '\n';
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find(separator, start);
        if (stop == std::string::npos)
            stop = text.size();
        if (stop > start)
            names.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

int ShardOf(const std::string& name, int count) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        // Through unsigned char, bytes above 127 hash alike whether the platform's char is signed
        // or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return count < 1 ? 1 : static_cast<int>(hash % static_cast<std::uint64_t>(count)) + 1;
}

std::optional<ScanShard> ParseShard(const std::string& text) {
    const size_t slash = text.find('/');
    const auto number = [](const std::string& digits) -> std::optional<int> {
        // At most six digits keeps std::stoi from overflowing and throwing. Signs and spaces are
        // refused too, as is a second slash, which lands in the count's text.
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoi(digits);
    };
    if (slash == std::string::npos)
        return std::nullopt;
    const std::optional<int> index = number(text.substr(0, slash));
    const std::optional<int> count = number(text.substr(slash + 1));
    // With the index at least 1 and at most the count, the count is at least 1 as well: "2/4"
    // passes, "0/4" and "5/4" do not.
    if (!index || !count || *index < 1 || *index > *count)
        return std::nullopt;
    return ScanShard{*index, *count};
}

bool ListScanInputs(const ScanRequest& request, std::vector<std::string>& inputs,
                    std::string& error) {
    // A list of its own, so a failure leaves the caller's `inputs` untouched.
    std::vector<ListedInput> found;
    if (!ListScanInputs(request, found, error))
        return false;
    for (ListedInput& input : found) inputs.push_back(std::move(input.path));
    return true;
}

// Appends to `inputs`, but the shard filter goes over the whole vector, so names the caller had
// put there may be dropped too. After a failure it may hold the names of earlier folders.
bool ListScanInputs(const ScanRequest& request, std::vector<ListedInput>& inputs,
                    std::string& error) {
    std::vector<std::string> given = request.inputs;
    if (request.filesFrom) {
        std::string text;
        if (*request.filesFrom == "-") {
            text.assign(std::istreambuf_iterator<char>(std::cin), {});
        } else {
            std::ifstream list(*request.filesFrom, std::ios::binary);
            if (!list) {
                error = *request.filesFrom +
                        ": the list of files cannot be read: " + std::strerror(errno);
                return false;
            }
            text.assign(std::istreambuf_iterator<char>(list), {});
        }
        const std::vector<std::string> listed = SplitNameList(text, request.nulSeparated);
        given.insert(given.end(), listed.begin(), listed.end());
    }
    for (const std::string& input : given) {
        std::error_code ec;
        // Only a name that is a folder now is expanded; a missing file or "camera:0" goes on as it
        // was given.
        if (fs::is_directory(input, ec)) {
            if (!ListFolder(input, request.recursive, inputs, error))
                return false;
        } else {
            inputs.push_back({input, ""});
        }
    }
    if (request.shard) {
        const ScanShard shard = *request.shard;
        inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                    [&](const ListedInput& input) {
                                        return ShardOf(input.path, shard.count) != shard.index;
                                    }),
                     inputs.end());
    }
    return true;
}

}  // namespace cli
