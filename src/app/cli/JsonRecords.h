#pragma once
// The JSON Lines records of scan and info: how a file name is put in one, and
// how one goes out. Each record is written whole with a single write() to the
// standard output, never through a buffer that splits it, so that the records
// of several processes sharing one output (`xargs -P8 ... > all.jsonl`) do not
// interleave inside a line.
//
// File names in JSON records. JSON text is UTF-8, a file name on Linux any
// bytes but "/" and NUL: a name that is not valid UTF-8 is written as "file"
// with each invalid byte shown as U+FFFD, and in full, byte for byte, as
// "file_bytes" in base64 (RFC 4648), so that the record stays readable and
// the exact name can still be recovered.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cli {

// Sets record["file"] (and record["file_bytes"] when `name` is not UTF-8).
void PutFileName(nlohmann::ordered_json& record, const std::string& name);
// The same for any name: record[key], and record[key + "_bytes"] when needed.
void PutName(nlohmann::ordered_json& record, const std::string& key, const std::string& name);

// `text` with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(const std::string& text);

std::string Base64(const std::string& bytes);

// Writes `record` and a newline to the standard output in one write() (as
// many as a short write needs). False with `error` set when it cannot be written.
bool WriteRecord(const nlohmann::ordered_json& record, std::string& error);
// Writes one line (a record and its newline) as WriteRecord does.
bool WriteLine(std::string_view line, std::string& error);

}  // namespace cli
