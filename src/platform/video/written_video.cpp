/*
 * Counts the frames that can be read back from the temporary file and turns a wrong count into a
 * message, blaming the disk when it has no free block left.
 */
#include "platform/video/written_video.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace platform {

WholeFile::Check WrittenVideoCheck(long framesWritten) {
    return [framesWritten](const std::filesystem::path& temporary) -> std::string {
        long frames = 0;
        try {
            // Grabbing reads each frame's packet without decoding it.
            cv::VideoCapture capture(temporary.string(), cv::CAP_FFMPEG);
            while (capture.isOpened() && capture.grab()) ++frames;
        } catch (const cv::Exception&) {
        }
        // An exception above keeps the count reached so far, so a file that cannot be opened
        // counts 0 and is refused unless 0 frames were written.
        if (frames == framesWritten)
            return "";
        struct statvfs disk;
        if (::statvfs(temporary.parent_path().c_str(), &disk) == 0 && disk.f_bavail == 0)
            return std::strerror(ENOSPC);
        return "the written video holds " + std::to_string(frames) + " of " +
               std::to_string(framesWritten) + " frames";
    };
}

}  // namespace platform
