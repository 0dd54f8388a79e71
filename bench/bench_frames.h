#pragma once
// Test frames for the benchmarks: astronaut.png scaled and cropped so its one
// frontal face sits well inside a camera-sized frame.
#include <string>

#include <opencv2/core.hpp>

namespace bench {

// The test media folder of the source tree.
std::string TestDataPath(const std::string& name);

// An 8-bit RGBA frame of `size` showing the astronaut's face (about 95 pixels
// high at 320 x 240, 125 at 640 x 480). Empty when astronaut.png cannot be read.
// Built once per size.
const cv::Mat& FaceFrameRgba(cv::Size size);

}  // namespace bench
