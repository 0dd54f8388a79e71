// train-detector: the cat-face detector, a dlib HOG (fhog) sliding-window
// detector trained as a structural SVM.
//
// Training pictures are grey, as the app runs the detector on grey frames.
// Each face's box comes from the box rule (cat_data.h). A picture whose face
// box is smaller than the detection window is doubled in size (at most twice)
// so that the small face still teaches the detector; faces the scanner still
// cannot match with a window (mostly boxes that reach well past the picture's
// edge) are handed to the trainer as "ignore" areas, so detections there count
// neither as hits nor as false alarms. Every picture is added a second time
// mirrored left to right.
//
// One HOG template covers faces turned up to about 20 degrees in the picture
// plane, and cats tilt their heads much further. The model is therefore three
// templates in one dlib object_detector, which the app runs together as dlib's
// own face detector runs its five:
//   upright     every photo (and its mirror image);
//   tilted+40,  every photo and its mirror image turned by +-kTilt degrees (on
//   tilted-40   a larger canvas, the new corners grey), so each has all the
//               photos' variety.
// Faces whose tilt is more than kTiltReach degrees from a template's own are
// ignore areas for that template, so the upright one is not asked to find a
// face lying on its side.
//
// The regulariser C is chosen on the validation part: one upright template per
// candidate C is trained on the training part and scored there (F1 at the
// app's threshold -0.35, ties to the smaller C); all three templates written
// are then trained with that C on the training and validation parts together.
// The test part is never read.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <dlib/image_processing.h>
#include <dlib/image_transforms.h>
#include <dlib/svm_threaded.h>
#include <opencv2/imgproc.hpp>

#include "tool.h"

namespace cattools {

namespace {

constexpr double kTilt = 40;       // degrees, the tilted templates' head tilt
constexpr double kTiltReach = 22;  // degrees either side of a template's tilt that it is taught

struct DetectorData {
    dlib::array<dlib::array2d<unsigned char>> images;
    std::vector<std::vector<dlib::rectangle>> boxes;
    std::vector<std::vector<dlib::rectangle>> ignore;
    long upsampled = 0;
    long ignored = 0;    // boxes no window position matches
    long otherTilt = 0;  // faces tilted too far from the template's tilt
};

// One of the model's templates: its name and the head tilt it finds.
struct Template {
    const char* name;
    double tilt;
};

constexpr Template kTemplates[] = {{"upright", 0}, {"tilted+40", kTilt}, {"tilted-40", -kTilt}};

// The training pictures of one template. The upright template takes each
// photo, and dlib mirrors it (a mirrored upright face is still upright); a
// tilted template takes each photo and its mirror image, both turned by the
// template's tilt, so all its faces lean the same way.
DetectorData Prepare(const std::vector<Sample>& samples, const std::vector<cv::Mat>& pictures,
                     long window, const Template& kind,
                     const dlib::structural_object_detection_trainer<Scanner>& trainer) {
    DetectorData data;
    const double tilt = kind.tilt;
    const size_t copies = tilt == 0 ? 1 : 2;
    data.images.resize(samples.size() * copies);
    data.boxes.resize(samples.size() * copies);
    data.ignore.resize(samples.size() * copies);
    for (size_t j = 0; j < samples.size() * copies; ++j) {
        const size_t i = j % samples.size();
        cv::Mat picture = pictures[i];
        NinePoints points = samples[i].points;
        if (j >= samples.size()) {
            cv::Mat mirrored;
            cv::flip(picture, mirrored, 1);
            picture = mirrored;
            points = MirrorNine(points, picture.cols);
        }
        if (tilt != 0)
            Turn(picture, points, tilt);
        for (int doubling = 0; doubling < 2 && FaceBox(points).w < window; ++doubling) {
            cv::Mat larger;
            cv::resize(picture, larger, cv::Size(picture.cols * 2, picture.rows * 2), 0, 0,
                       cv::INTER_LINEAR);
            picture = larger;
            // cv::resize maps pixel centre x to 2x + 0.5.
            for (Point& p : points) p = Point(2 * p.x() + 0.5, 2 * p.y() + 0.5);
            if (doubling == 0)
                ++data.upsampled;
        }
        ToDlib(picture, data.images[j]);
        if (std::abs(RollDegrees(points) - tilt) <= kTiltReach) {
            data.boxes[j] = {FaceBoxPixels(points)};
        } else {
            data.ignore[j] = {FaceBoxPixels(points)};
            ++data.otherTilt;
        }
    }
    if (tilt == 0) {
        dlib::add_image_left_right_flips(data.images, data.boxes, data.ignore);
        data.otherTilt *= 2;
    }
    const auto unobtainable =
        dlib::remove_unobtainable_rectangles(trainer, data.images, data.boxes);
    for (size_t j = 0; j < unobtainable.size(); ++j) {
        data.ignored += static_cast<long>(unobtainable[j].size());
        data.ignore[j].insert(data.ignore[j].end(), unobtainable[j].begin(), unobtainable[j].end());
    }
    return data;
}

Detector Train(const std::vector<Sample>& samples, const std::vector<cv::Mat>& pictures,
               long window, const Template& kind, double c, double epsilon, unsigned threads,
               bool verbose, const char* what) {
    Scanner scanner;
    scanner.set_detection_window_size(static_cast<unsigned long>(window),
                                      static_cast<unsigned long>(window));
    dlib::structural_object_detection_trainer<Scanner> trainer(scanner);
    trainer.set_num_threads(threads);
    trainer.set_c(c);
    trainer.set_epsilon(epsilon);
    if (verbose)
        trainer.be_verbose();
    const auto start = std::chrono::steady_clock::now();
    DetectorData data = Prepare(samples, pictures, window, kind, trainer);
    std::printf(
        "%s, %s template: %zu photos (%ld pictures doubled in size for small faces), %zu pictures "
        "with "
        "mirrors; ignored: %ld faces tilted more than %g degrees from %+g, %ld boxes no %ldx%ld "
        "window "
        "matches\n",
        what, kind.name, samples.size(), data.upsampled, data.images.size(), data.otherTilt,
        kTiltReach, kind.tilt, data.ignored, window, window);
    std::fflush(stdout);
    Detector detector = trainer.train(data.images, data.boxes, data.ignore);
    std::printf("%s, %s template: C=%g trained in %.1f s\n", what, kind.name, c,
                SecondsSince(start));
    std::fflush(stdout);
    return detector;
}

}  // namespace

int RunTrainDetector(const Options& options) {
    options.Allow({"data", "out", "c", "window", "epsilon", "threads", "verbose", "parts", "only"});
    // --only NAME trains just that template (to try one out).
    const std::string only = options.Get("only", "");
    const std::string out = options.Get("out", "");
    if (out.empty())
        throw std::runtime_error("train-detector needs --out FILE");
    const std::vector<double> cs = options.Numbers("c", {16, 64, 256});
    const long window = static_cast<long>(options.Number("window", 80));
    const double epsilon = options.Number("epsilon", 0.01);
    const unsigned threads = ThreadCount(options);
    const bool verbose = options.Has("verbose");
    const auto start = std::chrono::steady_clock::now();

    const std::vector<Sample> all = ListDataset(options.Get("data", DefaultDataDir()));
    const std::vector<Sample> train = SamplesIn(all, {Part::Train});
    const std::vector<Sample> validation = SamplesIn(all, {Part::Validation});
    const std::vector<cv::Mat> trainPictures = LoadGreyPictures(train, threads);
    const std::vector<cv::Mat> validationPictures = LoadGreyPictures(validation, threads);

    double bestC = cs.front();
    if (cs.size() > 1) {
        double bestF1 = -1;
        std::printf(
            "choosing C on the validation part (%zu pictures), trained on the training part "
            "(%zu)\n",
            validation.size(), train.size());
        for (double c : cs) {
            Detector d = Train(train, trainPictures, window, kTemplates[0], c, epsilon, threads,
                               verbose, "  candidate");
            const auto scores =
                ScoreDetector(d, validation, validationPictures, {-0.35, 0.0}, threads);
            for (const auto& s : scores) {
                std::printf(
                    "  C=%-6g threshold %5.2f: recall %.3f precision %.3f false/picture %.3f F1 "
                    "%.3f\n",
                    c, s.threshold, s.Recall(), s.Precision(), s.FalsePerPicture(), s.F1());
            }
            std::fflush(stdout);
            if (scores[0].F1() > bestF1 + 1e-9) {
                bestF1 = scores[0].F1();
                bestC = c;
            }
        }
        std::printf("chosen C=%g (best F1 at threshold -0.35 on the validation part)\n", bestC);
    }

    // The templates written learn from the training and validation parts
    // (--parts train leaves the validation part out, to score them on it).
    const std::vector<Part> parts = ParseParts(options.Get("parts", "train+validation"));
    if (std::find(parts.begin(), parts.end(), Part::Test) != parts.end()) {
        throw std::runtime_error(
            "the test part is kept for evaluation; train on train and validation");
    }
    std::vector<Sample> final = train;
    std::vector<cv::Mat> finalPictures = trainPictures;
    if (std::find(parts.begin(), parts.end(), Part::Validation) != parts.end()) {
        final.insert(final.end(), validation.begin(), validation.end());
        finalPictures.insert(finalPictures.end(), validationPictures.begin(),
                             validationPictures.end());
    }
    std::vector<Detector> templates;
    for (const Template& kind : kTemplates) {
        if (!only.empty() && only != kind.name)
            continue;
        templates.push_back(
            Train(final, finalPictures, window, kind, bestC, epsilon, threads, verbose, "final"));
    }
    const Detector detector(templates);
    dlib::serialize(out) << detector;
    std::printf("wrote %s (C=%g, window %ldx%ld) after %.1f s in all\n", out.c_str(), bestC, window,
                window, SecondsSince(start));
    return 0;
}

}  // namespace cattools
