#pragma once
// Reading a picture file the way cv::imread does, without libpng's warnings
// about a PNG's embedded colour profile ("iCCP: known incorrect sRGB
// profile" and its kind) on the terminal. OpenCV does not apply colour
// profiles, so leaving the profile out changes no pixel. With the libraries'
// notes shown (--verbose, library_logs.h) the file is read as it is.
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace platform {

// cv::imread(path, flags), with a PNG's iCCP chunks left out unless the
// libraries' notes are shown. An empty Mat when the file cannot be read or
// decoded; OpenCV's exceptions pass through as from cv::imread.
cv::Mat ReadPicture(const std::string& path, int flags);

// Removes the iCCP chunks of PNG data in `bytes` unless the libraries' notes
// are shown. Anything that is not a well-formed PNG stays as it is.
void DropColourProfile(std::vector<uchar>& bytes);

// A decoded picture (8 or 16-bit grey, BGR or BGRA, as cv::imread gives
// it) as 8-bit RGBA; empty for another kind.
cv::Mat PictureToRgba(const cv::Mat& picture);

}  // namespace platform
