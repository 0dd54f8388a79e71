#include "icon_canvas.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace icons {
namespace {

constexpr int kSupersample = 4;
constexpr int kShift = 4;  // sub-pixel bits for OpenCV's drawing
constexpr int kOne = 1 << kShift;

}  // namespace

IconCanvas::IconCanvas(int size)
    : size_(size),
      scale_(static_cast<float>(size * kSupersample) / kGrid),
      mask_(size * kSupersample, size * kSupersample, CV_8UC1, cv::Scalar(0)) {}

cv::Point IconCanvas::Px(cv::Point2f p) const {
    return {static_cast<int>(std::lround(p.x * scale_ * kOne)),
            static_cast<int>(std::lround(p.y * scale_ * kOne))};
}

int IconCanvas::Units(float gridUnits) const {
    return std::max(1, static_cast<int>(std::lround(gridUnits * scale_)));
}

void IconCanvas::Line(cv::Point2f a, cv::Point2f b) {
    cv::line(mask_, Px(a), Px(b), cv::Scalar(255), Units(kStroke), cv::LINE_AA, kShift);
}

void IconCanvas::Polyline(const std::vector<cv::Point2f>& points, bool closed) {
    std::vector<cv::Point> px;
    for (const auto& p : points) px.push_back(Px(p));
    // Segment by segment: round joins at every corner.
    for (size_t i = 0; i + 1 < px.size(); ++i) {
        cv::line(mask_, px[i], px[i + 1], cv::Scalar(255), Units(kStroke), cv::LINE_AA, kShift);
    }
    if (closed && px.size() > 2) {
        cv::line(mask_, px.back(), px.front(), cv::Scalar(255), Units(kStroke), cv::LINE_AA,
                 kShift);
    }
}

void IconCanvas::FillPolygon(const std::vector<cv::Point2f>& points) {
    std::vector<cv::Point> px;
    for (const auto& p : points) px.push_back(Px(p));
    cv::fillPoly(mask_, std::vector<std::vector<cv::Point>>{px}, cv::Scalar(255), cv::LINE_AA,
                 kShift);
    Polyline(points, true);
}

void IconCanvas::Circle(cv::Point2f centre, float radius) {
    cv::circle(mask_, Px(centre), static_cast<int>(std::lround(radius * scale_ * kOne)),
               cv::Scalar(255), Units(kStroke), cv::LINE_AA, kShift);
}

void IconCanvas::Disc(cv::Point2f centre, float radius) {
    cv::circle(mask_, Px(centre), static_cast<int>(std::lround(radius * scale_ * kOne)),
               cv::Scalar(255), cv::FILLED, cv::LINE_AA, kShift);
}

void IconCanvas::Arc(cv::Point2f centre, float radius, float fromDegrees, float toDegrees) {
    const int r = static_cast<int>(std::lround(radius * scale_ * kOne));
    cv::ellipse(mask_, Px(centre), cv::Size(r, r), 0, fromDegrees, toDegrees, cv::Scalar(255),
                Units(kStroke), cv::LINE_AA, kShift);
}

void IconCanvas::Ellipse(cv::Point2f centre, cv::Size2f axes, float angleDegrees) {
    cv::Size a(static_cast<int>(std::lround(axes.width * scale_ * kOne)),
               static_cast<int>(std::lround(axes.height * scale_ * kOne)));
    cv::ellipse(mask_, Px(centre), a, angleDegrees, 0, 360, cv::Scalar(255), cv::FILLED,
                cv::LINE_AA, kShift);
}

void IconCanvas::RoundedRect(cv::Point2f tl, cv::Point2f br, float radius, int thickness,
                             double value) {
    radius = std::min({radius, (br.x - tl.x) * 0.5f, (br.y - tl.y) * 0.5f});
    if (radius <= 0) {
        cv::rectangle(mask_, Px(tl), Px(br), cv::Scalar(value), thickness, cv::LINE_AA, kShift);
        return;
    }
    // The outline as a polygon: quarter circles joined by straight edges.
    std::vector<cv::Point> px;
    const cv::Point2f centres[4] = {{br.x - radius, tl.y + radius},
                                    {br.x - radius, br.y - radius},
                                    {tl.x + radius, br.y - radius},
                                    {tl.x + radius, tl.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= 8; ++step) {
            const double a = (-90.0 + 90.0 * corner + 90.0 * step / 8.0) * CV_PI / 180.0;
            px.push_back(Px({centres[corner].x + radius * static_cast<float>(std::cos(a)),
                             centres[corner].y + radius * static_cast<float>(std::sin(a))}));
        }
    }
    if (thickness == cv::FILLED) {
        cv::fillPoly(mask_, std::vector<std::vector<cv::Point>>{px}, cv::Scalar(value), cv::LINE_AA,
                     kShift);
    } else {
        cv::polylines(mask_, std::vector<std::vector<cv::Point>>{px}, true, cv::Scalar(value),
                      thickness, cv::LINE_AA, kShift);
    }
}

void IconCanvas::Rect(cv::Point2f tl, cv::Point2f br, float cornerRadius) {
    RoundedRect(tl, br, cornerRadius, Units(kStroke), 255);
}

void IconCanvas::FillRect(cv::Point2f tl, cv::Point2f br, float cornerRadius) {
    RoundedRect(tl, br, cornerRadius, cv::FILLED, 255);
}

void IconCanvas::EraseRect(cv::Point2f tl, cv::Point2f br) {
    RoundedRect(tl, br, 0, cv::FILLED, 0);
}

void IconCanvas::EraseDisc(cv::Point2f centre, float radius) {
    cv::circle(mask_, Px(centre), static_cast<int>(std::lround(radius * scale_ * kOne)),
               cv::Scalar(0), cv::FILLED, cv::LINE_AA, kShift);
}

void IconCanvas::EraseLine(cv::Point2f a, cv::Point2f b, float width) {
    cv::line(mask_, Px(a), Px(b), cv::Scalar(0), Units(width), cv::LINE_AA, kShift);
}

cv::Mat IconCanvas::Render() const {
    // Outline: the shapes grown by kOutline, dark; the shapes on top, white.
    const int grow = Units(kOutline);
    cv::Mat kernel =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * grow + 1, 2 * grow + 1));
    cv::Mat outline;
    cv::dilate(mask_, outline, kernel);
    cv::Mat glyph, edge;
    mask_.convertTo(glyph, CV_32F, 1.0 / 255.0);
    outline.convertTo(edge, CV_32F, 1.0 / 255.0);
    const cv::Vec3f white(1, 1, 1);
    const cv::Vec3f dark(0.11f, 0.11f, 0.13f);
    const float edgeAlpha = 0.9f;
    // Premultiplied colour and alpha, so the scaling below does not darken or lighten edges.
    cv::Mat premultiplied(mask_.size(), CV_32FC4);
    for (int y = 0; y < mask_.rows; ++y) {
        const float* g = glyph.ptr<float>(y);
        const float* e = edge.ptr<float>(y);
        cv::Vec4f* out = premultiplied.ptr<cv::Vec4f>(y);
        for (int x = 0; x < mask_.cols; ++x) {
            const float under = e[x] * edgeAlpha * (1 - g[x]);
            const float alpha = g[x] + under;
            const cv::Vec3f c = white * g[x] + dark * under;
            out[x] = {c[0], c[1], c[2], alpha};
        }
    }
    cv::Mat small;
    cv::resize(premultiplied, small, cv::Size(size_, size_), 0, 0, cv::INTER_AREA);
    cv::Mat bgra(size_, size_, CV_8UC4);
    for (int y = 0; y < size_; ++y) {
        const cv::Vec4f* in = small.ptr<cv::Vec4f>(y);
        cv::Vec4b* out = bgra.ptr<cv::Vec4b>(y);
        for (int x = 0; x < size_; ++x) {
            const float a = in[x][3];
            auto channel = [a](float premultipliedValue) {
                return cv::saturate_cast<uint8_t>(a > 0 ? premultipliedValue / a * 255.0f : 0.0f);
            };
            // Colours are grey, so the channel order does not matter; BGRA for imwrite.
            out[x] = {channel(in[x][2]), channel(in[x][1]), channel(in[x][0]),
                      cv::saturate_cast<uint8_t>(a * 255.0f)};
        }
    }
    return bgra;
}

}  // namespace icons
