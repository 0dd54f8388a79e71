/*
 * Reads the frame rate stored in an AVI's headers, or rewrites it in place. The rate is held
 * twice: as microseconds per frame in the main header and as a scale and rate pair in the video
 * stream header. Both entry points go through OpenRateFields, which walks the RIFF chunks to the
 * header list, loads that list into memory and notes the file offsets of the two headers.
 * SetAviFrameRate then overwrites just those twelve bytes, so the file keeps its size and its
 * frames. Failures return false with a message in `error`.
 */
#include "platform/video/avi_rate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Header lists beyond this size are not plausible for a recording.
constexpr uint32_t kMaxHeaderList = 1 << 20;
// Full sizes of the main header and of a stream header up to dwSampleSize.
constexpr uint32_t kMainHeaderSize = 56;
constexpr uint32_t kStreamHeaderSize = 48;
constexpr uint32_t kScaleOffset = 20;  // within strh
constexpr uint32_t kRateOffset = 24;
// Chunks before the header list (JUNK and the like) that are looked past.
constexpr int kMaxChunksBeforeHeader = 16;

// Closes its descriptor once.
class File {
  public:
    File() = default;
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool Open(const std::string& path, int flags) {
        // Call this once per object, since it replaces fd_ without closing an earlier descriptor.
        // O_CLOEXEC keeps the descriptor from passing to programs started with exec.
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC);
        return fd_ >= 0;
    }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// Builds the value byte by byte, so neither the host's byte order nor the alignment of `p`
// matters: 10 27 00 00 in hex gives 10000.
uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(unsigned char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool Is(const unsigned char* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}

// Reads errno, so call it before another library call can change the value.
std::string Reason() {
    return std::strerror(errno);
}

// pread may return fewer bytes than asked, so the loop continues from `done` until `size` bytes
// have arrived. A signal that interrupts the call just repeats it.
bool ReadAt(int fd, uint64_t offset, unsigned char* data, size_t size, std::string& error) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "cannot read: " + Reason();
            return false;
        }
        if (n == 0) {
            error = "the AVI header runs past the end of the file";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAt(int fd, uint64_t offset, const unsigned char* data, size_t size, std::string& error) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, or the loop could repeat without progress.
        if (n <= 0) {
            error = "cannot write: " + Reason();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Where the three rate fields lie in the file, and what they hold.
struct RateFields {
    uint64_t mainHeader = 0;    // offset of the avih data
    uint64_t streamHeader = 0;  // offset of the video strh data
    AviFrameRate rate;
};

// True when a "LIST strl" body opens with a stream header of full size.
bool OpensWithStreamHeader(const unsigned char* list, uint32_t size) {
    // The size test has to come first: it keeps the reads inside the list and stops `size - 8`
    // from wrapping below zero.
    return size >= 8 && Is(list, "strh") && Le32(list + 4) >= kStreamHeaderSize &&
           Le32(list + 4) <= size - 8;
}

// Parses the body of "LIST hdrl" (read into `list`, starting at file offset `at`).
bool ParseHeaderList(const std::vector<unsigned char>& list, uint64_t at, RateFields& fields,
                     std::string& error) {
    const uint32_t size = static_cast<uint32_t>(list.size());
    if (size < 8 || !Is(list.data(), "avih") || Le32(list.data() + 4) < kMainHeaderSize ||
        Le32(list.data() + 4) > size - 8) {
        error = "the AVI has no main header of full size";
        return false;
    }
    // Skips the chunk's four-character code and its length to reach the data, whose first field is
    // the microseconds per frame.
    fields.mainHeader = at + 8;
    fields.rate.microSecPerFrame = Le32(list.data() + 8);
    int videoStreams = 0;
    uint32_t pos = 8 + Le32(list.data() + 4);
    // RIFF chunks start at even offsets, and the pad byte is not counted in the length: a main
    // header of 57 bytes ends at 65, so the next chunk is at 66.
    pos += pos & 1;
    while (pos + 8 <= size) {
        const unsigned char* chunk = list.data() + pos;
        const uint32_t length = Le32(chunk + 4);
        // The loop condition guarantees that `size - pos - 8` cannot wrap. Adding `length` to
        // `pos` instead could overflow 32 bits.
        if (length > size - pos - 8) {
            error = "a chunk of the AVI header runs past its list";
            return false;
        }
        if (Is(chunk, "LIST") && length >= 4 && Is(chunk + 8, "strl") &&
            OpensWithStreamHeader(chunk + 12, length - 4)) {
            // The 20 bytes are the LIST code and length (8), the "strl" type (4) and the code and
            // length of strh (8). The data opens with the stream type, compared next.
            const unsigned char* header = chunk + 20;  // the strh data
            if (Is(header, "vids")) {
                ++videoStreams;
                fields.streamHeader = at + pos + 20;
                fields.rate.scale = Le32(header + kScaleOffset);
                fields.rate.rate = Le32(header + kRateOffset);
            }
        }
        pos += 8 + length;
        pos += pos & 1;
    }
    // With several video streams the fields would describe only the last one, so anything but
    // exactly one is refused.
    if (videoStreams != 1) {
        error = videoStreams == 0 ? "the AVI has no video stream"
                                  : "the AVI has more than one video stream";
        return false;
    }
    return true;
}

bool FindRateFields(int fd, RateFields& fields, std::string& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot read: " + Reason();
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    unsigned char riff[12];
    if (fileSize < sizeof riff || !ReadAt(fd, 0, riff, sizeof riff, error) || !Is(riff, "RIFF") ||
        !Is(riff + 8, "AVI ")) {
        error = "not an AVI file";
        return false;
    }
    // The RIFF length leaves out the first 8 bytes: a 1000-byte file stores 992. Data after that
    // end is tolerated but not searched.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(Le32(riff + 4));
    if (riffEnd > fileSize) {
        error = "the AVI is shorter than its header says";
        return false;
    }
    uint64_t pos = sizeof riff;
    for (int i = 0; i < kMaxChunksBeforeHeader && pos + 12 <= riffEnd; ++i) {
        unsigned char chunk[12];
        if (!ReadAt(fd, pos, chunk, sizeof chunk, error))
            return false;
        const uint32_t length = Le32(chunk + 4);
        // `pos` is 64 bits wide, so this sum cannot wrap even for the largest 32-bit length.
        if (pos + 8 + length > riffEnd) {
            error = "a chunk of the AVI runs past its end";
            return false;
        }
        if (Is(chunk, "LIST") && length >= 4) {
            // The frames start here, and a header list is accepted only before them, so the search
            // ends in the error below.
            if (Is(chunk + 8, "movi"))
                break;
            if (Is(chunk + 8, "hdrl")) {
                if (length - 4 > kMaxHeaderList) {
                    error = "the AVI header list is implausibly large";
                    return false;
                }
                // `length` includes the 4-byte list type already read, so the body is 4 shorter.
                // The limit above bounds this allocation.
                std::vector<unsigned char> list(length - 4);
                return ReadAt(fd, pos + 12, list.data(), list.size(), error) &&
                       ParseHeaderList(list, pos + 12, fields, error);
            }
        }
        // Steps over the pad byte of an odd chunk: a length of 5 advances by 14.
        pos += 8 + static_cast<uint64_t>(length) + (length & 1);
    }
    error = "the AVI has no header list before its frames";
    return false;
}

// Opens the AVI at `path` with `flags` and finds its rate fields.
bool OpenRateFields(const std::string& path, int flags, File& file, RateFields& fields,
                    std::string& error) {
    // The caller owns `file`, so the descriptor stays open for writing at the offsets found.
    if (!file.Open(path, flags)) {
        error = "cannot open '" + path + "': " + Reason();
        return false;
    }
    if (!FindRateFields(file.fd(), fields, error)) {
        error = "'" + path + "': " + error;
        return false;
    }
    return true;
}

}  // namespace

bool ReadAviFrameRate(const std::string& path, AviFrameRate& rate, std::string& error) {
    File file;
    RateFields fields;
    if (!OpenRateFields(path, O_RDONLY, file, fields, error))
        return false;
    rate = fields.rate;
    return true;
}

bool SetAviFrameRate(const std::string& path, double fps, std::string& error) {
    // The upper limit keeps `fps * 1000` at one million or less, well within 32 bits.
    if (!std::isfinite(fps) || fps <= 0 || fps > 1000) {
        error = "the frame rate " + std::to_string(fps) + " is out of range";
        return false;
    }
    File file;
    RateFields fields;
    if (!OpenRateFields(path, O_RDWR, file, fields, error))
        return false;
    const double whole = std::round(fps);
    // The tolerance is half of the 1/1000 step used for fractions. So 30 is stored as 30/1 with
    // 33333 microseconds, and 29.97 as 29970/1000 with 33367.
    const bool isWhole = std::abs(fps - whole) < 0.0005;
    const uint32_t scale = isWhole ? 1 : 1000;
    const auto rate = static_cast<uint32_t>(isWhole ? whole : std::round(fps * 1000));
    unsigned char micro[4], scaleRate[8];
    PutLe32(micro, static_cast<uint32_t>(std::lround(1e6 / fps)));
    PutLe32(scaleRate, scale);
    PutLe32(scaleRate + 4, rate);
    // Nothing is written until the whole header has parsed. The rate directly follows the scale,
    // so one 8-byte write covers both, and fsync brings out errors that the system reports only
    // when the data reaches the disk.
    if (!WriteAt(file.fd(), fields.mainHeader, micro, sizeof micro, error) ||
        !WriteAt(file.fd(), fields.streamHeader + kScaleOffset, scaleRate, sizeof scaleRate,
                 error) ||
        ::fsync(file.fd()) != 0) {
        // WriteAt sets its own message but fsync does not, so an empty `error` marks the fsync
        // case. This relies on the caller passing `error` in empty.
        if (error.empty())
            error = "cannot write: " + Reason();
        error = "'" + path + "': " + error;
        return false;
    }
    return true;
}

}  // namespace platform
