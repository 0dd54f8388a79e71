#pragma once
// A DecodeThread is the video player's decoder: it opens one video file
// through OpenCV's FFmpeg backend on a thread of its own and decodes frames
// into a slot it shares with the main thread. The slot holds at most one
// answer: a frame (RGBA, rows top-down as Texture2D::rows() has them) or the
// end of the video. The three pixel buffers (decoder's, slot's, texture's)
// are swapped round, never reallocated. The main thread reads and writes the public
// fields under `mutex` and wakes the thread through `toDecoder`; the thread
// answers through `toMain`.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace platform {

class DecodeThread {
  public:
    // Starts the thread, which opens `file` and decodes its first frame.
    explicit DecodeThread(std::string file);
    // Asks the thread to quit and joins it.
    ~DecodeThread();
    DecodeThread(const DecodeThread&) = delete;
    DecodeThread& operator=(const DecodeThread&) = delete;

    const std::string url;
    std::mutex mutex;
    std::condition_variable toDecoder;
    std::condition_variable toMain;
    bool quit = false;

    // The opening's answer.
    bool openDone = false;
    std::string openError;
    int width = 0;
    int height = 0;
    uint64_t count = 0;
    float rate = 0;

    // Requests of the main thread.
    uint64_t generation = 0;  // moves on with every seek; older answers are dropped
    bool seekPending = false;
    int64_t seekTarget = 0;
    int64_t skipTo = 0;  // frames before this one are grabbed but not converted

    // The slot.
    bool slotFull = false;
    bool slotEnd = false;
    bool slotFromSeek = false;
    int64_t slotIndex = 0;
    std::vector<uint8_t> slotPixels;

    std::thread thread;

  private:
    void Run();
    bool Open(cv::VideoCapture& capture, std::vector<uint8_t>& first);
    bool DecodeNext(cv::VideoCapture& capture, std::vector<uint8_t>& out);

    cv::Mat decoded_;
};

}  // namespace platform
