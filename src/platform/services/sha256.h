#pragma once
// Sha256 is the SHA-256 digest (FIPS 180-4) of a stream of bytes fed in
// pieces. It needs no library; the digest is the same however the bytes are
// split between Update() calls.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Sha256 {
  public:
    Sha256();
    void Update(const void* data, size_t size);
    void Update(std::string_view data) { Update(data.data(), data.size()); }
    // The digest as 64 lower-case hex digits. Ends the stream: call once.
    std::string HexDigest();

  private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes fed so far
};

}  // namespace platform
