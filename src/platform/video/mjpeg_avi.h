#pragma once
// MjpegAviWriter writes a Motion-JPEG AVI from frames that are JPEG already,
// so frames kept encoded (a ring of the last seconds) go into a file without
// being decoded and encoded again. The file is one video stream: the "hdrl"
// headers first (main header, one "vids" stream of handler "MJPG" with its
// BITMAPINFOHEADER), then the frames as "00dc" chunks in "LIST movi", then
// the "idx1" index, every frame a key frame. The frame count, the sizes and
// the frame rate are written into the headers by Finish(), when they are
// known. Every write is checked; a failure leaves the reason in error().
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class MjpegAviWriter {
  public:
    MjpegAviWriter() = default;
    ~MjpegAviWriter();
    MjpegAviWriter(const MjpegAviWriter&) = delete;
    MjpegAviWriter& operator=(const MjpegAviWriter&) = delete;

    // Opens `path` (made empty) for frames of `width` x `height` pixels;
    // false with error() set.
    bool Open(const std::string& path, int width, int height);
    // Appends one JPEG picture of the size given to Open(); false with
    // error() set (the file is then unusable).
    bool WriteFrame(const unsigned char* jpeg, size_t size);
    // Writes the index and the headers for `fps` frames per second (whole
    // rates as rate/1, others in thousandths) and closes the file, checking
    // the close; false with error() set.
    bool Finish(double fps);

    // Closes the file as it is (to be removed).
    void Abandon() { Close(); }

    bool isOpen() const { return fd_ >= 0; }
    int frames() const { return static_cast<int>(index_.size()); }
    const std::string& error() const { return error_; }

  private:
    bool Put(const void* data, size_t size);
    bool WriteAt(uint64_t offset, const void* data, size_t size, const char* what);
    bool Fail(const std::string& what);
    void Close();

    struct Entry {
        uint32_t offset;  // from the "movi" type, as idx1 counts
        uint32_t size;
    };
    int fd_ = -1;
    int width_ = 0, height_ = 0;
    uint64_t written_ = 0;
    uint32_t largest_ = 0;
    std::vector<Entry> index_;
    std::string error_;
};

}  // namespace platform
