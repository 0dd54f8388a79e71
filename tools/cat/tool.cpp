/*
 * Turns command-line text into typed settings, loads a part's photos, and measures detectors and
 * shape predictors against annotated faces. Loading and scoring share one worker pool: threads
 * claim sample indices and write results into the slot for that index, and the totals are added up
 * after the threads have joined, so the sums need no lock. Samples, pictures and any supplied
 * boxes are therefore parallel lists that must keep the same order and length. The geometry
 * helpers measure a face's tilt and turn a picture together with its points. Bad options and
 * unreadable pictures are reported as std::runtime_error.
 */
#include "tool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <dlib/opencv/cv_image.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace cattools {

Options::Options(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) {
        std::string key = argv[i];
        if (key.rfind("--", 0) != 0)
            throw std::runtime_error("expected an option, not '" + key + "'");
        key = key.substr(2);
        // Only a leading double dash marks the next word as another option, so a negative value
        // such as "--threshold -0.35" is still taken as the value. A repeated key keeps its last
        // value.
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
            values_[key] = argv[++i];
        } else {
            values_[key] = "1";
        }
    }
}

std::string Options::Get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

double Options::Number(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(it->second, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // std::stod stops at the first character it cannot use, so "12px" gives used = 2 against a
    // size of 4 and is refused rather than read as 12. Values out of range for a double throw
    // inside stod and end up here as well.
    if (used != it->second.size())
        throw std::runtime_error("--" + key + " takes a number, not '" + it->second + "'");
    return value;
}

std::vector<double> Options::Numbers(const std::string& key,
                                     const std::vector<double>& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    std::vector<double> numbers;
    std::stringstream in(it->second);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t used = 0;
        double value = 0;
        try {
            value = std::stod(item, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The used == 0 test catches empty items, whose size is also 0: "16,,64" is refused. A
        // trailing comma passes, because getline yields no item after it.
        if (used == 0 || used != item.size()) {
            throw std::runtime_error("--" + key + " takes numbers separated by commas, not '" +
                                     it->second + "'");
        }
        numbers.push_back(value);
    }
    if (numbers.empty())
        throw std::runtime_error("--" + key + " needs at least one number");
    return numbers;
}

// Keys are checked in the map's sorted order, so with several unknown options the alphabetically
// first one is named.
void Options::Allow(std::initializer_list<const char*> keys) const {
    for (const auto& [key, value] : values_) {
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) ==
            keys.end()) {
            throw std::runtime_error("unknown option --" + key);
        }
    }
}

unsigned ThreadCount(const Options& options) {
    const double asked = options.Number("threads", 0);
    if (asked >= 1)
        return static_cast<unsigned>(asked);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one thread.
    // A request below 1, including the default 0, also lands here.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string DefaultDataDir() {
    const char* env = std::getenv("UMBRASCAN_CAT_DATA");
    return env && *env ? env : UMBRASCAN_CAT_DATA_DEFAULT;
}

namespace {

// Calls work(i) for i in [0, n) on `threads` threads, each index once.
template <typename Work>
void ForEachIndex(size_t n, unsigned threads, Work&& work) {
    // The shared counter hands out indices on demand, so a slow picture does not hold up a fixed
    // share of the others. The order of the calls is not defined; work must write only to data
    // belonging to its index i or its thread t.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    std::exception_ptr failure;
    std::mutex failureLock;
    for (unsigned t = 0; t < std::max(1u, threads); ++t) {
        pool.emplace_back([&, t] {
            // An exception that left a thread function would end the program. The first one is
            // kept and rethrown in the caller after every join; the thread that threw stops, while
            // the others go on with the remaining indices.
            try {
                for (size_t i = next++; i < n; i = next++) work(i, t);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        });
    }
    for (std::thread& th : pool) th.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

std::vector<cv::Mat> LoadGreyPictures(const std::vector<Sample>& samples, unsigned threads) {
    std::vector<cv::Mat> pictures(samples.size());
    ForEachIndex(samples.size(), threads, [&](size_t i, unsigned) {
        pictures[i] = cv::imread(samples[i].image.string(), cv::IMREAD_GRAYSCALE);
        // cv::imread reports a missing or undecodable file by returning an empty Mat, not by
        // throwing.
        if (pictures[i].empty())
            throw std::runtime_error("cannot read the picture " + samples[i].image.string());
    });
    return pictures;
}

void ToDlib(const cv::Mat& grey, dlib::array2d<unsigned char>& image) {
    // cv_image is only a view of the Mat's pixels; assign_image copies them, so the result does
    // not depend on grey staying alive.
    dlib::assign_image(image, dlib::cv_image<unsigned char>(grey));
}

// Names are kept in the order given, repeats included: "train+test" gives Train, then Test. An
// empty name between two '+' is refused like any unknown one.
std::vector<Part> ParseParts(const std::string& text) {
    std::vector<Part> parts;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, '+')) {
        if (item == "train")
            parts.push_back(Part::Train);
        else if (item == "validation")
            parts.push_back(Part::Validation);
        else if (item == "test")
            parts.push_back(Part::Test);
        else
            throw std::runtime_error("a part is train, validation or test (joined by '+'), not '" +
                                     item + "'");
    }
    if (parts.empty())
        throw std::runtime_error("no part named");
    return parts;
}

std::vector<DetectorScore> ScoreDetector(const Detector& detector,
                                         const std::vector<Sample>& samples,
                                         const std::vector<cv::Mat>& pictures,
                                         const std::vector<double>& thresholds, unsigned threads,
                                         double pad) {
    // object_detector keeps scratch space, so each thread runs its own copy.
    std::vector<Detector> copies(std::max(1u, threads), detector);
    std::vector<std::vector<HitCount>> counts(samples.size(),
                                              std::vector<HitCount>(thresholds.size()));
    ForEachIndex(samples.size(), threads, [&](size_t i, unsigned t) {
        const int border =
            static_cast<int>(std::lround(pad * std::max(pictures[i].cols, pictures[i].rows)));
        // This shares the caller's pixels until a border is added. The bordered picture has a
        // different size, so copyMakeBorder allocates a new buffer and leaves pictures[i]
        // unchanged.
        cv::Mat padded = pictures[i];
        if (border > 0)
            cv::copyMakeBorder(pictures[i], padded, border, border, border, border,
                               cv::BORDER_REPLICATE);
        dlib::cv_image<unsigned char> view(padded);
        const std::vector<Box> faces = {FaceBox(samples[i].points)};
        for (size_t k = 0; k < thresholds.size(); ++k) {
            std::vector<dlib::rect_detection> found;
            copies[t](view, found, thresholds[k]);
            std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
                return a.detection_confidence > b.detection_confidence;
            });
            std::vector<Box> boxes;
            for (const auto& d : found)
                boxes.push_back(ToBox(dlib::translate_rect(d.rect, -border, -border)));
            // Boxes are first moved back to the coordinates of the unpadded picture, where the
            // annotated face lies: with pad 0.1 and a longer side of 400 the border is 40, so a
            // left edge found at 50 becomes 10. Boxes reaching into the border get negative
            // coordinates.
            counts[i][k] = CountHits(faces, boxes);
        }
    });
    std::vector<DetectorScore> scores(thresholds.size());
    for (size_t k = 0; k < thresholds.size(); ++k) {
        scores[k].threshold = thresholds[k];
        scores[k].pictures = static_cast<long>(samples.size());
        for (const auto& c : counts) scores[k].count += c[k];
    }
    return scores;
}

std::vector<dlib::rectangle> BestDetections(const Detector& detector,
                                            const std::vector<Sample>& samples,
                                            const std::vector<cv::Mat>& pictures, double threshold,
                                            unsigned threads) {
    std::vector<Detector> copies(std::max(1u, threads), detector);
    std::vector<dlib::rectangle> best(samples.size());
    ForEachIndex(samples.size(), threads, [&](size_t i, unsigned t) {
        dlib::cv_image<unsigned char> view(pictures[i]);
        const Box face = FaceBox(samples[i].points);
        // Starting at kHitIoU means a weaker overlap is never recorded and the entry stays an
        // empty rectangle. An overlap of exactly kHitIoU counts, and of two equal overlaps the
        // later one wins.
        double bestIoU = kHitIoU;
        for (const dlib::rectangle& r : copies[t](view, threshold)) {
            const double iou = IoU(face, ToBox(r));
            if (iou >= bestIoU) {
                bestIoU = iou;
                best[i] = r;
            }
        }
    });
    return best;
}

PredictorScore ScorePredictor(const dlib::shape_predictor& predictor,
                              const std::vector<Sample>& samples,
                              const std::vector<cv::Mat>& pictures, unsigned threads,
                              const std::vector<dlib::rectangle>* boxes) {
    std::vector<std::array<double, kNinePoints>> errors(samples.size());
    ForEachIndex(samples.size(), threads, [&](size_t i, unsigned) {
        dlib::cv_image<unsigned char> view(pictures[i]);
        const NinePoints& truth = samples[i].points;
        const dlib::full_object_detection shape =
            predictor(view, boxes ? (*boxes)[i] : FaceBoxPixels(truth));
        Shape68 s{};
        for (size_t k = 0; k < kShapePoints; ++k)
            s[k] = Point(shape.part(k).x(), shape.part(k).y());
        const NinePoints found = NineFrom68(s);
        const double eyes = (truth[kRightEye] - truth[kLeftEye]).length();
        // Dividing by the distance between the annotated eyes makes faces of different sizes
        // comparable: a miss of 3 pixels with the eyes 60 apart counts as 0.05.
        for (size_t k = 0; k < kNinePoints; ++k)
            errors[i][k] = (found[k] - truth[k]).length() / eyes;
    });
    PredictorScore score;
    score.faces = static_cast<long>(samples.size());
    for (const auto& e : errors) {
        for (size_t k = 0; k < kNinePoints; ++k) score.perPoint[k] += e[k];
    }
    double sum = 0;
    for (double& p : score.perPoint) {
        // The sum takes each point's total before the next line turns it into a mean, so score.all
        // must divide by faces times points. With no faces both divisors become 1 and the scores
        // stay 0.
        sum += p;
        p /= std::max(1L, score.faces);
    }
    score.all = sum / std::max(1L, score.faces * kNinePoints);
    return score;
}

// A right eye 10 pixels across and 10 down from the left one gives 45. atan2 keeps the quadrant,
// so a face turned past 90 degrees is told apart from an upright one.
double RollDegrees(const NinePoints& p) {
    const Point d = p[kRightEye] - p[kLeftEye];
    return std::atan2(d.y(), d.x()) * 180 / std::numbers::pi;
}

void Turn(cv::Mat& picture, NinePoints& points, double degrees) {
    const cv::Point2f centre(picture.cols / 2.0f, picture.rows / 2.0f);
    // OpenCV's positive angle turns the picture anticlockwise as seen, which
    // lowers the tilt (y points down), hence the minus.
    cv::Mat turn = cv::getRotationMatrix2D(centre, -degrees, 1.0);
    const cv::Rect2f bounds =
        cv::RotatedRect(centre, picture.size(), static_cast<float>(-degrees)).boundingRect2f();
    // Moves the old centre to the middle of the enlarged canvas. A 100x50 picture turned by 90
    // degrees needs about 50x100, so x shifts by 25 - 50 = -25 and y by 50 - 25 = 25. This must
    // come before the warp and the point loop, which both use the matrix.
    turn.at<double>(0, 2) += bounds.width / 2.0 - centre.x;
    turn.at<double>(1, 2) += bounds.height / 2.0 - centre.y;
    cv::Mat turned;
    cv::warpAffine(picture, turned, turn,
                   cv::Size(static_cast<int>(std::ceil(bounds.width)),
                            static_cast<int>(std::ceil(bounds.height))),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(128));
    // Only the caller's Mat header is replaced. Other Mats sharing the old pixels, such as the
    // list Prepare takes its pictures from, still see the unturned picture.
    picture = turned;
    for (Point& p : points) {
        // warpAffine treats the matrix as the map from source to result, so the same matrix
        // carries the points. Both coordinates are computed from the old p before it is
        // overwritten.
        p = Point(
            turn.at<double>(0, 0) * p.x() + turn.at<double>(0, 1) * p.y() + turn.at<double>(0, 2),
            turn.at<double>(1, 0) * p.x() + turn.at<double>(1, 1) * p.y() + turn.at<double>(1, 2));
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    // steady_clock never runs backwards, so changes to the system time do not distort the
    // durations.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace cattools
