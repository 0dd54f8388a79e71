/*
 * Writes JPEG pictures into an AVI in one forward pass, then goes back once to the start. Open
 * puts down a provisional header of fixed length, WriteFrame appends chunks and remembers their
 * places, and Finish appends the index and overwrites the header with the final numbers. written_
 * is the append position that the offsets and sizes are derived from. A failed write closes the
 * file, after which further frames and Finish are refused and the first reason is kept.
 */
#include "platform/video/mjpeg_avi.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// The headers up to and with the "movi" list's type: RIFF (12), hdrl (8 +
// 192), and "LIST size movi" (12).
constexpr uint32_t kHdrlSize = 4 + (8 + 56) + (12 + (8 + 56) + (8 + 40));
// 12 + 8 + 192 + 8 = 220, so the first frame chunk starts at 224. Header must emit exactly
// kHeaderSize bytes; a field added there has to be counted in kHdrlSize too.
constexpr uint32_t kMoviType = 12 + 8 + kHdrlSize + 8;  // where "movi" stands
constexpr uint32_t kHeaderSize = kMoviType + 4;
constexpr uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME
constexpr uint32_t kHasIndex = 0x10;  // AVIF_HASINDEX
constexpr uint32_t kMaxRiffSize = 0xFFFFFFF0u;

// Collects fields in RIFF's little-endian order whatever the machine's own: U32(0x10) appends 10
// 00 00 00. Tag copies exactly four characters, without the terminating zero.
struct Bytes {
    std::vector<unsigned char> data;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void U16(uint16_t v) {
        data.push_back(static_cast<unsigned char>(v));
        data.push_back(static_cast<unsigned char>(v >> 8));
    }
    void Tag(const char* fourcc) { data.insert(data.end(), fourcc, fourcc + 4); }
};

// The rate as rate/scale: whole rates over 1, others in thousandths.
void RateFraction(double fps, uint32_t& rate, uint32_t& scale) {
    // Written as a negation so that NaN is caught as well. 25 gives 25/1, 29.97 gives 29970/1000.
    if (!(fps > 0) || fps > 1000)
        fps = 30;
    if (std::fabs(fps - std::round(fps)) < 1e-6) {
        rate = static_cast<uint32_t>(std::lround(fps));
        scale = 1;
    } else {
        rate = static_cast<uint32_t>(std::lround(fps * 1000));
        scale = 1000;
    }
}

// The length of the result does not depend on the arguments, which lets Finish write it over the
// one from Open. moviSize counts from the "movi" type on, riffSize from after the first 8 bytes.
std::vector<unsigned char> Header(int width, int height, uint32_t frames, double fps,
                                  uint32_t largest, uint32_t moviSize, uint32_t riffSize) {
    uint32_t rate = 0, scale = 0;
    RateFraction(fps, rate, scale);
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    Bytes b;
    b.Tag("RIFF");
    b.U32(riffSize);
    b.Tag("AVI ");
    b.Tag("LIST");
    b.U32(kHdrlSize);
    b.Tag("hdrl");
    b.Tag("avih");
    b.U32(56);
    // 29970/1000 gives 33367.
    b.U32(static_cast<uint32_t>(std::lround(1e6 * scale / rate)));  // microseconds per frame
    // Peak bytes per second, as if every frame were the largest: 50000 bytes at 30 frames give
    // 1500000.
    b.U32(static_cast<uint32_t>(std::lround(static_cast<double>(largest) * rate / scale)));
    b.U32(0);  // padding granularity
    b.U32(kHasIndex);
    b.U32(frames);
    b.U32(0);  // initial frames
    b.U32(1);  // streams
    b.U32(largest);
    b.U32(w);
    b.U32(h);
    for (int i = 0; i < 4; ++i) b.U32(0);
    b.Tag("LIST");
    b.U32(4 + (8 + 56) + (8 + 40));
    b.Tag("strl");
    b.Tag("strh");
    b.U32(56);
    b.Tag("vids");
    b.Tag("MJPG");
    b.U32(0);  // flags
    b.U16(0);  // priority
    b.U16(0);  // language
    b.U32(0);  // initial frames
    b.U32(scale);
    b.U32(rate);
    b.U32(0);  // start
    b.U32(frames);
    b.U32(largest);
    b.U32(0xFFFFFFFFu);  // quality: the default
    b.U32(0);            // sample size: varies
    b.U16(0);
    b.U16(0);
    b.U16(static_cast<uint16_t>(w));
    b.U16(static_cast<uint16_t>(h));
    b.Tag("strf");
    b.U32(40);
    b.U32(40);  // BITMAPINFOHEADER
    b.U32(w);
    b.U32(h);
    b.U16(1);   // planes
    b.U16(24);  // bits per pixel
    b.Tag("MJPG");
    b.U32(w * h * 3);
    for (int i = 0; i < 4; ++i) b.U32(0);
    b.Tag("LIST");
    b.U32(moviSize);
    b.Tag("movi");
    return b.data;
}

}  // namespace

MjpegAviWriter::~MjpegAviWriter() {
    Close();
}

// Reads errno before Close, which may change it.
bool MjpegAviWriter::Fail(const std::string& what) {
    error_ = what + ": " + std::strerror(errno);
    Close();
    return false;
}

// Leaves error_ and index_ alone, so error() and frames() still answer after a failure. Calling it
// twice does nothing more.
void MjpegAviWriter::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool MjpegAviWriter::Open(const std::string& path, int width, int height) {
    Close();
    error_.clear();
    index_.clear();
    written_ = 0;
    largest_ = 0;
    // The stream header stores the frame's width and height in 16 bits.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        error_ = "a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels cannot be recorded";
        return false;
    }
    width_ = width;
    height_ = height;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return Fail("cannot open the clip");
    // Holds the place until Finish: no frames, a "movi" list of 4 bytes (just its type) and a RIFF
    // size of 216.
    const auto header = Header(width_, height_, 0, 30, 0, 4, kHeaderSize - 8);
    return Put(header.data(), header.size());
}

bool MjpegAviWriter::Put(const void* data, size_t size) {
    if (!WriteAt(written_, data, size, "cannot write the clip"))
        return false;
    written_ += size;
    return true;
}

// pwrite takes its own offset, so rewriting the header at 0 does not disturb appending. A short
// write goes on from where it stopped, and an interrupted one is repeated.
bool MjpegAviWriter::WriteAt(uint64_t offset, const void* data, size_t size, const char* what) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, and Fail would report a stale one.
            if (n == 0)
                errno = EIO;
            return Fail(what);
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool MjpegAviWriter::WriteFrame(const unsigned char* jpeg, size_t size) {
    if (fd_ < 0) {
        if (error_.empty())
            error_ = "the clip is not open";
        return false;
    }
    // RIFF chunks start at even offsets: 101 bytes occupy 102, while the chunk's size field still
    // says 101. The limit below also reserves 16 index bytes for each frame, this one included,
    // and 8 for the index's own header, so that Finish has room.
    const uint64_t padded = size + (size & 1);
    // The index and the headers count in 32 bits.
    if (written_ + 8 + padded + 16 * (index_.size() + 1) + 8 > kMaxRiffSize) {
        errno = EFBIG;
        return Fail("cannot write the clip");
    }
    Bytes chunk;
    chunk.Tag("00dc");
    chunk.U32(static_cast<uint32_t>(size));
    // Taken before Put moves written_. The first frame gets 224 - 220 = 4; after one of 101 bytes
    // the next gets 4 + 8 + 102 = 114.
    const auto offset = static_cast<uint32_t>(written_ - kMoviType);
    if (!Put(chunk.data.data(), chunk.data.size()) || !Put(jpeg, size))
        return false;
    if ((size & 1) && !Put("\0", 1))
        return false;
    index_.push_back({offset, static_cast<uint32_t>(size)});
    largest_ = std::max(largest_, static_cast<uint32_t>(size));
    return true;
}

bool MjpegAviWriter::Finish(double fps) {
    if (fd_ < 0) {
        if (error_.empty())
            error_ = "the clip is not open";
        return false;
    }
    // Must be taken before the index is appended, whereas the RIFF size below is taken after it.
    // One frame of 101 bytes gives 334 - 220 = 114 here, then 358 - 8 = 350 there.
    const auto moviSize = static_cast<uint32_t>(written_ - kMoviType);
    Bytes idx;
    idx.Tag("idx1");
    idx.U32(static_cast<uint32_t>(16 * index_.size()));
    for (const Entry& e : index_) {
        idx.Tag("00dc");
        idx.U32(kKeyFrame);
        idx.U32(e.offset);
        idx.U32(e.size);
    }
    if (!Put(idx.data.data(), idx.data.size()))
        return false;
    const auto header = Header(width_, height_, static_cast<uint32_t>(index_.size()), fps, largest_,
                               moviSize, static_cast<uint32_t>(written_ - 8));
    if (!WriteAt(0, header.data(), header.size(), "cannot write the clip's header"))
        return false;
    const int fd = fd_;
    // Cleared first, so that the destructor does not close the descriptor again even when this
    // close fails.
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = std::string("cannot close the clip: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
