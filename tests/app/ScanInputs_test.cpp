// The scan's input list: shards that split it, and the subfolders that
// outputs keep below an -o folder.
#include "app/cli/ScanInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/cli/ScanOutput.h"
#include "support/TestSupport.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {
namespace fs = std::filesystem;

// The names of `request`'s inputs.
std::vector<std::string> Listed(const cli::ScanRequest& request) {
    std::vector<std::string> names;
    std::string error;
    // A failed expectation does not stop the test, so the caller still gets whatever names were
    // listed.
    EXPECT_TRUE(cli::ListScanInputs(request, names, error)) << error;
    return names;
}

}  // namespace

TEST(ScanShards, SlicesPartitionTheInputsWhateverTheirOrder) {
    TempDir dir;
    fs::create_directories(dir / "lib" / "sub");
    cli::ScanRequest request;
    request.recursive = true;
    // Even numbers go into "lib" and odd ones into "lib/sub", ten each, so half of the files are
    // found only by a recursive listing.
    for (int i = 0; i < 20; ++i) {
        const fs::path file =
            dir / "lib" / (i % 2 ? "sub" : "") / ("p" + std::to_string(i) + ".png");
        WriteFile(file, "x");
    }
    // The folder's 20 files and the three other inputs make 23. "given.jpg" is never created, so a
    // name given directly has to be listed without a file behind it, and the last name holds a
    // byte that is not valid UTF-8.
    request.inputs = {(dir / "lib").string(), "camera:0", "given.jpg", "caf\xe9.png"};
    const std::vector<std::string> all = Listed(request);
    ASSERT_EQ(all.size(), 23u);
    // With 40 slices for 23 inputs at least 17 are empty, which must not count as a failure.
    for (int count : {1, 2, 3, 7, 40}) {
        SCOPED_TRACE(count);
        // A multiset keeps duplicates, so an input that landed in two slices would show up in the
        // final comparison.
        std::multiset<std::string> joined;
        for (int index = 1; index <= count; ++index) {
            request.shard = cli::ScanShard{index, count};
            const std::vector<std::string> slice = Listed(request);
            joined.insert(slice.begin(), slice.end());
            // Another order of the same inputs gives the same slice.
            cli::ScanRequest reversed = request;
            std::reverse(reversed.inputs.begin(), reversed.inputs.end());
            const std::vector<std::string> again = Listed(reversed);
            // Compared as sets because only membership has to agree; the listing order may follow
            // the order of the inputs.
            EXPECT_EQ(std::set<std::string>(again.begin(), again.end()),
                      std::set<std::string>(slice.begin(), slice.end()));
        }
        // Every input in exactly one slice.
        EXPECT_EQ(joined, std::multiset<std::string>(all.begin(), all.end()));
    }
    request.shard.reset();
}

TEST(ScanShards, TheHashIsFixedSoThatEveryMachineAgrees) {
    // 64-bit FNV-1a of the name's bytes, modulo N, plus 1: the same on every
    // machine, compiler and run.
    const struct {
        const char* name;
        int count, shard;
    } cases[] = {{"a.png", 3, 3},         {"a.png", 7, 5}, {"lib/sub/b.jpg", 3, 1},
                 {"lib/sub/b.jpg", 7, 2}, {"", 3, 3},      {"a.png", 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(cli::ShardOf(c.name, c.count), c.shard) << c.name;
}

TEST(ScanShards, OnlyKOverNWithKFromOneToNIsAShard) {
    const struct {
        const char* text;
        int index, count;  // 0: refused
    } cases[] = {{"1/1", 1, 1},  {"2/8", 2, 8},  {"8/8", 8, 8},  {"0/3", 0, 0}, {"4/3", 0, 0},
                 {"x/y", 0, 0},  {"3", 0, 0},    {"1/0", 0, 0},  {"/3", 0, 0},  {"-1/3", 0, 0},
                 {"1/3/", 0, 0}, {"+1/3", 0, 0}, {"1 /3", 0, 0}, {"", 0, 0}};
    // The refused texts include signs, a space and a trailing slash, so the parser has to match
    // the whole text strictly. Index 0 can mark a refusal because valid shards count from 1.
    for (const auto& c : cases) {
        const std::optional<cli::ScanShard> shard = cli::ParseShard(c.text);
        EXPECT_EQ(shard.has_value(), c.index != 0) << c.text;
        // The expectation above does not end the test, so an empty optional must be kept from
        // being dereferenced.
        if (shard) {
            EXPECT_EQ(shard->index, c.index) << c.text;
            EXPECT_EQ(shard->count, c.count) << c.text;
        }
    }
}

// With one root the subfolder is relative to that folder; with several, the folder's own name
// comes first. "lib/sub/a.png" under "lib" gives "sub" for one root and "lib/sub" for two, so
// files of differently named folders stay apart. A trailing slash on the folder changes nothing.
TEST(OutputSubfolder, AFolderInputsFileKeepsItsPathBelowTheOutputFolder) {
    const struct {
        cli::ListedInput input;
        size_t roots;
        fs::path below;
    } cases[] = {
        {{"lib/a.png", "lib"}, 1, ""},
        {{"lib/sub/deep/a.png", "lib"}, 1, "sub/deep"},
        {{"lib/sub/a.png", "lib/"}, 1, "sub"},
        {{"lib/sub/a.png", "lib"}, 2, "lib/sub"},
        {{"/x/y/lib/a.png", "/x/y/lib/"}, 2, "lib"},
        {{"a.png", ""}, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::OutputSubfolder(c.input, c.roots), c.below) << c.input.path;
}
