#include "cat_data.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

namespace cattools {

namespace fs = std::filesystem;

NinePoints ParseCatAnnotation(const std::string& text) {
    std::istringstream in(text);
    double count = 0;
    if (!(in >> count) || count != kNinePoints) {
        throw std::runtime_error("a cat annotation starts with the point count 9");
    }
    NinePoints points{};
    for (int i = 0; i < kNinePoints; ++i) {
        double x = 0, y = 0;
        if (!(in >> x >> y)) {
            throw std::runtime_error("a cat annotation holds 9 points; point " +
                                     std::to_string(i + 1) + " is missing or not a number");
        }
        points[static_cast<size_t>(i)] = Point(x, y);
    }
    std::string rest;
    if (in >> rest)
        throw std::runtime_error("a cat annotation holds 9 points, found more: '" + rest + "'");
    return points;
}

NinePoints ReadCatFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    try {
        return ParseCatAnnotation(text.str());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

int CountOutside(const NinePoints& points, long width, long height) {
    int outside = 0;
    for (const Point& p : points) {
        if (p.x() < 0 || p.y() < 0 || p.x() > width - 1 || p.y() > height - 1)
            ++outside;
    }
    return outside;
}

NinePoints MirrorNine(const NinePoints& points, long width) {
    // Index of each point's partner across the face's middle.
    static constexpr std::array<int, kNinePoints> kPartner = {
        kRightEye,      kLeftEye,      kMouth,      kRightEarOuter, kRightEarTip,
        kRightEarInner, kLeftEarInner, kLeftEarTip, kLeftEarOuter};
    NinePoints mirrored{};
    for (int i = 0; i < kNinePoints; ++i) {
        const Point& p = points[static_cast<size_t>(kPartner[static_cast<size_t>(i)])];
        mirrored[static_cast<size_t>(i)] = Point(static_cast<double>(width - 1) - p.x(), p.y());
    }
    return mirrored;
}

std::vector<Sample> ListDataset(const fs::path& root) {
    if (!fs::is_directory(root))
        throw std::runtime_error(root.string() + " is not a folder");
    std::map<std::string, Sample> byName;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".jpg")
            continue;
        fs::path cat = entry.path();
        cat += ".cat";
        if (!fs::exists(cat))
            continue;
        Sample sample;
        sample.image = entry.path();
        sample.name = entry.path().filename().string();
        sample.points = ReadCatFile(cat);
        auto [it, inserted] = byName.emplace(sample.name, sample);
        if (!inserted) {
            throw std::runtime_error("two photos are named " + sample.name + ": " +
                                     it->second.image.string() + " and " + sample.image.string());
        }
    }
    std::vector<Sample> samples;
    samples.reserve(byName.size());
    for (auto& [name, sample] : byName) samples.push_back(std::move(sample));
    return samples;
}

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

Part PartOf(std::string_view name) {
    const std::uint64_t bucket = NameHash(name) % 10;
    if (bucket <= 1)
        return Part::Test;
    if (bucket == 2)
        return Part::Validation;
    return Part::Train;
}

const char* PartName(Part part) {
    switch (part) {
        case Part::Train:
            return "training";
        case Part::Validation:
            return "validation";
        case Part::Test:
            return "test";
    }
    return "?";
}

std::vector<Sample> SamplesIn(const std::vector<Sample>& all, const std::vector<Part>& parts) {
    std::vector<Sample> chosen;
    for (const Sample& s : all) {
        if (std::find(parts.begin(), parts.end(), PartOf(s.name)) != parts.end())
            chosen.push_back(s);
    }
    return chosen;
}

Box FaceBox(const NinePoints& p) {
    static constexpr std::array<int, 7> kBoxPoints = {
        kLeftEye, kRightEye, kMouth, kLeftEarOuter, kLeftEarInner, kRightEarInner, kRightEarOuter};
    double left = p[kLeftEye].x(), right = left, top = p[kLeftEye].y(), bottom = top;
    for (int i : kBoxPoints) {
        const Point& q = p[static_cast<size_t>(i)];
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    }
    const double side = kBoxMargin * std::max(right - left, bottom - top);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    return Box{cx - side / 2, cy - side / 2, side, side};
}

Box ToBox(const dlib::rectangle& r) {
    return Box{static_cast<double>(r.left()), static_cast<double>(r.top()),
               static_cast<double>(r.width()), static_cast<double>(r.height())};
}

dlib::rectangle FaceBoxPixels(const NinePoints& points) {
    const Box box = FaceBox(points);
    const long side = std::max(1L, std::lround(box.w));
    const long left = std::lround(box.x);
    const long top = std::lround(box.y);
    return dlib::rectangle(left, top, left + side - 1, top + side - 1);
}

namespace {

// Shape constants of the map, in eye distances (see README.md).
constexpr double kEyeRadiusAlong = 0.20;   // half the eye ring's width
constexpr double kEyeRadiusAcross = 0.14;  // half its height
constexpr double kMouthCentreDrop = 0.20;  // mouth rings' centre below the mouth point
constexpr double kOuterMouthAlong = 0.24, kOuterMouthAcross = 0.11;
constexpr double kInnerMouthAlong = 0.15, kInnerMouthAcross = 0.05;
constexpr double kChinDrop = 0.45;  // chin (jaw point 8) below the mouth point
constexpr double kJawDrop = 0.45;   // jaw ends (0, 16) below the outer ear bases
// Lower nose 31..35 around the mouth point (along, across); 33 is the mouth point.
constexpr std::array<std::array<double, 2>, 5> kLowerNose = {
    {{-0.17, -0.12}, {-0.09, -0.04}, {0, 0}, {0.09, -0.04}, {0.17, -0.12}}};
// Nose bridge 27..30: fractions of the way from the eyes' midpoint to the mouth point.
constexpr std::array<double, 4> kBridge = {0.0, 0.25, 0.5, 0.75};

Point Bezier2(const Point& a, const Point& control, const Point& b, double t) {
    return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * control + t * t * b;
}

Point Bezier3(const Point& a, const Point& c1, const Point& c2, const Point& b, double t) {
    const double s = 1 - t;
    return s * s * s * a + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * b;
}

}  // namespace

Shape68 MapTo68(const NinePoints& p) {
    const Point left = p[kLeftEye], right = p[kRightEye], mouth = p[kMouth];
    const double d = std::max(1e-6, (right - left).length());
    const Point u = (right - left) / d;  // along the eye line, image left to right
    const Point v(-u.y(), u.x());        // across it, pointing down the face
    const Point mid = (left + right) / 2;
    auto at = [&](const Point& origin, double along, double across) {
        return origin + d * (along * u + across * v);
    };
    Shape68 s{};

    // Jaw 0..16: a cubic curve from below the left outer ear base round the chin
    // to below the right outer ear base; both inner control points are the ends
    // moved by the same vector, chosen so that the curve's middle (8) is the chin.
    const Point jawStart = at(p[kLeftEarOuter], 0, kJawDrop);
    const Point jawEnd = at(p[kRightEarOuter], 0, kJawDrop);
    const Point chin = at(mouth, 0, kChinDrop);
    const Point pull = (4.0 / 3.0) * (chin - (jawStart + jawEnd) / 2);
    for (int i = 0; i <= 16; ++i) {
        s[static_cast<size_t>(i)] =
            Bezier3(jawStart, jawStart + pull, jawEnd + pull, jawEnd, i / 16.0);
    }
    // Brows 17..21 and 22..26: from the outer to the inner ear base (and from
    // the inner to the outer one on the right), bowed up towards the ear tip: a
    // quadratic curve whose control point is the tip, so 19 and 24 lie halfway
    // between the bases' midpoint and the tip.
    for (int i = 0; i < 5; ++i) {
        const double t = i / 4.0;
        s[static_cast<size_t>(17 + i)] =
            Bezier2(p[kLeftEarOuter], p[kLeftEarTip], p[kLeftEarInner], t);
        s[static_cast<size_t>(22 + i)] =
            Bezier2(p[kRightEarInner], p[kRightEarTip], p[kRightEarOuter], t);
    }
    // Nose bridge 27..30 from between the eyes towards the mouth point.
    for (size_t i = 0; i < kBridge.size(); ++i) s[27 + i] = mid + kBridge[i] * (mouth - mid);
    // Lower nose 31..35 around the mouth point; 33 is the mouth point itself.
    for (size_t i = 0; i < kLowerNose.size(); ++i)
        s[31 + i] = at(mouth, kLowerNose[i][0], kLowerNose[i][1]);
    // Eyes 36..41 and 42..47: six-point rings centred on the eye points, from
    // the ring's left corner over the top to its right corner and back below.
    // The six angles are symmetric, so each ring's mean is its eye point.
    for (int k = 0; k < 6; ++k) {
        const double a = std::numbers::pi * (1.0 - k / 3.0);  // 180, 120, 60, 0, -60, -120 degrees
        const double along = kEyeRadiusAlong * std::cos(a),
                     across = -kEyeRadiusAcross * std::sin(a);
        s[static_cast<size_t>(36 + k)] = at(left, along, across);
        s[static_cast<size_t>(42 + k)] = at(right, along, across);
    }
    // Outer mouth 48..59 (12 points, 30 degrees apart) and inner mouth 60..67
    // (8 points, 45 degrees apart): rings centred below the mouth point, from the
    // left corner over the top lip to the right corner and back along the lower.
    const Point mouthCentre = at(mouth, 0, kMouthCentreDrop);
    for (int k = 0; k < 12; ++k) {
        const double a = std::numbers::pi * (1.0 - k / 6.0);
        s[static_cast<size_t>(48 + k)] =
            at(mouthCentre, kOuterMouthAlong * std::cos(a), -kOuterMouthAcross * std::sin(a));
    }
    for (int k = 0; k < 8; ++k) {
        const double a = std::numbers::pi * (1.0 - k / 4.0);
        s[static_cast<size_t>(60 + k)] =
            at(mouthCentre, kInnerMouthAlong * std::cos(a), -kInnerMouthAcross * std::sin(a));
    }
    return s;
}

NinePoints NineFrom68(const Shape68& s) {
    auto ringMean = [&](size_t first) {
        Point sum(0, 0);
        for (size_t i = first; i < first + 6; ++i) sum += s[i];
        return sum / 6.0;
    };
    NinePoints p{};
    p[kLeftEye] = ringMean(36);
    p[kRightEye] = ringMean(42);
    p[kMouth] = s[33];
    p[kLeftEarOuter] = s[17];
    p[kLeftEarInner] = s[21];
    p[kLeftEarTip] = 2 * s[19] - (s[17] + s[21]) / 2;
    p[kRightEarInner] = s[22];
    p[kRightEarOuter] = s[26];
    p[kRightEarTip] = 2 * s[24] - (s[22] + s[26]) / 2;
    return p;
}

const std::array<int, kShapePoints>& MirrorIndex68() {
    static const std::array<int, kShapePoints> table = [] {
        std::array<int, kShapePoints> m{};
        for (int i = 0; i < kShapePoints; ++i) {
            int j = i;
            if (i <= 16)
                j = 16 - i;  // jaw
            else if (i <= 26)
                j = 43 - i;  // brows: 17 <-> 26
            else if (i <= 30)
                j = i;  // nose bridge
            else if (i <= 35)
                j = 66 - i;  // lower nose: 31 <-> 35
            else if (i <= 39)
                j = 81 - i;  // eyes: 36 <-> 45 .. 39 <-> 42
            else if (i <= 41)
                j = 87 - i;  // 40 <-> 47, 41 <-> 46
            else if (i <= 45)
                j = 81 - i;
            else if (i <= 47)
                j = 87 - i;
            else if (i <= 54)
                j = 102 - i;  // outer mouth: 48 <-> 54
            else if (i <= 59)
                j = 114 - i;  // 55 <-> 59
            else if (i <= 64)
                j = 124 - i;  // inner mouth: 60 <-> 64
            else
                j = 132 - i;  // 65 <-> 67
            m[static_cast<size_t>(i)] = j;
        }
        return m;
    }();
    return table;
}

double IoU(const Box& a, const Box& b) {
    const double iw = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double ih = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    if (iw <= 0 || ih <= 0)
        return 0;
    const double inter = iw * ih;
    const double uni = a.w * a.h + b.w * b.h - inter;
    return uni > 0 ? inter / uni : 0;
}

HitCount CountHits(const std::vector<Box>& faces, const std::vector<Box>& detections) {
    HitCount count;
    count.faces = static_cast<long>(faces.size());
    count.detections = static_cast<long>(detections.size());
    std::vector<bool> taken(faces.size(), false);
    for (const Box& det : detections) {
        double best = kHitIoU;
        long bestFace = -1;
        for (size_t i = 0; i < faces.size(); ++i) {
            const double iou = IoU(det, faces[i]);
            if (!taken[i] && iou >= best) {
                best = iou;
                bestFace = static_cast<long>(i);
            }
        }
        if (bestFace >= 0) {
            taken[static_cast<size_t>(bestFace)] = true;
            ++count.hits;
        }
    }
    return count;
}

void LoadGrey(const fs::path& path, dlib::array2d<unsigned char>& image) {
    cv::Mat grey = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        throw std::runtime_error("cannot read the picture " + path.string());
    image.set_size(grey.rows, grey.cols);
    for (int r = 0; r < grey.rows; ++r) {
        const unsigned char* row = grey.ptr<unsigned char>(r);
        std::copy(row, row + grey.cols, &image[r][0]);
    }
}

}  // namespace cattools
