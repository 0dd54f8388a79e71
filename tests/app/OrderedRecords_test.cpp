// The scanner's records in input order while inputs and segments end in any
// order: every record whole, in place, kept in memory or in a temporary file
// while it waits, and a segment's tracker ids shifted past those before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/OrderedRecords.h"

namespace {

using cli::OrderedRecords;
using Json = nlohmann::ordered_json;

Json Record(const std::string& name, std::vector<int> ids = {}) {
    Json record;
    record["file"] = name;
    record["faces"] = Json::array();
    for (int id : ids) record["faces"].push_back(Json{{"id", id}});
    return record;
}

}  // namespace

TEST(OrderedRecords, RecordsComeOutInInputOrderWhateverOrderTheyAreMadeIn) {
    // The memory limits: everything kept in memory, nothing (all in temporary files).
    for (size_t limit : {size_t{1} << 20, size_t{0}}) {
        SCOPED_TRACE(limit);
        std::vector<std::string> lines;
        OrderedRecords records(3, limit, [&](std::string_view line, std::string&) {
            lines.emplace_back(line);
            return true;
        });
        records.Put(2, 0, Record("c1"));
        records.Put(1, 0, Record("b1"));
        records.End(2, 0);
        EXPECT_TRUE(lines.empty()) << "the first input's turn has not ended";
        records.Put(0, 0, Record("a1"));
        ASSERT_EQ(lines.size(), 1u) << "the input whose turn it is writes at once";
        records.Put(1, 0, Record("b2"));
        records.Put(0, 0, Record("a2"));
        records.End(0, 0);
        EXPECT_EQ(lines.size(), 4u);
        records.End(1, 0);
        std::vector<std::string> files;
        for (const std::string& line : lines) {
            ASSERT_EQ(line.back(), '\n');
            EXPECT_EQ(line.find('\n'), line.size() - 1) << "one record per line";
            files.push_back(Json::parse(line)["file"]);
        }
        EXPECT_EQ(files, (std::vector<std::string>{"a1", "a2", "b1", "b2", "c1"}));
        EXPECT_TRUE(records.ok());
    }
}

TEST(OrderedRecords, LaterSegmentsOfAnInputFollowInOrderWithTheirIdsShifted) {
    std::vector<Json> out;
    OrderedRecords records(2, 1 << 20, [&](std::string_view line, std::string&) {
        out.push_back(Json::parse(line));
        return true;
    });
    records.SetPieces(0, 3);
    // The last segment ends first, the first one last.
    records.Put(0, 2, Record("v", {0, 1}));
    records.End(0, 2, 2);
    records.Put(1, 0, Record("p", {0}));
    records.End(1, 0, 1);
    records.Put(0, 1, Record("v", {0}));
    records.End(0, 1, 3);  // its tracker gave out three ids, one of them reported
    records.Put(0, 0, Record("v", {0, 4}));
    EXPECT_EQ(out.size(), 1u);
    records.End(0, 0, 5);
    ASSERT_EQ(out.size(), 4u);
    const std::vector<std::vector<int>> ids = {{0, 4}, {5}, {8, 9}, {0}};
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<int> got;
        for (const auto& face : out[i]["faces"]) got.push_back(face["id"]);
        EXPECT_EQ(got, ids[i]);
    }
    EXPECT_EQ(out[3]["file"], "p");
}

TEST(OrderedRecords, AFailedWriteIsKeptAndLaterRecordsAreDropped) {
    int writes = 0;
    OrderedRecords records(2, 1 << 20, [&](std::string_view, std::string& error) {
        ++writes;
        error = "cannot write to standard output: Broken pipe";
        return false;
    });
    records.Put(0, 0, Record("a"));
    records.Put(0, 0, Record("b"));
    records.End(0, 0);
    records.Put(1, 0, Record("c"));
    EXPECT_FALSE(records.ok());
    EXPECT_EQ(records.error(), "cannot write to standard output: Broken pipe");
    EXPECT_EQ(writes, 1);
}
