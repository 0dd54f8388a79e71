// The plain whole-process yardstick for `umbrascan scan`: what dlib's own
// face landmark example does with a video, as a user would write it. OpenCV
// reads the frames, dlib's frontal face detector searches each one (BGR, no
// upsampling), the shape predictor read with dlib's deserialize fits each
// face, and the points are printed, one line per face.
//
//     umbrascan_plain_scan PREDICTOR.dat VIDEO
#include <cstdio>
#include <iostream>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/videoio.hpp>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " PREDICTOR.dat VIDEO\n";
        return 2;
    }
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
    try {
        dlib::deserialize(argv[1]) >> predictor;
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    cv::VideoCapture capture(argv[2]);
    if (!capture.isOpened()) {
        std::cerr << argv[2] << ": cannot open the video\n";
        return 1;
    }
    cv::Mat frame;
    for (long index = 0; capture.read(frame); ++index) {
        const dlib::cv_image<dlib::bgr_pixel> image(frame);
        for (const dlib::rectangle& face : detector(image)) {
            const dlib::full_object_detection shape = predictor(image, face);
            std::printf("%ld", index);
            for (unsigned long i = 0; i < shape.num_parts(); ++i)
                std::printf(" %ld,%ld", shape.part(i).x(), shape.part(i).y());
            std::printf("\n");
        }
    }
    return 0;
}
