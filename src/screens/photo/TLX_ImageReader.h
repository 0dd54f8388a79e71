#pragma once
// TLX_ImageReader is the photo viewer's picture reader: it reads one picture
// file at full resolution into an 8-bit, 3-channel Mat in R, G, B order with
// the rows top-down, turned upright by its EXIF orientation (OpenCV's default
// reading does that). It sits on the picture quad beside the viewer and
// reports nothing itself; the viewer tells the user when a file cannot be read.
#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

#include "platform/engine/component.h"

namespace tlx::MsgBox {
class TLX_MsgBox;
}

namespace tlx::Image {

class TLX_ImageReader : public platform::Component {
  public:
    // The message box of the scene, looked up when the reader is created.
    tlx::MsgBox::TLX_MsgBox* ErrHelper = nullptr;
    // The path open() was last given.
    std::string FullFileName;
    // The picture read last; empty when none could be read.
    cv::Mat imgMat;

    // Reads `fileName` into imgMat and sets FullFileName, width and height.
    // A file that cannot be read as a picture leaves imgMat empty and the size
    // 0 x 0; nothing throws.
    void open(const std::string& fileName);
    // Reads `fileName` as open() does and returns the picture (empty when it
    // cannot be read); touches no reader, so any thread may call it.
    static cv::Mat Read(const std::string& fileName);
    // Holds `picture`, read from `fileName` by Read, as open() would have.
    void adopt(const std::string& fileName, cv::Mat picture);
    // True when a picture that is not empty is held.
    bool isOpen() const { return !imgMat.empty(); }
    cv::Mat getImage() const { return imgMat; }
    // The picture's size in pixels; -1 until a picture is read.
    int32_t width() const { return _width; }
    int32_t height() const { return _height; }

    void Awake() override;

  private:
    int32_t _width = -1;
    int32_t _height = -1;
};

}  // namespace tlx::Image
