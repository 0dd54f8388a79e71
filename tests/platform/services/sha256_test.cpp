// The self-contained SHA-256 against the standard's test vectors, fed whole
// and in uneven pieces.
#include "platform/services/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Vector {
    std::string message;
    const char* digest;
};

// Each message is hashed twice, in one Update and in many, and both digests must match, so a fault
// in carrying a part-filled block over between calls shows up.
TEST(Sha256, KnownVectorsWholeAndInPieces) {
    // The 56-byte message leaves no room in its 64-byte block for the padding bit and the 8-byte
    // length, so its padding needs a second block.
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& v : vectors) {
        platform::Sha256 whole;
        whole.Update(v.message);
        EXPECT_EQ(whole.HexDigest(), v.digest) << v.message.size() << " bytes whole";
        platform::Sha256 pieces;
        // Pieces run 1, 14, 27 and so on to 105, then 21, so their sizes fall on both sides of a
        // block; substr cuts the last one short. The empty message gets no Update at all.
        for (size_t at = 0, step = 1; at < v.message.size(); at += step, step = step % 97 + 13)
            pieces.Update(std::string_view(v.message).substr(at, step));
        EXPECT_EQ(pieces.HexDigest(), v.digest) << v.message.size() << " bytes in pieces";
    }
}

}  // namespace
