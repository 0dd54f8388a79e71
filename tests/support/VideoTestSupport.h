#pragma once
// Video fixtures for the player tests: the reference frames of a file as
// OpenCV decodes them in sequence, and damaged or timing-less files made on
// the spot from the test clip.
#include <filesystem>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

namespace testing_support {

// The clips in tests/data: 90 frames at 30 fps (Motion-JPEG AVI); 30 frames at
// 30 fps (H.264 MP4); 30 frames at 30 fps that claim 75 (Matroska).
std::filesystem::path ClipAvi();
std::filesystem::path ClipMp4();
std::filesystem::path ClipWrongCount();

// Every frame of the file, decoded in order, as 8-bit R, G, B.
std::vector<cv::Mat> ReadFramesRgb(const std::filesystem::path& file);

// Largest difference of any channel of any pixel (0: the same picture).
double MaxDifference(const cv::Mat& a, const cv::Mat& b);

// The first `bytes` bytes of `source`: an AVI cut off like this still reports
// the frame count of its header.
void WriteTruncatedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                        size_t bytes);

// A raw Motion-JPEG stream (JPEG pictures one after another, no container):
// the first `frames` frames of `source`.
void WriteRawMjpeg(const std::filesystem::path& source, const std::filesystem::path& target,
                   int frames);

// `frames` frames of `source` as a Motion-JPEG AVI whose header claims `fps`.
void WriteMjpegAvi(const std::filesystem::path& source, const std::filesystem::path& target,
                   int frames, double fps);

// A Motion-JPEG AVI of `frames` frames at `fps` that shows a large face (a
// frame of ClipAvi()) in the frames `faceFrames` spans (first, last,
// inclusive) and plain grey in the others.
void WriteFaceClip(const std::filesystem::path& target, int frames, double fps,
                   const std::vector<std::pair<int, int>>& faceFrames);

}  // namespace testing_support
