#include "platform/engine/library_logs.h"

#include <cstdlib>

#include <opencv2/core/utils/logger.hpp>

namespace platform {
namespace {

bool& Verbose() {
    static bool verbose = false;
    return verbose;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

void SetLibraryLogs(bool verbose, bool recordsOnStdout) {
    Verbose() = verbose;
    // OpenCV writes its information lines to standard output, its warnings
    // and errors to standard error.
    using namespace cv::utils::logging;
    if (!IsSet("OPENCV_LOG_LEVEL")) {
        setLogLevel(!verbose          ? LOG_LEVEL_ERROR
                    : recordsOnStdout ? LOG_LEVEL_WARNING
                                      : LOG_LEVEL_INFO);
    }
    // Without either variable OpenCV's backend keeps FFmpeg at its error level;
    // with one it also prints FFmpeg's lines, on standard output.
    if (verbose && !recordsOnStdout && !IsSet("OPENCV_FFMPEG_LOGLEVEL") &&
        !IsSet("OPENCV_FFMPEG_DEBUG")) {
        setenv("OPENCV_FFMPEG_LOGLEVEL", "24", 0);  // AV_LOG_WARNING
    }
}

bool LibraryWarningsShown() {
    return Verbose();
}

}  // namespace platform
