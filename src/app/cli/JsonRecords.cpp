/*
 * Builds JSON lines and sends them to standard output, keeping names that are not valid UTF-8
 * recoverable. PutName stores a name cleaned by ValidUtf8 and adds a Base64 copy if cleaning
 * changed it. WriteRecord serializes a record for WriteLine, which writes to the descriptor and so
 * bypasses anything still waiting in stdio's buffer.
 */
#include "app/cli/JsonRecords.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// The length of the valid UTF-8 sequence at `text[at]`, 0 when none starts there.
size_t SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong forms. They end in the
    // last branch, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length is tested first, so the second byte is read only inside the text. A sequence cut
    // off by the end counts as invalid.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            // Only one byte is skipped, so E2 82 followed by A gives two U+FFFD and then A.
            ++at;
        } else {
            valid.append(text, at, length);
            at += length;
        }
    }
    return valid;
}

std::string Base64(const std::string& bytes) {
    static const char* const digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t at = 0; at < bytes.size(); at += 3) {
        // Three bytes fill 24 bits, read out as four 6-bit digits; missing bytes count as zero and
        // show as "=". The two bytes of "Ma" give 0x4D6100, digits 19, 22 and 4, hence "TWE=".
        unsigned value = static_cast<unsigned char>(bytes[at]) << 16;
        if (at + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (at + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[at + 2]);
        text += digits[(value >> 18) & 63];
        text += digits[(value >> 12) & 63];
        text += at + 1 < bytes.size() ? digits[(value >> 6) & 63] : '=';
        text += at + 2 < bytes.size() ? digits[value & 63] : '=';
    }
    return text;
}

bool WriteRecord(const nlohmann::ordered_json& record, std::string& error) {
    // The replace handler matters for strings that did not go through ValidUtf8: dump would
    // otherwise throw on invalid UTF-8.
    return WriteLine(
        record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
        error);
}

bool WriteLine(std::string_view line, std::string& error) {
    for (size_t written = 0; written < line.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // An interrupted call is retried above. A result of 0 counts as a failure, so the loop
        // cannot spin without progress.
        if (n <= 0) {
            error = std::string("cannot write to standard output: ") + std::strerror(errno);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

void PutFileName(nlohmann::ordered_json& record, const std::string& name) {
    PutName(record, "file", name);
}

void PutName(nlohmann::ordered_json& record, const std::string& key, const std::string& name) {
    const std::string valid = ValidUtf8(name);
    record[key] = valid;
    if (valid != name)
        record[key + "_bytes"] = Base64(name);
}

}  // namespace cli
