/*
 * Reads and makes video fixtures with OpenCV. Sources are opened through OpenOrThrow with the
 * FFmpeg backend, while the AVI files are written by OpenCV's own Motion-JPEG writer. A source or
 * writer that does not open throws, so a broken fixture is not mistaken for a wrong result of the
 * code under test. WriteTruncatedCopy works on plain bytes and decodes nothing.
 */
#include "support/VideoTestSupport.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "support/TestSupport.h"

namespace testing_support {

namespace {

cv::VideoCapture OpenOrThrow(const std::filesystem::path& file) {
    cv::VideoCapture capture(file.string(), cv::CAP_FFMPEG);
    if (!capture.isOpened())
        throw std::runtime_error("cannot open " + file.string());
    return capture;
}

}  // namespace

std::filesystem::path ClipAvi() {
    return TestData("astronaut_320x240.avi");
}
std::filesystem::path ClipMp4() {
    return TestData("astronaut_320x240.mp4");
}
std::filesystem::path ClipWrongCount() {
    return TestData("astronaut_wrong_count.mkv");
}

std::vector<cv::Mat> ReadFramesRgb(const std::filesystem::path& file) {
    cv::VideoCapture capture = OpenOrThrow(file);
    std::vector<cv::Mat> frames;
    cv::Mat bgr;
    while (capture.read(bgr)) {
        // A new Mat for each frame: copies of a Mat share their pixels, so one declared outside
        // the loop would be overwritten and leave every entry showing the last frame.
        cv::Mat rgb;
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        frames.push_back(rgb);
    }
    return frames;
}

double MaxDifference(const cv::Mat& a, const cv::Mat& b) {
    // cv::norm throws when sizes or types differ. The returned value lies far above 255, the most
    // 8-bit pictures can differ by, so a tolerance check fails normally.
    if (a.size() != b.size() || a.type() != b.type())
        return 1e9;
    // The largest absolute difference over all channels: (10, 20, 30) against (12, 20, 25) gives
    // 5.
    return cv::norm(a, b, cv::NORM_INF);
}

void WriteTruncatedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                        size_t bytes) {
    std::ifstream in(source, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without the minimum, a `bytes` beyond the end would pad the copy with zero bytes.
    data.resize(std::min(bytes, data.size()));
    std::ofstream(target, std::ios::binary) << data;
}

void WriteRawMjpeg(const std::filesystem::path& source, const std::filesystem::path& target,
                   int frames) {
    cv::VideoCapture capture = OpenOrThrow(source);
    std::ofstream out(target, std::ios::binary);
    cv::Mat bgr;
    std::vector<uint8_t> jpeg;
    // A source shorter than `frames` ends the loop early, without an error.
    for (int i = 0; i < frames && capture.read(bgr); ++i) {
        // JPEG is lossy, so the pictures come close to the source frames but need not equal them.
        cv::imencode(".jpg", bgr, jpeg);
        out.write(reinterpret_cast<const char*>(jpeg.data()),
                  static_cast<std::streamsize>(jpeg.size()));
    }
}

void WriteMjpegAvi(const std::filesystem::path& source, const std::filesystem::path& target,
                   int frames, double fps) {
    cv::VideoCapture capture = OpenOrThrow(source);
    cv::Mat bgr;
    // The writer needs the frame size, so one frame is read ahead and the loop writes before it
    // reads. For 3 frames it reads 4 and writes 3; a failed read leaves `bgr` empty, which ends
    // the loop.
    capture.read(bgr);
    cv::VideoWriter writer(target.string(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, bgr.size());
    if (!writer.isOpened())
        throw std::runtime_error("cannot write " + target.string());
    for (int i = 0; i < frames && !bgr.empty(); ++i) {
        writer.write(bgr);
        capture.read(bgr);
    }
}

void WriteFaceClip(const std::filesystem::path& target, int frames, double fps,
                   const std::vector<std::pair<int, int>>& faceFrames) {
    cv::VideoCapture capture = OpenOrThrow(ClipAvi());
    // Frame 20 of the clip shows the face the Haar detector finds (at 320 x 240
    // it is too small for dlib's).
    capture.set(cv::CAP_PROP_POS_FRAMES, 20);
    cv::Mat face;
    if (!capture.read(face))
        throw std::runtime_error("cannot read the face frame of " + ClipAvi().string());
    // Same size and type as the face frame, because the writer is opened for one fixed frame size.
    const cv::Mat grey(face.size(), CV_8UC3, cv::Scalar(128, 128, 128));
    cv::VideoWriter writer(target.string(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, face.size());
    if (!writer.isOpened())
        throw std::runtime_error("cannot write " + target.string());
    for (int i = 0; i < frames; ++i) {
        bool shows = false;
        // Spans may overlap or come in any order. With {5, 9} and 20 frames, the face shows in the
        // 5 frames from 5 to 9; an empty list gives a clip that is grey throughout.
        for (const auto& [first, last] : faceFrames) shows = shows || (i >= first && i <= last);
        writer.write(shows ? face : grey);
    }
}

}  // namespace testing_support
