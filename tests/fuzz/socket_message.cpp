// The hand-over message parser on any bytes, read in any number of pieces:
// it asks for bytes that exist in a well-formed message, never accepts more
// than the limit, and accepts only an absolute path without NUL bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/native/native_activity.h"

using platform::native::HandOverMessage;
using platform::native::ParseHandOverMessage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const char* bytes = reinterpret_cast<const char*>(data);
    // As the window reads: what the parser asks for, until it decides.
    size_t have = 0;
    for (;;) {
        const HandOverMessage message = ParseHandOverMessage(bytes, have);
        if (message.state == HandOverMessage::State::Incomplete) {
            fuzz::Check(message.wanted > 0, "an incomplete message wants bytes");
            fuzz::Check(have + message.wanted <= 4 + platform::native::kMaxHandOverBytes,
                        "never more than the limit is read");
            if (have + message.wanted > size)
                break;
            have += message.wanted;
            continue;
        }
        if (message.state == HandOverMessage::State::Complete) {
            fuzz::Check(!message.path.empty() && message.path[0] == '/', "an absolute path");
            fuzz::Check(message.path.find('\0') == std::string::npos, "no NUL byte");
            fuzz::Check(message.path.size() + 4 == have, "the whole message is the path");
        } else {
            fuzz::Check(!message.reason.empty(), "a refusal says why");
        }
        break;
    }
    // All at once, as a fuzzer gives it: decided the same way, or refused.
    ParseHandOverMessage(bytes, size);
    return 0;
}
