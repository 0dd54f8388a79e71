/*
 * Draws an icon from simple shapes and delivers it as a bitmap or as SVG text. Drawing calls do
 * two things: they paint into an enlarged coverage mask and record an SVG element in grid units.
 * Render builds edge, colours and tile from the mask, while Svg writes out the recorded lists, so
 * a change to one path needs its counterpart in the other. Erasing belongs after drawing: on the
 * mask it clears what is already there, whereas the SVG applies the erasures to the whole drawing.
 */
#include "icon_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

namespace icons {
namespace {

// Mask pixels per icon pixel along one side; Render averages 4 x 4 of them into one for smooth
// edges.
constexpr int kSupersample = 4;
// Coordinates and radii passed along with kShift must be multiplied by kOne, so 10.5 pixels are
// passed as 168. Line thickness is not shifted and stays in whole pixels.
constexpr int kShift = 4;  // sub-pixel bits for OpenCV's drawing
constexpr int kOne = 1 << kShift;

// Colours are RGB in the range 0 to 1, which Render mixes as floats and Hex converts to bytes.
const cv::Vec3f kWhite(1, 1, 1);
const cv::Vec3f kDark(0.11f, 0.11f, 0.13f);
constexpr float kEdgeAlpha = 0.9f;

// A number for an SVG attribute: short, and with a dot whatever the locale.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // After the zeros are gone a whole number still ends in its dot: "3.00" has become "3." and
    // now becomes "3".
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // Tiny negative values such as -0.001 print as "-0.00" and would be left as "-0".
    return s == "-0" ? "0" : s;
}

std::string Points(const std::vector<cv::Point2f>& points) {
    std::string s;
    for (const auto& p : points) {
        if (!s.empty())
            s += ' ';
        s += Num(p.x) + ',' + Num(p.y);
    }
    return s;
}

// Components must lie between 0 and 1, because the buffer holds exactly '#', six digits and the
// terminator. kDark gives "#1c1c21".
std::string Hex(const cv::Vec3f& rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", cv::saturate_cast<int>(rgb[0] * 255.0f),
                  cv::saturate_cast<int>(rgb[1] * 255.0f), cv::saturate_cast<int>(rgb[2] * 255.0f));
    return buf;
}

// Limits the radius to half the shorter side, as RoundedRect does, so both outputs show the same
// corners. Like the other element strings it has no opening bracket and no paint attributes; Svg
// adds those.
std::string RectElement(cv::Point2f tl, cv::Point2f br, float radius) {
    radius = std::max(0.0f, std::min({radius, (br.x - tl.x) * 0.5f, (br.y - tl.y) * 0.5f}));
    return "rect x=\"" + Num(tl.x) + "\" y=\"" + Num(tl.y) + "\" width=\"" + Num(br.x - tl.x) +
           "\" height=\"" + Num(br.y - tl.y) + "\" rx=\"" + Num(radius) + "\"";
}

std::string CircleElement(cv::Point2f c, float r) {
    return "circle cx=\"" + Num(c.x) + "\" cy=\"" + Num(c.y) + "\" r=\"" + Num(r) + "\"";
}

}  // namespace

// scale_ leads from grid units to mask pixels, and offset_ keeps the centre fixed under zoom. For
// size 64 the mask is 256 wide; at zoom 0.5 the grid's middle lands at 64 + 64 = 128, the middle
// of the mask.
IconCanvas::IconCanvas(int size, float zoom)
    : size_(size),
      zoom_(zoom),
      scale_(static_cast<float>(size * kSupersample) / kGrid * zoom),
      offset_(static_cast<float>(size * kSupersample) * 0.5f * (1 - zoom)),
      mask_(size * kSupersample, size * kSupersample, CV_8UC1, cv::Scalar(0)) {}

// Gives mask coordinates in sixteenths of a pixel, so the result is meant for drawing calls that
// pass kShift. With scale 2 and offset 0, 3.3 becomes 6.6 pixels, or 106.
cv::Point IconCanvas::Px(cv::Point2f p) const {
    return {static_cast<int>(std::lround((p.x * scale_ + offset_) * kOne)),
            static_cast<int>(std::lround((p.y * scale_ + offset_) * kOne))};
}

// Converts a length to whole mask pixels for use as a thickness. The minimum of 1 keeps thin
// strokes visible on small icons.
int IconCanvas::Units(float gridUnits) const {
    return std::max(1, static_cast<int>(std::lround(gridUnits * scale_)));
}

// Stores the element for Svg and leaves the mask alone. Coordinates stay in unzoomed grid units
// because Svg applies the zoom to the whole group. A stroke of 0 means that the shape has no
// border of its own.
void IconCanvas::Record(std::string element, bool filled, float stroke, bool erase) {
    (erase ? erased_ : shapes_).push_back({std::move(element), filled, stroke});
}

void IconCanvas::Line(cv::Point2f a, cv::Point2f b) {
    cv::line(mask_, Px(a), Px(b), cv::Scalar(255), Units(kStroke), cv::LINE_AA, kShift);
    Record("line x1=\"" + Num(a.x) + "\" y1=\"" + Num(a.y) + "\" x2=\"" + Num(b.x) + "\" y2=\"" +
               Num(b.y) + "\"",
           false, kStroke);
}

void IconCanvas::Polyline(const std::vector<cv::Point2f>& points, bool closed) {
    std::vector<cv::Point> px;
    for (const auto& p : points) px.push_back(Px(p));
    // Segment by segment: round joins at every corner.
    for (size_t i = 0; i + 1 < px.size(); ++i) {
        cv::line(mask_, px[i], px[i + 1], cv::Scalar(255), Units(kStroke), cv::LINE_AA, kShift);
    }
    // With two points the closing segment would repeat the line already drawn.
    if (closed && px.size() > 2) {
        cv::line(mask_, px.back(), px.front(), cv::Scalar(255), Units(kStroke), cv::LINE_AA,
                 kShift);
    }
    Record(std::string(closed ? "polygon" : "polyline") + " points=\"" + Points(points) + "\"",
           false, kStroke);
}

// Fills the area and then has Polyline stroke the border and record the element, so the shape
// reaches half a stroke beyond its points.
void IconCanvas::FillPolygon(const std::vector<cv::Point2f>& points) {
    std::vector<cv::Point> px;
    for (const auto& p : points) px.push_back(Px(p));
    cv::fillPoly(mask_, std::vector<std::vector<cv::Point>>{px}, cv::Scalar(255), cv::LINE_AA,
                 kShift);
    Polyline(points, true);
    // Changes the entry Polyline has just recorded, so nothing may be recorded in between.
    shapes_.back().filled = true;
}

void IconCanvas::Circle(cv::Point2f centre, float radius) {
    // The radius carries the same sub-pixel factor as the centre, because kShift applies to both.
    cv::circle(mask_, Px(centre), static_cast<int>(std::lround(radius * scale_ * kOne)),
               cv::Scalar(255), Units(kStroke), cv::LINE_AA, kShift);
    Record(CircleElement(centre, radius), false, kStroke);
}

void IconCanvas::Disc(cv::Point2f centre, float radius) {
    cv::circle(mask_, Px(centre), static_cast<int>(std::lround(radius * scale_ * kOne)),
               cv::Scalar(255), cv::FILLED, cv::LINE_AA, kShift);
    Record(CircleElement(centre, radius), true, 0);
}

// Angles start at the right and increase clockwise, for OpenCV as well as in the path. toDegrees
// should exceed fromDegrees by less than 360: after a full turn the path's end points coincide and
// SVG draws no arc.
void IconCanvas::Arc(cv::Point2f centre, float radius, float fromDegrees, float toDegrees) {
    const int r = static_cast<int>(std::lround(radius * scale_ * kOne));
    cv::ellipse(mask_, Px(centre), cv::Size(r, r), 0, fromDegrees, toDegrees, cv::Scalar(255),
                Units(kStroke), cv::LINE_AA, kShift);
    // The path needs its end points in grid units: 0 degrees lies to the right of the centre, 90
    // degrees below it. Its large-arc flag is 1 for spans above 180 degrees, since two points and
    // a radius alone fit both the short and the long way round.
    auto at = [&](float degrees) {
        const float a = degrees * static_cast<float>(CV_PI) / 180.0f;
        return cv::Point2f(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    };
    const cv::Point2f a = at(fromDegrees);
    const cv::Point2f b = at(toDegrees);
    // Sweep flag 1: increasing angles, clockwise on the y-down grid.
    Record("path d=\"M" + Num(a.x) + ',' + Num(a.y) + " A" + Num(radius) + ',' + Num(radius) +
               " 0 " + (toDegrees - fromDegrees > 180 ? "1" : "0") + " 1 " + Num(b.x) + ',' +
               Num(b.y) + "\"",
           false, kStroke);
}

// `axes` holds half the width and half the height, which is what both cv::ellipse and rx/ry
// expect. The SVG rotation names the centre, as it would otherwise turn about the grid's origin.
void IconCanvas::Ellipse(cv::Point2f centre, cv::Size2f axes, float angleDegrees) {
    cv::Size a(static_cast<int>(std::lround(axes.width * scale_ * kOne)),
               static_cast<int>(std::lround(axes.height * scale_ * kOne)));
    cv::ellipse(mask_, Px(centre), a, angleDegrees, 0, 360, cv::Scalar(255), cv::FILLED,
                cv::LINE_AA, kShift);
    Record("ellipse cx=\"" + Num(centre.x) + "\" cy=\"" + Num(centre.y) + "\" rx=\"" +
               Num(axes.width) + "\" ry=\"" + Num(axes.height) + "\" transform=\"rotate(" +
               Num(angleDegrees) + ' ' + Num(centre.x) + ' ' + Num(centre.y) + ")\"",
           true, 0);
}

// Draws into any mask-sized target with this canvas's scale and records nothing. Besides the
// rectangle methods, Render uses it for the tile.
void IconCanvas::RoundedRect(cv::Mat& target, cv::Point2f tl, cv::Point2f br, float radius,
                             int thickness, double value) const {
    // A larger radius would push the corner centres past each other.
    radius = std::min({radius, (br.x - tl.x) * 0.5f, (br.y - tl.y) * 0.5f});
    if (radius <= 0) {
        cv::rectangle(target, Px(tl), Px(br), cv::Scalar(value), thickness, cv::LINE_AA, kShift);
        return;
    }
    // The outline as a polygon: quarter circles joined by straight edges.
    std::vector<cv::Point> px;
    const cv::Point2f centres[4] = {{br.x - radius, tl.y + radius},
                                    {br.x - radius, br.y - radius},
                                    {tl.x + radius, br.y - radius},
                                    {tl.x + radius, tl.y + radius}};
    // Goes clockwise from the top right corner, nine points per quarter circle, 36 in total.
    // Corner 1 at step 4 is at -90 + 90 + 45 = 45 degrees, the middle of the bottom right corner.
    // The straight edges come from joining one corner's last point to the next one's first.
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= 8; ++step) {
            const double a = (-90.0 + 90.0 * corner + 90.0 * step / 8.0) * CV_PI / 180.0;
            px.push_back(Px({centres[corner].x + radius * static_cast<float>(std::cos(a)),
                             centres[corner].y + radius * static_cast<float>(std::sin(a))}));
        }
    }
    // cv::FILLED is a negative thickness, which polylines does not accept, so filling needs its
    // own call.
    if (thickness == cv::FILLED) {
        cv::fillPoly(target, std::vector<std::vector<cv::Point>>{px}, cv::Scalar(value),
                     cv::LINE_AA, kShift);
    } else {
        cv::polylines(target, std::vector<std::vector<cv::Point>>{px}, true, cv::Scalar(value),
                      thickness, cv::LINE_AA, kShift);
    }
}

void IconCanvas::Rect(cv::Point2f tl, cv::Point2f br, float cornerRadius) {
    RoundedRect(mask_, tl, br, cornerRadius, Units(kStroke), 255);
    Record(RectElement(tl, br, cornerRadius), false, kStroke);
}

void IconCanvas::FillRect(cv::Point2f tl, cv::Point2f br, float cornerRadius) {
    RoundedRect(mask_, tl, br, cornerRadius, cv::FILLED, 255);
    Record(RectElement(tl, br, cornerRadius), true, 0);
}

// Painting with 0 removes coverage from the mask, and the last argument of Record sends the
// element to the erase list.
void IconCanvas::EraseRect(cv::Point2f tl, cv::Point2f br) {
    RoundedRect(mask_, tl, br, 0, cv::FILLED, 0);
    Record(RectElement(tl, br, 0), true, 0, true);
}

void IconCanvas::EraseDisc(cv::Point2f centre, float radius) {
    cv::circle(mask_, Px(centre), static_cast<int>(std::lround(radius * scale_ * kOne)),
               cv::Scalar(0), cv::FILLED, cv::LINE_AA, kShift);
    Record(CircleElement(centre, radius), true, 0, true);
}

// `width` is in grid units and replaces kStroke, both on the mask and in the recorded element.
void IconCanvas::EraseLine(cv::Point2f a, cv::Point2f b, float width) {
    cv::line(mask_, Px(a), Px(b), cv::Scalar(0), Units(width), cv::LINE_AA, kShift);
    Record("line x1=\"" + Num(a.x) + "\" y1=\"" + Num(a.y) + "\" x2=\"" + Num(b.x) + "\" y2=\"" +
               Num(b.y) + "\"",
           false, width, true);
}

// Leaves the canvas unchanged, so it can be called repeatedly and between drawing calls. The
// result has size_ x size_ BGRA pixels with colours not multiplied by alpha. Without a tile the
// background stays transparent.
cv::Mat IconCanvas::Render(const Tile* tile) const {
    // Outline: the shapes grown by kOutline, dark; the shapes on top, white.
    const int grow = Units(kOutline);
    // The odd size puts the centre on a pixel, so the shapes grow equally in every direction:
    // growing by 3 takes a 7 x 7 ellipse.
    cv::Mat kernel =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * grow + 1, 2 * grow + 1));
    cv::Mat outline;
    cv::dilate(mask_, outline, kernel);
    cv::Mat glyph, edge;
    mask_.convertTo(glyph, CV_32F, 1.0 / 255.0);
    outline.convertTo(edge, CV_32F, 1.0 / 255.0);
    // The tile's coverage, drawn unzoomed: it fills the icon whatever the drawing's zoom.
    cv::Mat back(mask_.size(), CV_32F, cv::Scalar(0));
    if (tile != nullptr) {
        // Used just for its unzoomed coordinates. Its mask stays empty, and the tile goes into
        // `cover`, which has the same size as mask_.
        IconCanvas plain(size_);
        cv::Mat cover(mask_.size(), CV_8UC1, cv::Scalar(0));
        plain.RoundedRect(cover, {tile->inset, tile->inset},
                          {kGrid - tile->inset, kGrid - tile->inset}, tile->cornerRadius,
                          cv::FILLED, 255);
        cover.convertTo(back, CV_32F, 1.0 / 255.0);
    }
    // Premultiplied colour and alpha, so the scaling below does not darken or lighten edges.
    cv::Mat premultiplied(mask_.size(), CV_32FC4);
    // The largest x + y in the mask, so the gradient runs from 0 at the top left pixel to 1 at the
    // bottom right.
    const float span = static_cast<float>(mask_.cols + mask_.rows - 2);
    for (int y = 0; y < mask_.rows; ++y) {
        const float* g = glyph.ptr<float>(y);
        const float* e = edge.ptr<float>(y);
        const float* t = back.ptr<float>(y);
        cv::Vec4f* out = premultiplied.ptr<cv::Vec4f>(y);
        for (int x = 0; x < mask_.cols; ++x) {
            // Weights are handed out from front to back, so they add up to at most 1. With g = 0.5
            // and a full edge, `under` is 0.45 and `front` 0.95; a full tile gets the remaining
            // 0.05.
            const float under = e[x] * kEdgeAlpha * (1 - g[x]);
            const float front = g[x] + under;
            // The tile shows where the shapes and their edge leave it uncovered.
            const float behind = t[x] * (1 - front);
            cv::Vec3f c = kWhite * g[x] + kDark * under;
            // Also guards the pointer: without a tile, t is 0 everywhere and `tile` is not read.
            if (behind > 0) {
                const float along = static_cast<float>(x + y) / span;
                c += (tile->from * (1 - along) + tile->to * along) * behind;
            }
            out[x] = {c[0], c[1], c[2], front + behind};
        }
    }
    cv::Mat small;
    // INTER_AREA averages each 4 x 4 block, which turns the enlarged mask into smooth edges.
    cv::resize(premultiplied, small, cv::Size(size_, size_), 0, 0, cv::INTER_AREA);
    cv::Mat bgra(size_, size_, CV_8UC4);
    for (int y = 0; y < size_; ++y) {
        const cv::Vec4f* in = small.ptr<cv::Vec4f>(y);
        cv::Vec4b* out = bgra.ptr<cv::Vec4b>(y);
        for (int x = 0; x < size_; ++x) {
            const float a = in[x][3];
            // Divides the alpha out again: 0.4 at alpha 0.5 is 0.8, stored as 204. Fully
            // transparent pixels get 0 instead of a division by zero.
            auto channel = [a](float premultipliedValue) {
                return cv::saturate_cast<uint8_t>(a > 0 ? premultipliedValue / a * 255.0f : 0.0f);
            };
            // The colours are RGB; imwrite takes BGRA.
            out[x] = {channel(in[x][2]), channel(in[x][1]), channel(in[x][0]),
                      cv::saturate_cast<uint8_t>(a * 255.0f)};
        }
    }
    return bgra;
}

// The viewBox spans the grid, so recorded coordinates can be used unchanged and size_ sets nothing
// but the nominal width and height.
std::string IconCanvas::Svg(const Tile* tile) const {
    const std::string n = std::to_string(size_);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        n + "\" height=\"" + n + "\" viewBox=\"0 0 " + Num(kGrid) + ' ' + Num(kGrid) + "\">\n";
    // Written first, and outside the zoomed group, so the tile lies behind the drawing and keeps
    // its size. The gradient goes from corner to corner, as in Render.
    if (tile != nullptr) {
        svg +=
            "  <defs>\n    <linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">\n"
            "      <stop offset=\"0\" stop-color=\"" +
            Hex(tile->from) + "\"/>\n      <stop offset=\"1\" stop-color=\"" + Hex(tile->to) +
            "\"/>\n    </linearGradient>\n  </defs>\n";
        svg += "  <" +
               RectElement({tile->inset, tile->inset}, {kGrid - tile->inset, kGrid - tile->inset},
                           tile->cornerRadius) +
               " fill=\"url(#tile)\"/>\n";
    }
    // In an SVG mask white keeps and black hides: a white square over the grid with the erased
    // shapes in black on it. The zoomed group refers to the mask, so the erasures are zoomed along
    // with the drawing.
    if (!erased_.empty()) {
        svg += "  <mask id=\"erase\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" +
               Num(kGrid) + "\" height=\"" + Num(kGrid) + "\">\n    <rect width=\"" + Num(kGrid) +
               "\" height=\"" + Num(kGrid) + "\" fill=\"#fff\"/>\n";
        for (const auto& s : erased_) {
            svg += "    <" + s.element + " fill=\"" + (s.filled ? "#000" : "none") +
                   "\" stroke=\"#000\" stroke-width=\"" + Num(s.stroke) + "\"/>\n";
        }
        svg += "  </mask>\n";
    }
    // The drawing's zoom about the centre, as in the raster.
    const float shift = kGrid * 0.5f * (1 - zoom_);
    // A point p ends up at shift + zoom * p, which leaves the middle of the grid in place, just as
    // Px does.
    svg += "  <g transform=\"translate(" + Num(shift) + ' ' + Num(shift) + ") scale(" + Num(zoom_) +
           ")\" stroke-linecap=\"round\" stroke-linejoin=\"round\"" +
           (erased_.empty() ? "" : " mask=\"url(#erase)\"") + ">\n";
    // The dark edge first: every shape widened by the outline on both sides, the
    // group faded as a whole so that overlaps do not darken it.
    const std::string dark = Hex(kDark);
    svg += "    <g stroke=\"" + dark + "\" opacity=\"" + Num(kEdgeAlpha) + "\">\n";
    for (const auto& s : shapes_) {
        // Half of a stroke lies inside the shape, so adding twice kOutline lets the edge stand out
        // by kOutline. That holds for discs with stroke 0 too.
        svg += "      <" + s.element + " fill=\"" + (s.filled ? dark : "none") +
               "\" stroke-width=\"" + Num(s.stroke + 2 * kOutline) + "\"/>\n";
    }
    svg += "    </g>\n    <g stroke=\"#fff\">\n";
    // A second pass over the same list puts the white shapes above the dark edges of their
    // neighbours, as the raster does by growing the whole mask at once.
    for (const auto& s : shapes_) {
        svg += "      <" + s.element + " fill=\"" + (s.filled ? "#fff" : "none") +
               "\" stroke-width=\"" + Num(s.stroke) + "\"/>\n";
    }
    svg += "    </g>\n  </g>\n</svg>\n";
    return svg;
}

}  // namespace icons
