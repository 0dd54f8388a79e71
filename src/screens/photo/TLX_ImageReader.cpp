/*
 * Reads picture files into RGB Mats. Decoding (Read) is separate from storing (adopt), so a
 * picture can be decoded on one thread and handed to the reader on another; open does both in
 * turn.
 */
#include "screens/photo/TLX_ImageReader.h"

#include <utility>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/engine/scene.h"
#include "platform/pictures/picture_file.h"
#include "platform/services/log.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace tlx::Image {

void TLX_ImageReader::Awake() {
    ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
}

void TLX_ImageReader::open(const std::string& fileName) {
    adopt(fileName, Read(fileName));
}

cv::Mat TLX_ImageReader::Read(const std::string& fileName) {
    cv::Mat picture;
    try {
        // The default mode gives three channels in blue-green-red order and
        // applies the EXIF orientation.
        picture = platform::ReadPicture(fileName, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        platform::LogWarning("cannot read the picture '" + fileName + "': " + e.what());
        picture.release();
    }
    // cvtColor throws on an empty Mat and stands outside the try, so a failed read must skip it.
    if (!picture.empty())
        cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
    return picture;
}

void TLX_ImageReader::adopt(const std::string& fileName, cv::Mat picture) {
    FullFileName = fileName;
    imgMat = std::move(picture);
    // Taken from imgMat, since `picture` has been moved from by now.
    _width = imgMat.cols;
    _height = imgMat.rows;
}

}  // namespace tlx::Image
