#pragma once
// An IconCanvas draws one icon: white shapes on a transparent square, with a
// dark outline around everything drawn, so icons read on light and dark
// backgrounds alike. Coordinates are on a 128-unit grid, y down, whatever the
// output size; drawing happens at four times the output size and is scaled
// down, which smooths every edge. Every stroke has the same width.
#include <vector>

#include <opencv2/core.hpp>

namespace icons {

class IconCanvas {
  public:
    // `size`: the output's width and height in pixels.
    explicit IconCanvas(int size);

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

    // The icon as 8-bit BGRA at the output size.
    cv::Mat Render() const;

  private:
    cv::Point Px(cv::Point2f p) const;
    int Units(float gridUnits) const;
    void RoundedRect(cv::Point2f topLeft, cv::Point2f bottomRight, float radius, int thickness,
                     double value);

    int size_;
    float scale_;   // work pixels per grid unit
    cv::Mat mask_;  // 8-bit coverage of the white shapes at the working size
};

}  // namespace icons
