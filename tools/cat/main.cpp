// umbrascan-model-tool: trains and scores the cat-face models.
//
//   umbrascan-model-tool describe        [--data DIR]
//   umbrascan-model-tool train-detector  --out FILE [--data DIR] [--c 16,64,256] [--window 80]
//   [--epsilon 0.01] umbrascan-model-tool train-predictor --out FILE [--data DIR] [--parts
//   train+validation] [--trees N] ... umbrascan-model-tool evaluate        [--data DIR] [--detector
//   FILE] [--cascade XML] [--predictor FILE]
//                                        [--part test]
//   umbrascan-model-tool draw-map        --image FILE --points "x1 y1 ... x9 y9" --out FILE.png
//   [--size 256]
//                                        [--predictor FILE]
//
// Every command takes --threads N (default: all cores).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include <dlib/opencv/cv_image.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tool.h"

namespace cattools {

namespace {

// Gathers all its figures in one pass over the photos, then prints them. The pictures are loaded
// only for their sizes, which decide what counts as outside; `pictures[i]` belongs to `all[i]`, so
// the two must keep the same order.
int RunDescribe(const Options& options) {
    options.Allow({"data", "threads"});
    const unsigned threads = ThreadCount(options);
    const std::vector<Sample> all = ListDataset(options.Get("data", DefaultDataDir()));
    const std::vector<cv::Mat> pictures = LoadGreyPictures(all, threads);
    long parts[3] = {0, 0, 0};
    long outsidePictures = 0, outsidePoints = 0, boxOutside = 0;
    std::vector<double> sides;
    std::array<Point, kNinePoints> meanFrame{};
    for (size_t i = 0; i < all.size(); ++i) {
        const Sample& s = all[i];
        // Indexes by the enum's value, so `parts` is in the order Train, Validation, Test.
        // Reordering `Part` would put the counts under the wrong words in the first line printed.
        ++parts[static_cast<int>(PartOf(s.name))];
        const int out = CountOutside(s.points, pictures[i].cols, pictures[i].rows);
        // Adds 1 for a photo with at least one outside point, however many it has; the next line
        // adds the points themselves.
        outsidePictures += out > 0;
        outsidePoints += out;
        const Box box = FaceBox(s.points);
        // The face box is square, so its width alone stands for its side.
        sides.push_back(box.w);
        // The box is in continuous coordinates, so one that ends exactly on the picture's edge
        // still counts as inside.
        if (box.x < 0 || box.y < 0 || box.x + box.w > pictures[i].cols ||
            box.y + box.h > pictures[i].rows)
            ++boxOutside;
        // Puts each face into its own eye frame, so that position, size and tilt drop out before
        // averaging. With eyes at (100,100) and (200,100) and the mouth at (150,180), d is 100,
        // mid is (150,100), u is (1,0) and v is (0,1), which points down because y grows
        // downwards. The mouth becomes (0, 0.8). The eyes come out at (-0.5, 0) and (0.5, 0) for
        // every face, so their printed means are a check on the arithmetic.
        const Point l = s.points[kLeftEye], r = s.points[kRightEye];
        const double d = (r - l).length();
        const Point u = (r - l) / d, v(-u.y(), u.x()), mid = (l + r) / 2;
        for (size_t k = 0; k < kNinePoints; ++k) {
            const Point q = s.points[k] - mid;
            // Each photo adds its share already divided by the number of photos, so the sum is the
            // mean when the loop ends.
            meanFrame[k] += Point(q.dot(u) / d, q.dot(v) / d) / static_cast<double>(all.size());
        }
    }
    // `quantile` picks by position, so the sides must be sorted before it is called.
    std::sort(sides.begin(), sides.end());
    auto quantile = [&](double q) {
        // Rounds the position down and does not interpolate: with 10 sides, q = 0.25 gives 2.25
        // and so the third smallest. q = 1 gives the last element, the largest side.
        return sides[static_cast<size_t>(q * static_cast<double>(sides.size() - 1))];
    };
    std::printf("%zu photos: %ld training, %ld validation, %ld test\n", all.size(), parts[0],
                parts[1], parts[2]);
    std::printf(
        "%ld photos have %ld points outside the picture; %ld face boxes reach past the picture's "
        "edge\n",
        outsidePictures, outsidePoints, boxOutside);
    std::printf(
        "face box side: min %.0f, 5%% %.0f, 25%% %.0f, median %.0f, 75%% %.0f, max %.0f px; %ld "
        "below 80 px\n",
        quantile(0), quantile(0.05), quantile(0.25), quantile(0.5), quantile(0.75), quantile(1),
        static_cast<long>(
            std::count_if(sides.begin(), sides.end(), [](double s) { return s < 80; })));
    std::printf(
        "mean position in eye distances (along the eye line, down the face) from the eyes' "
        "midpoint:\n");
    static const char* kNames[kNinePoints] = {
        "left eye",       "right eye",       "mouth",         "left ear outer", "left ear tip",
        "left ear inner", "right ear inner", "right ear tip", "right ear outer"};
    for (size_t k = 0; k < kNinePoints; ++k) {
        std::printf("  %-16s %+.3f %+.3f\n", kNames[k], meanFrame[k].x(), meanFrame[k].y());
    }
    return 0;
}

// Takes the points in the coordinates of the unscaled picture and multiplies them by `scale`, so
// `image` must already be resized by that same factor.
void DrawShape(cv::Mat& image, const Shape68& s, double scale, const cv::Scalar& colour) {
    auto at = [&](size_t i) { return cv::Point2d(s[i].x() * scale, s[i].y() * scale); };
    // Joins the points first to last, both included; `closed` adds the line from the last back to
    // the first.
    auto chain = [&](size_t first, size_t last, bool closed) {
        for (size_t i = first; i < last; ++i)
            cv::line(image, at(i), at(i + 1), colour, 1, cv::LINE_AA);
        if (closed)
            cv::line(image, at(last), at(first), colour, 1, cv::LINE_AA);
    };
    chain(0, 16, false);
    chain(17, 21, false);
    chain(22, 26, false);
    chain(27, 30, false);
    // Starts at 30 again, the end of the chain before, so the loop 30..35 hangs from that line's
    // lower end.
    chain(30, 35, true);
    chain(36, 41, true);
    chain(42, 47, true);
    chain(48, 59, true);
    chain(60, 67, true);
    for (size_t i = 0; i < kShapePoints; ++i)
        cv::circle(image, at(i), 2, colour, cv::FILLED, cv::LINE_AA);
}

// Draws the 68 points that the map makes of nine given points (green, with the
// nine as red rings) and, with --predictor, the predictor's 68 points started
// from the rule box (yellow), on a copy of the picture shrunk to --size pixels.
int RunDrawMap(const Options& options) {
    options.Allow({"image", "points", "out", "size", "predictor", "threads"});
    const std::string imagePath = options.Get("image", ""), out = options.Get("out", "");
    if (imagePath.empty() || out.empty())
        throw std::runtime_error("draw-map needs --image FILE and --out FILE");
    cv::Mat picture = cv::imread(imagePath, cv::IMREAD_COLOR);
    if (picture.empty())
        throw std::runtime_error("cannot read the picture " + imagePath);
    // The option holds just the 18 coordinates; the parser expects the count in front. A missing
    // or short list therefore ends in its exception.
    NinePoints nine = ParseCatAnnotation("9 " + options.Get("points", ""));
    // Points that lie outside the picture (ear tips, a chin below the frame)
    // are drawn on a grey border added around it.
    int padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
    // Finds how far each side must grow to leave 6 picture pixels around every point. A point at x
    // = -10 asks for 16 on the left, one at x = 2 for 4; the 0 each side starts from means a point
    // well inside asks for nothing.
    for (const Point& p : MapTo68(nine)) {
        padLeft = std::max(padLeft, static_cast<int>(std::ceil(6 - p.x())));
        padTop = std::max(padTop, static_cast<int>(std::ceil(6 - p.y())));
        padRight = std::max(padRight, static_cast<int>(std::ceil(p.x() + 6 - picture.cols)));
        padBottom = std::max(padBottom, static_cast<int>(std::ceil(p.y() + 6 - picture.rows)));
    }
    // The nine need their own pass: an ear tip is not among the 68 points but lies beyond 19 or
    // 24, which sit halfway between the tip and the middle of the ear's base.
    for (const Point& p : nine) {
        padLeft = std::max(padLeft, static_cast<int>(std::ceil(6 - p.x())));
        padTop = std::max(padTop, static_cast<int>(std::ceil(6 - p.y())));
        padRight = std::max(padRight, static_cast<int>(std::ceil(p.x() + 6 - picture.cols)));
        padBottom = std::max(padBottom, static_cast<int>(std::ceil(p.y() + 6 - picture.rows)));
    }
    cv::copyMakeBorder(picture, picture, padTop, padBottom, padLeft, padRight, cv::BORDER_CONSTANT,
                       cv::Scalar(96, 96, 96));
    // The border moved the picture's origin, so the points move with it. Everything below, from
    // the predictor's start box to the drawing, relies on `nine` matching the padded picture.
    for (Point& p : nine) p += Point(padLeft, padTop);
    const double size = options.Number("size", 256);
    // The longer side, border included, becomes `size`: 800x600 at 256 gives a scale of 0.32 and a
    // 256x192 result.
    const double scale = size / std::max(picture.cols, picture.rows);
    cv::Mat small;
    cv::resize(picture, small, cv::Size(), scale, scale, cv::INTER_AREA);
    if (options.Has("predictor")) {
        dlib::shape_predictor predictor;
        dlib::deserialize(options.Get("predictor", "")) >> predictor;
        cv::Mat grey;
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        // The predictor works on the padded picture at full size, not on the small copy;
        // `DrawShape` scales its points afterwards. `cv_image` only refers to the pixels of
        // `grey`, which must stay alive during the call.
        const auto found = predictor(dlib::cv_image<unsigned char>(grey), FaceBoxPixels(nine));
        Shape68 s{};
        for (size_t k = 0; k < kShapePoints; ++k)
            s[k] = Point(found.part(k).x(), found.part(k).y());
        // OpenCV colours are in the order blue, green, red.
        DrawShape(small, s, scale, cv::Scalar(0, 220, 255));
    }
    // Drawn after the predictor's shape, so where the two overlap the mapped points stay visible
    // on top.
    DrawShape(small, MapTo68(nine), scale, cv::Scalar(60, 230, 60));
    for (const Point& p : nine) {
        cv::circle(small, cv::Point2d(p.x() * scale, p.y() * scale), 4, cv::Scalar(40, 40, 255), 1,
                   cv::LINE_AA);
    }
    // Also shows the rule box in blue, the same box the predictor starts from, there rounded to
    // whole pixels.
    const Box box = FaceBox(nine);
    cv::rectangle(small, cv::Rect2d(box.x * scale, box.y * scale, box.w * scale, box.h * scale),
                  cv::Scalar(255, 160, 0), 1, cv::LINE_AA);
    // PNG is lossless, so level 9 costs time and saves space without changing the picture.
    if (!cv::imwrite(out, small, {cv::IMWRITE_PNG_COMPRESSION, 9}))
        throw std::runtime_error("cannot write " + out);
    std::printf("wrote %s (%dx%d)\n", out.c_str(), small.cols, small.rows);
    return 0;
}

// One literal joined from pieces, so `UMBRASCAN_CAT_DATA_DEFAULT` has to expand to a quoted
// string.
const char* kUsage =
    "usage: umbrascan-model-tool COMMAND [--option value ...]\n"
    "  describe          counts, split sizes, face box sizes and the mean face of the photos\n"
    "  train-detector    --out FILE.svm [--c 16,64,256] [--window 80] [--epsilon 0.01] [--parts "
    "train+validation]\n"
    "  train-predictor   --out FILE.dat [--parts train+validation] [--cascade-depth 16] "
    "[--tree-depth 2]\n"
    "                    [--trees 240] [--nu 0.3] [--oversampling 30] [--feature-pool 800] "
    "[--test-splits 40]\n"
    "                    [--jitter 0.05] [--padding 0.2] [--lambda 0.1] [--turns A,B] [--seed "
    "TEXT]\n"
    "                    [--score-on validation]\n"
    "  evaluate          [--detector FILE.svm] [--cascade FILE.xml] [--predictor FILE.dat] [--part "
    "test]\n"
    "  draw-map          --image FILE --points \"x1 y1 ... x9 y9\" --out FILE.png [--size 256] "
    "[--predictor FILE]\n"
    "every command: [--data DIR] (default $UMBRASCAN_CAT_DATA or " UMBRASCAN_CAT_DATA_DEFAULT
    ") "
    "[--threads N]\n";

}  // namespace

}  // namespace cattools

// Exit codes: 0 for success or requested help, 1 when a command throws, 2 when the command is
// missing or unknown.
int main(int argc, char** argv) {
    using namespace cattools;
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        // Help that was asked for goes to stdout; with no command at all the same text is an error
        // message and goes to stderr.
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // Declared outside the `try` because the handler prints it.
    const std::string command = argv[1];
    try {
        // Parsing starts at argument 2, after the command. It sits inside the `try`, and before
        // the command is compared, so an exception from parsing is reported even when the command
        // is unknown.
        const Options options(argc, argv, 2);
        if (command == "describe")
            return RunDescribe(options);
        if (command == "train-detector")
            return RunTrainDetector(options);
        if (command == "train-predictor")
            return RunTrainPredictor(options);
        if (command == "evaluate")
            return RunEvaluate(options);
        if (command == "draw-map")
            return RunDrawMap(options);
        std::fprintf(stderr, "unknown command '%s'\n%s", command.c_str(), kUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "umbrascan-model-tool %s: %s\n", command.c_str(), e.what());
        return 1;
    }
}
