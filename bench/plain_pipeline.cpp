/*
 * Finds faces with dlib's detector or an OpenCV cascade, fits a landmark model to each face box
 * and draws the result into the caller's frame; a third class runs the fit alone on a grey
 * picture. Each class holds its models in a private Impl filled by the constructor, so per-frame
 * calls spend nothing on loading. The dlib image wrappers view the cv::Mat pixels without copying
 * them. LandmarkFit needs SetImage before Fit or Points.
 */
#include "plain_pipeline.h"
#include "build_info.h"

#include <vector>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace plain {
namespace {

// The usual hand-written drawing of the 68 points: the jaw, both brows and
// the nose bridge as open polylines, the nostrils, eyes and lips closed.
void DrawShape(cv::Mat& img, const dlib::full_object_detection& shape) {
    const cv::Scalar color(0, 255, 0);
    auto point = [&](unsigned long i) {
        return cv::Point(static_cast<int>(shape.part(i).x()), static_cast<int>(shape.part(i).y()));
    };
    auto polyline = [&](unsigned long first, unsigned long last, bool closed) {
        for (unsigned long i = first; i < last; ++i)
            cv::line(img, point(i), point(i + 1), color, 2);
        // For 36 to 41 the loop draws five segments, and this adds the sixth, from 41 back to 36.
        if (closed)
            cv::line(img, point(last), point(first), color, 2);
    };
    // The index ranges below are fixed, so a model with another number of points draws nothing
    // instead of reading outside the shape.
    if (shape.num_parts() != 68)
        return;
    polyline(0, 16, false);   // jaw
    polyline(17, 21, false);  // right brow
    polyline(22, 26, false);  // left brow
    polyline(27, 30, false);  // nose bridge
    polyline(30, 35, true);   // lower nose
    polyline(36, 41, true);   // right eye
    polyline(42, 47, true);   // left eye
    polyline(48, 59, true);   // outer lips
    polyline(60, 67, true);   // inner lips
}

dlib::shape_predictor ReadPredictor(const std::string& path) {
    dlib::shape_predictor predictor;
    // dlib throws when the file cannot be read, and the exception passes through the constructors,
    // so no pipeline object exists without its predictor.
    dlib::deserialize(path) >> predictor;
    return predictor;
}

}  // namespace

std::string BuildInfo() {
    return CompiledWith();
}

struct DlibPipeline::Impl {
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
};

DlibPipeline::DlibPipeline(const std::string& predictorPath) : impl_(std::make_unique<Impl>()) {
    impl_->predictor = ReadPredictor(predictorPath);
}
// Defaulted here, where Impl is complete, because unique_ptr has to delete it.
DlibPipeline::~DlibPipeline() = default;

int DlibPipeline::Process(cv::Mat& bgr) {
    dlib::cv_image<dlib::bgr_pixel> cimg(bgr);
    std::vector<dlib::rectangle> faces = impl_->detector(cimg);
    std::vector<dlib::full_object_detection> shapes;
    // All faces are fitted before any line is drawn: cimg shares bgr's pixels, so earlier drawing
    // would change what a later fit reads.
    for (const dlib::rectangle& face : faces) shapes.push_back(impl_->predictor(cimg, face));
    for (const auto& shape : shapes) DrawShape(bgr, shape);
    return static_cast<int>(faces.size());
}

struct HaarPipeline::Impl {
    cv::CascadeClassifier cascade;
    dlib::shape_predictor predictor;
    // Kept between calls so that cvtColor can reuse the buffer while the frame size stays the
    // same.
    cv::Mat gray;
    int minFace = 30;
};

HaarPipeline::HaarPipeline(const std::string& cascadePath, const std::string& predictorPath,
                           int minFace)
    : impl_(std::make_unique<Impl>()) {
    impl_->minFace = minFace;
    // A failed load does not throw; it leaves the cascade empty, which ok() reports. Check that
    // before Process, since OpenCV throws when detecting with an empty cascade.
    impl_->cascade.load(cascadePath);
    impl_->predictor = ReadPredictor(predictorPath);
}
HaarPipeline::~HaarPipeline() = default;

bool HaarPipeline::ok() const {
    return !impl_->cascade.empty();
}

int HaarPipeline::Process(cv::Mat& bgr) {
    cv::cvtColor(bgr, impl_->gray, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(impl_->gray, impl_->gray);
    std::vector<cv::Rect> faces;
    impl_->cascade.detectMultiScale(impl_->gray, faces, 1.1, 2, cv::CASCADE_SCALE_IMAGE,
                                    cv::Size(impl_->minFace, impl_->minFace));
    dlib::cv_image<dlib::bgr_pixel> cimg(bgr);
    for (const cv::Rect& r : faces) {
        // dlib rectangles include their right and bottom edges, hence the -1: x 10 with width 30
        // ends at 39, which is 30 columns.
        dlib::rectangle box(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
        DrawShape(bgr, impl_->predictor(cimg, box));
    }
    return static_cast<int>(faces.size());
}

struct LandmarkFit::Impl {
    dlib::shape_predictor predictor;
    cv::Mat gray;
};

LandmarkFit::LandmarkFit(const std::string& predictorPath) : impl_(std::make_unique<Impl>()) {
    impl_->predictor = ReadPredictor(predictorPath);
}
LandmarkFit::~LandmarkFit() = default;

void LandmarkFit::SetImage(const cv::Mat& gray) {
    // Shares the caller's pixels, so later changes to them show in the next fit.
    impl_->gray = gray;
}

double LandmarkFit::Fit(const cv::Rect& face) {
    dlib::cv_image<unsigned char> img(impl_->gray);
    dlib::rectangle box(face.x, face.y, face.x + face.width - 1, face.y + face.height - 1);
    dlib::full_object_detection shape = impl_->predictor(img, box);
    double sum = 0;
    for (unsigned long i = 0; i < shape.num_parts(); ++i)
        sum += shape.part(i).x() + shape.part(i).y();
    return sum;
}

std::vector<double> LandmarkFit::Points(const cv::Rect& face) {
    dlib::cv_image<unsigned char> img(impl_->gray);
    dlib::rectangle box(face.x, face.y, face.x + face.width - 1, face.y + face.height - 1);
    dlib::full_object_detection shape = impl_->predictor(img, box);
    std::vector<double> out;
    for (unsigned long i = 0; i < shape.num_parts(); ++i) {
        out.push_back(static_cast<double>(shape.part(i).x()));
        out.push_back(static_cast<double>(shape.part(i).y()));
    }
    return out;
}

unsigned long LoadPredictor(const std::string& path) {
    // Reads the whole model, then discards it once the count is taken.
    return ReadPredictor(path).num_parts();
}

}  // namespace plain
