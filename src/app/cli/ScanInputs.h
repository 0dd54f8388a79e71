#pragma once
// The inputs of one scan, in the order they are scanned: the names given on
// the command line and in the --files-from list, with each folder replaced by
// the pictures and videos in it (the file browser's extensions, in any case;
// hidden files and the scanner's own outputs, *.umbrascan.*, left out), and
// with --recursive those of its subfolders too (hidden folders left out). A
// folder with none stays in the list as itself.
//
// With --shard K/N only the K-th of N slices of that list is kept: a name
// belongs to slice ShardOf(name, N), a hash of its bytes as given (after the
// folder expansion), so that every machine of a job array gets the same
// slices without talking to the others, and the N slices together are the
// whole list with no name in two of them.
#include <optional>
#include <string>
#include <vector>

#include "app/cli/ScanCommand.h"

namespace cli {

// One input and the folder it was found in: `root` is that folder as given,
// empty for a name given itself (on the command line or in the list).
struct ListedInput {
    std::string path;
    std::string root;
};

// The inputs of `request`, only those of its shard when it has one. False
// with `error` set when the list of --files-from cannot be read or a folder
// cannot be listed.
bool ListScanInputs(const ScanRequest& request, std::vector<ListedInput>& inputs,
                    std::string& error);
bool ListScanInputs(const ScanRequest& request, std::vector<std::string>& inputs,
                    std::string& error);

// The slice (1 to `count`) that `name` belongs to: 64-bit FNV-1a of its bytes,
// modulo `count`, plus 1; the same on every machine and in every run.
int ShardOf(const std::string& name, int count);

// "K/N" with 1 <= K <= N as a shard; nullopt for any other text.
std::optional<ScanShard> ParseShard(const std::string& text);

// Splits a list of names, one a line or (with `nul`) NUL-separated; empty names are dropped.
std::vector<std::string> SplitNameList(const std::string& text, bool nul);

}  // namespace cli
