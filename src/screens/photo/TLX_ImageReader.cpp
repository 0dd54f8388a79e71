#include "screens/photo/TLX_ImageReader.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/log.h"
#include "platform/picture_file.h"
#include "platform/scene.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace tlx::Image {

void TLX_ImageReader::Awake() {
    ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
}

void TLX_ImageReader::open(const std::string& fileName) {
    FullFileName = fileName;
    imgMat.release();
    try {
        // The default mode gives three channels in blue-green-red order and
        // applies the EXIF orientation.
        imgMat = platform::ReadPicture(fileName, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        platform::LogWarning("cannot read the picture '" + fileName + "': " + e.what());
        imgMat.release();
    }
    _width = imgMat.cols;
    _height = imgMat.rows;
    if (!imgMat.empty())
        cv::cvtColor(imgMat, imgMat, cv::COLOR_BGR2RGB);
}

}  // namespace tlx::Image
