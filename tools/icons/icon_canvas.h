#pragma once
// An IconCanvas draws one icon: white shapes on a transparent square, with a
// dark outline around everything drawn, so icons read on light and dark
// backgrounds alike. Coordinates are on a 128-unit grid, y down, whatever the
// output size; drawing happens at four times the output size and is scaled
// down, which smooths every edge. Every stroke has the same width.
//
// The canvas also keeps every shape as an SVG element in grid units, so the
// same drawing can be written as a scalable picture (Svg). A canvas may sit on
// a Tile: a rounded square with a diagonal two-colour fill behind the shapes,
// for pictures that stand alone on any panel, such as the app's own icon.
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace icons {

// The square behind the shapes: its corners' radius and inset from the edge in
// grid units, and the colours at its top left and bottom right (RGB, 0 to 1).
struct Tile {
    float inset = 0;
    float cornerRadius = 0;
    cv::Vec3f from;
    cv::Vec3f to;
};

class IconCanvas {
  public:
    // `size`: the output's width and height in pixels. `zoom` scales the whole
    // drawing, strokes included, about the grid's centre.
    explicit IconCanvas(int size, float zoom = 1);

    static constexpr float kGrid = 128;
    static constexpr float kStroke = 7;   // grid units, every line
    static constexpr float kOutline = 3;  // grid units of dark edge around the shapes

    void Line(cv::Point2f a, cv::Point2f b);
    void Polyline(const std::vector<cv::Point2f>& points, bool closed = false);
    // A filled polygon with rounded corners (its edge is stroked too).
    void FillPolygon(const std::vector<cv::Point2f>& points);
    void Circle(cv::Point2f centre, float radius);
    void Disc(cv::Point2f centre, float radius);
    // Degrees clockwise from the +x axis on the y-down grid.
    void Arc(cv::Point2f centre, float radius, float fromDegrees, float toDegrees);
    void Ellipse(cv::Point2f centre, cv::Size2f axes, float angleDegrees);  // filled
    void Rect(cv::Point2f topLeft, cv::Point2f bottomRight, float cornerRadius = 0);
    void FillRect(cv::Point2f topLeft, cv::Point2f bottomRight, float cornerRadius = 0);
    // Clears a filled region back to transparent (holes, gaps between overlapping shapes).
    void EraseRect(cv::Point2f topLeft, cv::Point2f bottomRight);
    void EraseDisc(cv::Point2f centre, float radius);
    void EraseLine(cv::Point2f a, cv::Point2f b, float width);

    // The icon as 8-bit BGRA at the output size, on `tile` when given.
    cv::Mat Render(const Tile* tile = nullptr) const;
    // The same drawing as an SVG document, `size` pixels square by default.
    std::string Svg(const Tile* tile = nullptr) const;

  private:
    // One shape for the SVG: an element's name and geometry, whether it is
    // filled, and its stroke width in grid units (0: none).
    struct SvgShape {
        std::string element;
        bool filled;
        float stroke;
    };

    cv::Point Px(cv::Point2f p) const;
    int Units(float gridUnits) const;
    void RoundedRect(cv::Mat& target, cv::Point2f topLeft, cv::Point2f bottomRight, float radius,
                     int thickness, double value) const;
    void Record(std::string element, bool filled, float stroke, bool erase = false);

    int size_;
    float zoom_;
    float scale_;   // work pixels per grid unit
    float offset_;  // work pixels added after scaling, keeping the centre in place
    cv::Mat mask_;  // 8-bit coverage of the white shapes at the working size
    std::vector<SvgShape> shapes_;
    std::vector<SvgShape> erased_;
};

}  // namespace icons
