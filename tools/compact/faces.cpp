/*
 * Turns picture files into a set of face boxes on varied grey pictures, runs a predictor over the
 * boxes, and measures how far two sets of predicted points lie apart. BuildFaceSet fills the
 * FaceSet. The two PredictAll overloads give one result per box, ImagePoints brings the normalised
 * shapes back to picture coordinates, and CompareShapes condenses the distances into a report.
 * Nothing but the position in FaceSet::boxes links a result to its box, so the boxes must keep
 * their order and number from prediction to comparison.
 */
#include "faces.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <thread>

namespace compact {
namespace {

using GreyView = dlib::cv_image<unsigned char>;

// One picture derived from a loaded file. The name ends up in the label that BuildFaceSet logs and
// stores.
struct Variant {
    std::string name;
    cv::Mat grey;
};

// Positive degrees turn the picture counter-clockwise. The output keeps the input size, so turned
// corners are cut off, and the uncovered corners are filled by repeating the border pixels instead
// of black, which would add hard false edges.
cv::Mat Rotate(const cv::Mat& grey, double degrees) {
    const cv::Point2f centre(static_cast<float>(grey.cols) / 2.0f,
                             static_cast<float>(grey.rows) / 2.0f);
    cv::Mat out;
    cv::warpAffine(grey, out, cv::getRotationMatrix2D(centre, degrees, 1.0), grey.size(),
                   cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

// The empty cv::Size makes OpenCV work out the new size from the factors. Shrinking uses
// INTER_AREA, which averages the source pixels and so avoids aliasing; enlarging interpolates.
cv::Mat Scale(const cv::Mat& grey, double factor) {
    cv::Mat out;
    cv::resize(grey, out, cv::Size(), factor, factor,
               factor < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

// Computes gain * pixel + offset, rounded and clamped to 0..255 by convertTo, so dark or bright
// areas can clip.
cv::Mat Levels(const cv::Mat& grey, double gain, double offset) {
    cv::Mat out;
    grey.convertTo(out, CV_8U, gain, offset);
    return out;
}

// Works out the curve once for the 256 possible grey values and then looks each pixel up. 0 and
// 255 stay put; an exponent below 1 brightens the middle and one above 1 darkens it: 64 becomes
// 111 with 0.6 and 28 with 1.6.
cv::Mat Gamma(const cv::Mat& grey, double gamma) {
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) {
        table.at<unsigned char>(i) =
            cv::saturate_cast<unsigned char>(255.0 * std::pow(i / 255.0, gamma));
    }
    cv::Mat out;
    cv::LUT(grey, table, out);
    return out;
}

// Picture and noise are added as signed 16-bit values, so negative noise and sums above 255
// survive until the last conversion clamps them to 0..255. In 8 bits the negative half of the
// noise would be lost.
cv::Mat Noise(const cv::Mat& grey, double sigma) {
    cv::Mat noise(grey.size(), CV_16S);
    cv::RNG rng(12345);  // fixed, so every run sees the same pictures
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat wide;
    grey.convertTo(wide, CV_16S);
    cv::Mat out;
    // The sum is an unevaluated matrix expression; the cv::Mat around it computes it so that
    // convertTo can be called.
    cv::Mat(wide + noise).convertTo(out, CV_8U);
    return out;
}

// Light falling from one side: brightness from `left` to `right` times the
// original across the picture.
cv::Mat SideLight(const cv::Mat& grey, double left, double right) {
    // One gain per column, in float because the factors are fractions. From 0.35 to 1.1 over 101
    // columns, column 50 gets 0.725, which turns grey 200 into 145. Products above 255 clamp in
    // the final conversion.
    cv::Mat gain(grey.size(), CV_32F);
    for (int x = 0; x < grey.cols; ++x) {
        // std::max keeps the divisor at 1 for a picture one column wide.
        gain.col(x).setTo(left + (right - left) * x / std::max(1, grey.cols - 1));
    }
    cv::Mat wide;
    grey.convertTo(wide, CV_32F);
    cv::Mat out;
    cv::Mat(wide.mul(gain)).convertTo(out, CV_8U);
    return out;
}

// A horizontal running mean: the kernel is one row of `length` equal weights that sum to 1, so
// flat areas keep their brightness.
cv::Mat MotionBlur(const cv::Mat& grey, int length) {
    cv::Mat kernel = cv::Mat::ones(1, length, CV_32F) / static_cast<float>(length);
    cv::Mat out;
    cv::filter2D(grey, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    return out;
}

// A head turned a little: one side of the picture squeezed as if further away.
cv::Mat Yaw(const cv::Mat& grey, double squeeze) {
    // The left edge stays and the right edge moves inwards and gets shorter. For a 100 x 100
    // picture and squeeze 0.2, dy is 10 and the right corners land at (90, 10) and (90, 90). The
    // strip left free is filled from the border pixels.
    const auto w = static_cast<float>(grey.cols), h = static_cast<float>(grey.rows);
    const auto dy = static_cast<float>(squeeze) * h / 2;
    const cv::Point2f from[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Point2f to[] = {{0, 0},
                              {w * (1 - static_cast<float>(squeeze) / 2), dy},
                              {w * (1 - static_cast<float>(squeeze) / 2), h - dy},
                              {0, h}};
    cv::Mat out;
    cv::warpPerspective(grey, out, cv::getPerspectiveTransform(from, to), grey.size(),
                        cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

// Encodes and decodes in memory, so the returned picture has the original size but carries the
// compression artefacts.
cv::Mat Jpeg(const cv::Mat& grey, int quality) {
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", grey, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    return cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
}

// The original comes first and shares its pixels with `grey`; without augmentation it is the sole
// entry. The derived pictures are made from `grey` or its mirror image, not from one another,
// except where a name lists several steps.
std::vector<Variant> Variants(const cv::Mat& grey, bool augment) {
    std::vector<Variant> variants;
    variants.push_back({"original", grey});
    if (!augment)
        return variants;
    cv::Mat mirrored;
    cv::flip(grey, mirrored, 1);
    variants.push_back({"mirrored", mirrored});
    for (double f : {0.7, 1.4, 2.0})
        variants.push_back({"scaled " + std::to_string(f).substr(0, 3), Scale(grey, f)});
    for (double d : {-15.0, -10.0, -5.0, 5.0, 10.0, 15.0}) {
        variants.push_back({"rotated " + std::to_string(static_cast<int>(d)), Rotate(grey, d)});
    }
    variants.push_back({"darker", Levels(grey, 1.0, -50)});
    variants.push_back({"brighter", Levels(grey, 1.0, 50)});
    // The offset keeps mid-grey in place: 128 * 0.6 + 51.2 is 128 again, while 0 rises to 51 and
    // 255 falls to 204.
    variants.push_back({"low contrast", Levels(grey, 0.6, 0.4 * 128)});
    variants.push_back({"gamma 0.6", Gamma(grey, 0.6)});
    variants.push_back({"gamma 1.6", Gamma(grey, 1.6)});
    cv::Mat blurred;
    cv::GaussianBlur(grey, blurred, cv::Size(), 1.5);
    variants.push_back({"blurred", blurred});
    variants.push_back({"noisy", Noise(grey, 8)});
    variants.push_back({"jpeg 25", Jpeg(grey, 25)});
    // What a camera sees at night: dim and noisy, or smeared by motion.
    variants.push_back({"dim noisy", Noise(Levels(grey, 0.5, 0), 8)});
    variants.push_back({"motion blur", MotionBlur(grey, 9)});
    variants.push_back({"side lit", SideLight(grey, 0.35, 1.1)});
    variants.push_back({"side lit other way", SideLight(grey, 1.1, 0.35)});
    variants.push_back({"turned", Yaw(grey, 0.2)});
    // Yaw squeezes the right side. Applying it to the mirrored picture and flipping the result
    // back squeezes the left side of the unmirrored face.
    cv::Mat turnedOther;
    cv::flip(Yaw(mirrored, 0.2), turnedOther, 1);
    variants.push_back({"turned other way", turnedOther});
    variants.push_back({"mirrored rotated 7 scaled 1.2", Scale(Rotate(mirrored, 7), 1.2)});
    variants.push_back(
        {"rotated -7 scaled 0.85 darker", Levels(Scale(Rotate(grey, -7), 0.85), 0.9, -20)});
    return variants;
}

// Runs work(0) to work(count - 1) on several threads and returns when they are finished. Calls
// overlap and come in no fixed order, so `work` should write only to data belonging to its index,
// and no exception may leave it, since that would end the program.
void ForEachIndex(size_t count, const std::function<void(size_t)>& work) {
    // hardware_concurrency may report 0; the outer max still gives one thread. With count 0 that
    // thread finds nothing to do.
    const size_t threads =
        std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), count));
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // The atomic increment hands an index to exactly one thread, and a slow item does not
            // hold up the others. A thread stops once it draws a number at or beyond count.
            for (size_t i = next++; i < count; i = next++) work(i);
        });
    }
    // The workers hold references to local variables, so they must be joined before the function
    // returns.
    for (auto& thread : pool) thread.join();
}

// Detector confidence above which every detection of a picture is used; below
// it only the best one.
constexpr double kConfidentFace = 0.5;

// Appends the given box first and marks it as not jittered. With a positive jitter ten more
// follow: eight shifts, one grown and one shrunk, eleven boxes per face in total.
void AddBoxes(FaceSet& set, size_t image, const dlib::rectangle& face, long jitter) {
    set.boxes.push_back({image, face, false});
    // This return also protects the loops below, which step by `jitter` and would not end with a
    // step of 0.
    if (jitter <= 0)
        return;
    // Both loops take three values, -4, 0 and 4 for a jitter of 4. Of the nine pairs, (0, 0) is
    // left out because it is the box already added.
    for (long dy = -jitter; dy <= jitter; dy += jitter) {
        for (long dx = -jitter; dx <= jitter; dx += jitter) {
            if (dx || dy)
                set.boxes.push_back({image, dlib::translate_rect(face, dx, dy), true});
        }
    }
    set.boxes.push_back({image, dlib::grow_rect(face, jitter), true});
    set.boxes.push_back({image, dlib::shrink_rect(face, jitter), true});
}

double Distance(const dlib::dpoint& a, const dlib::dpoint& b) {
    return dlib::length(a - b);
}

}  // namespace

// Pictures enter the set only after a face was found in them, so FaceBox::image counts stored
// variants, not input files.
FaceSet BuildFaceSet(const std::vector<std::string>& files, const FaceSetOptions& options,
                     std::ostream& log) {
    FaceSet set;
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    for (const auto& file : files) {
        cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
        // cv::imread reports a missing or undecodable file by returning an empty matrix, so the
        // check has to be made here.
        if (grey.empty())
            throw std::runtime_error("cannot read picture " + file);
        for (auto& variant : Variants(grey, options.augment)) {
            // Done before detection, so that the detector and the later predictions read the same
            // stored pixels.
            if (!variant.grey.isContinuous())
                variant.grey = variant.grey.clone();
            std::vector<dlib::rect_detection> found;
            detector(GreyView(variant.grey), found);
            const std::string label = file + " (" + variant.name + ")";
            if (found.empty()) {
                log << "no face found in " << label << "; skipped\n";
                continue;
            }
            // Confident detections are faces; the astronaut picture also has a
            // weak one on her suit, which would only measure noise.
            std::vector<dlib::rectangle> faces;
            // Confidences of 1.8, 0.6 and 0.1 give the first two boxes; 0.3 and 0.1 give none
            // here, and the fallback below picks 0.3.
            for (const auto& d : found) {
                if (d.detection_confidence >= kConfidentFace)
                    faces.push_back(d.rect);
            }
            if (faces.empty()) {
                faces.push_back(
                    std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
                        return a.detection_confidence < b.detection_confidence;
                    })->rect);
            }
            // Taken before the push, so it is the index the new picture is about to get. The label
            // is pushed along with it to keep both lists parallel.
            const size_t image = set.images.size();
            set.images.push_back(variant.grey);
            set.labels.push_back(label);
            for (const dlib::rectangle& face : faces) AddBoxes(set, image, face, options.jitter);
        }
    }
    return set;
}
// The schedule must already fit the model (see CheckSchedule), because PredictShape indexes levels
// and trees without checking.
std::vector<dlib::matrix<float, 0, 1>> PredictAll(const PredictorData& data,
                                                  const Schedule& schedule, const FaceSet& faces) {
    // Sized up front: threads then write to separate elements and the vector is not reallocated
    // beneath them.
    std::vector<dlib::matrix<float, 0, 1>> shapes(faces.boxes.size());
    ForEachIndex(faces.boxes.size(), [&](size_t i) {
        const FaceBox& face = faces.boxes[i];
        shapes[i] = PredictShape(data, schedule, GreyView(faces.images[face.image]), face.box);
    });
    return shapes;
}

std::vector<std::vector<dlib::point>> PredictAll(const dlib::shape_predictor& predictor,
                                                 const FaceSet& faces) {
    std::vector<std::vector<dlib::point>> points(faces.boxes.size());
    ForEachIndex(faces.boxes.size(), [&](size_t i) {
        const FaceBox& face = faces.boxes[i];
        const dlib::full_object_detection found =
            predictor(GreyView(faces.images[face.image]), face.box);
        for (unsigned long k = 0; k < found.num_parts(); ++k) points[i].push_back(found.part(k));
    });
    return points;
}

// Shape i is read against box i, so `shapes` must come from this same set. The whole-pixel form
// repeats dlib's rounding, for comparison with points from a stock predictor.
std::vector<std::vector<dlib::dpoint>> ImagePoints(
    const std::vector<dlib::matrix<float, 0, 1>>& shapes, const FaceSet& faces, bool wholePixels) {
    std::vector<std::vector<dlib::dpoint>> points(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        const dlib::rectangle& box = faces.boxes[i].box;
        if (!wholePixels) {
            points[i] = ToImagePoints(shapes[i], box);
            continue;
        }
        for (const dlib::point& p : ToDlibPoints(shapes[i], box)) points[i].emplace_back(p);
    }
    return points;
}

// Sums six points around each eye, divides by six to get the centres, and returns the distance
// between them. Centres at (100, 120) and (160, 200) give 100.
double InterOcular(const std::vector<dlib::dpoint>& points) {
    if (points.size() != 68)
        throw std::invalid_argument("inter-ocular distance needs 68 points");
    dlib::dpoint right, left;
    for (size_t k = 36; k < 42; ++k) right += points[k];
    for (size_t k = 42; k < 48; ++k) left += points[k];
    return Distance(right / 6.0, left / 6.0);
}

// A group without boxes has mean 0, so with jitter switched off this is the detector mean.
double DeviationReport::Worst() const {
    return std::max(detector.mean, jittered.mean);
}

namespace {

// Both values are already divided by the eye distance, so faces of different sizes can be
// compared.
struct BoxDeviation {
    double mean = 0;
    double worstPoint = 0;
};

// The arguments are not interchangeable: the eye distance comes from `full`, which must therefore
// hold 68 points per box. With eyes 60 pixels apart, a point that is off by 3 pixels counts as
// 0.05.
std::vector<BoxDeviation> Deviations(const std::vector<std::vector<dlib::dpoint>>& full,
                                     const std::vector<std::vector<dlib::dpoint>>& compacted) {
    if (compacted.size() != full.size())
        throw std::invalid_argument("box counts differ");
    std::vector<BoxDeviation> out(full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        if (compacted[i].size() != full[i].size())
            throw std::invalid_argument("point counts differ");
        const double eyes = InterOcular(full[i]);
        double sum = 0;
        for (size_t k = 0; k < full[i].size(); ++k) {
            const double d = Distance(full[i][k], compacted[i][k]) / eyes;
            sum += d;
            out[i].worstPoint = std::max(out[i].worstPoint, d);
        }
        out[i].mean = sum / static_cast<double>(full[i].size());
    }
    return out;
}

}  // namespace

std::vector<double> BoxDeviations(const std::vector<std::vector<dlib::dpoint>>& full,
                                  const std::vector<std::vector<dlib::dpoint>>& compacted) {
    std::vector<double> means;
    for (const auto& d : Deviations(full, compacted)) means.push_back(d.mean);
    return means;
}

DeviationReport CompareShapes(const std::vector<std::vector<dlib::dpoint>>& full,
                              const std::vector<std::vector<dlib::dpoint>>& compacted,
                              const FaceSet& faces) {
    // Deviations checks `compacted` against `full`, so together the two checks make all three
    // counts equal.
    if (full.size() != faces.boxes.size())
        throw std::invalid_argument("one set of points per face box is needed");
    const std::vector<BoxDeviation> boxes = Deviations(full, compacted);
    DeviationReport report;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Picks the group this box belongs to. Its mean serves as a running sum until the loop
        // below divides it: box means of 0.01 and 0.03 end as mean 0.02 and max 0.03.
        Deviation& into = faces.boxes[i].jittered ? report.jittered : report.detector;
        into.mean += boxes[i].mean;
        into.max = std::max(into.max, boxes[i].mean);
        into.maxPoint = std::max(into.maxPoint, boxes[i].worstPoint);
        ++into.boxes;
    }
    for (Deviation* d : {&report.detector, &report.jittered}) {
        // A group without boxes keeps its zeros instead of dividing by zero.
        if (d->boxes)
            d->mean /= static_cast<double>(d->boxes);
    }
    return report;
}

}  // namespace compact
