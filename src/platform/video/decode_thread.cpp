/*
 * Decodes one video ahead of the main thread. Run opens the file, publishes the first frame
 * together with openDone, then loops: it sleeps until the slot is emptied or a seek arrives,
 * decodes without holding the mutex, and locks again to hand over the answer. Pixels move by
 * swapping the work buffer with the slot's. A seek raises generation, so an answer begun before it
 * is dropped once the lock is retaken.
 */
#include "platform/video/decode_thread.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "platform/video/frame_rate.h"

namespace platform {
namespace {

// NaN, infinity, values under 1 and huge ones become 0, taken as "count unknown"; 250.0 becomes
// 250. The test precedes the cast because converting an out-of-range double is undefined.
uint64_t CountFromCapture(double value) {
    return std::isfinite(value) && value >= 1 && value < 1e15 ? static_cast<uint64_t>(value) : 0;
}

}  // namespace

DecodeThread::DecodeThread(std::string file) : url(std::move(file)) {
    // Started in the body, when every member, decoded_ included, is constructed and Run can use
    // it.
    thread = std::thread([this] { Run(); });
}

DecodeThread::~DecodeThread() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the change cannot fall between the thread's test of quit and its
        // going to sleep, where the wake-up would be lost.
        quit = true;
    }
    toDecoder.notify_all();
    thread.join();
}

bool DecodeThread::Open(cv::VideoCapture& capture, std::vector<uint8_t>& first) {
    std::error_code ec;
    // Only files: FFmpeg would also follow protocol addresses.
    if (!std::filesystem::is_regular_file(url, ec)) {
        openError = "no video file '" + url + "'";
        return false;
    }
    try {
        capture.open(url, cv::CAP_FFMPEG);
    } catch (const cv::Exception& e) {
        openError = "cannot open video file '" + url + "': " + e.what();
        return false;
    }
    if (!capture.isOpened()) {
        openError = "cannot open video file '" + url + "'";
        return false;
    }
    // Written without the mutex: a reader must first have seen openDone under it.
    count = CountFromCapture(capture.get(cv::CAP_PROP_FRAME_COUNT));
    rate = static_cast<float>(BelievableFrameRate(capture.get(cv::CAP_PROP_FPS), 0));
    width = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH));
    height = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    if (!DecodeNext(capture, first)) {
        openError = "no picture can be decoded from '" + url + "'";
        return false;
    }
    return true;
}

// Grabs and decodes the next frame into `out`; false at the end of the file
// or when the frame cannot be decoded. The first frame fixes the size.
bool DecodeThread::DecodeNext(cv::VideoCapture& capture, std::vector<uint8_t>& out) {
    try {
        if (!capture.grab() || !capture.retrieve(decoded_) || decoded_.empty() ||
            decoded_.depth() != CV_8U) {
            return false;
        }
        if (out.empty()) {
            width = decoded_.cols;
            height = decoded_.rows;
        }
        if (decoded_.cols != width || decoded_.rows != height)
            cv::resize(decoded_, decoded_, cv::Size(width, height));
        out.resize(static_cast<size_t>(width) * height * 4);
        // Wraps the memory of `out`; cvtColor writes straight into it because size and type
        // already match.
        cv::Mat rgba(height, width, CV_8UC4, out.data());
        switch (decoded_.channels()) {
            case 1:
                cv::cvtColor(decoded_, rgba, cv::COLOR_GRAY2RGBA);
                break;
            case 3:
                cv::cvtColor(decoded_, rgba, cv::COLOR_BGR2RGBA);
                break;
            case 4:
                cv::cvtColor(decoded_, rgba, cv::COLOR_BGRA2RGBA);
                break;
            default:
                return false;
        }
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}

void DecodeThread::Run() {
    cv::VideoCapture capture;
    std::vector<uint8_t> work;
    const bool opened = Open(capture, work);
    {
        std::lock_guard<std::mutex> lock(mutex);
        openDone = true;
        if (opened) {
            slotFull = true;
            slotIndex = 0;
            std::swap(work, slotPixels);
            // Keeps the buffer non-empty, or DecodeNext would take the next frame for the first
            // and fix the size anew.
            work.resize(slotPixels.size());
        }
    }
    toMain.notify_all();
    if (!opened)
        return;

    int64_t next = 1;  // index of the frame the capture gives next
    bool atEnd = false;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        toDecoder.wait(lock, [&] { return quit || seekPending || (!slotFull && !atEnd); });
        if (quit)
            return;
        const uint64_t myGeneration = generation;
        const bool isSeek = seekPending;
        // With next at 5 and skipTo at 9, frames 5 to 8 are grabbed and 9 is decoded.
        int64_t index = isSeek ? seekTarget : std::max(next, skipTo);
        seekPending = false;
        const uint64_t knownCount = count;
        lock.unlock();

        bool ok = knownCount == 0 || static_cast<uint64_t>(index) < knownCount;
        if (ok && isSeek) {
            try {
                ok = capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index));
            } catch (const cv::Exception&) {
                ok = false;
            }
            next = index;
        }
        if (ok) {
            // Frames skipped to catch up are only grabbed; the end can come early.
            while (next < index && capture.grab()) ++next;
            // If grabbing stops at 7 on the way to 9, the answer names 7, from which the player
            // learns the true count.
            if (next < index)
                index = next;
            ok = next == index && DecodeNext(capture, work);
        }
        if (ok)
            next = index + 1;

        lock.lock();
        if (myGeneration != generation)
            continue;  // a seek came in meanwhile
        slotFull = true;
        slotEnd = !ok;
        slotFromSeek = isSeek;
        slotIndex = index;
        if (ok)
            std::swap(work, slotPixels);
        // After an end the wait above holds until a seek or quit.
        atEnd = !ok;
        toMain.notify_all();
    }
}

}  // namespace platform
