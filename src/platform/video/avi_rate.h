#pragma once
// The frame rate that an AVI file states, read and rewritten in place. An AVI
// states its rate twice: in the main header ("avih", microseconds per frame)
// and in its video stream's header ("strh", rate ÷ scale frames per second).
// Players follow the stream header, some tools the main one; both are kept in
// step. Only those three 32-bit fields change: the frames, their count and
// their index stay as they are, so a file that played before plays after,
// at the new speed.
//
// The file is parsed as RIFF chunks: a "RIFF" form of type "AVI " whose size
// fits the file, its "LIST hdrl" header list before the frames, an "avih" of
// full size first in that list, and exactly one video stream ("LIST strl"
// whose "strh" is of type "vids"). Anything else is refused and left untouched.
#include <cstdint>
#include <string>

namespace platform {

struct AviFrameRate {
    uint32_t microSecPerFrame = 0;  // avih dwMicroSecPerFrame
    uint32_t scale = 0;             // video strh dwScale
    uint32_t rate = 0;              // video strh dwRate

    // The stream header's frames per second (0 when the scale is 0).
    double fps() const { return scale == 0 ? 0 : static_cast<double>(rate) / scale; }
};

// Reads the rate fields of the AVI at `path`. False with `error` set when the
// file cannot be read or is not an AVI of the layout above.
bool ReadAviFrameRate(const std::string& path, AviFrameRate& rate, std::string& error);

// Makes the AVI at `path` state `fps` frames per second (finite, above 0, at
// most 1000): whole rates as rate/1, others in thousandths. The new fields are
// on the disk (fsync) when it returns true. False with `error` set when the
// rate is out of range or the file is not an AVI of the layout above (the
// file is then unchanged), or when it cannot be read or written.
bool SetAviFrameRate(const std::string& path, double fps, std::string& error);

}  // namespace platform
