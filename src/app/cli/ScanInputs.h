#pragma once
// The inputs of one scan, in the order they are scanned: the names given on
// the command line and in the --files-from list, with each folder replaced by
// the pictures and videos in it (the file browser's extensions, in any case;
// hidden files and the scanner's own outputs, *.umbrascan.*, left out), and
// with --recursive those of its subfolders too (hidden folders left out). A
// folder with none stays in the list as itself.
#include <string>
#include <vector>

#include "app/cli/ScanCommand.h"

namespace cli {

// The inputs of `request`. False with `error` set when the list of
// --files-from cannot be read or a folder cannot be listed.
bool ListScanInputs(const ScanRequest& request, std::vector<std::string>& inputs,
                    std::string& error);

// Splits a list of names, one a line or (with `nul`) NUL-separated; empty names are dropped.
std::vector<std::string> SplitNameList(const std::string& text, bool nul);

}  // namespace cli
