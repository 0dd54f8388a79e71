#pragma once
// How much the libraries under the app write on their own: OpenCV's log,
// FFmpeg's (through OpenCV's video backend) and libpng's warnings. Quiet, they
// report errors only, so the terminal stays for what needs the user; verbose,
// they say what they normally say. A setting the user made through OpenCV's
// own variables (OPENCV_LOG_LEVEL, OPENCV_FFMPEG_LOGLEVEL, OPENCV_FFMPEG_DEBUG)
// is left as it is.
namespace platform {

// Call once at start, before the first picture or video is opened (FFmpeg's
// level is read when OpenCV first opens a video). `recordsOnStdout`: standard
// output carries records (the scanner), so the lines OpenCV writes there
// (its information lines and FFmpeg's) stay off even when verbose.
void SetLibraryLogs(bool verbose, bool recordsOnStdout);

// Whether libpng's warnings (such as "iCCP: known incorrect sRGB profile")
// are shown: only when verbose.
bool LibraryWarningsShown();

}  // namespace platform
