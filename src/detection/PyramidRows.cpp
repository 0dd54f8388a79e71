#include "detection/PyramidRows.h"

#include <algorithm>
#include <cmath>

#include <dlib/simd.h>

namespace pyramid_rows {
namespace {

// The step between output pixels, in input pixels, along one side.
double Scale(long inSize, long outSize) {
    return static_cast<double>(inSize - 1) / static_cast<double>(std::max<long>(outSize - 1, 1));
}

// The row position of output row `row`: dlib adds the step once per row from
// minus one step, and the band must start from that very sum.
double RowPosition(double yScale, long row) {
    double y = -yScale;
    for (long r = 0; r <= row; ++r) y += yScale;
    return y;
}

// The weights and input columns of four output pixels of one row.
struct Quad {
    dlib::simd4f tlf, trf, blf, brf;
    dlib::int32 left[4], right[4];
};

// Walks one output row four pixels at a time, as dlib does in floats: calls
// `body(c, quad)` for output columns c to c + 3 while their right neighbours
// are inside the picture, and returns the first column it did not reach.
template <typename Body>
long ForEachQuad(long inCols, double tbFrac, double xScale, Body&& body) {
    using dlib::simd4f;
    using dlib::simd4i;
    const double x0 = -4 * xScale;
    const simd4f tb = tbFrac;
    const simd4f invTb = 1 - tbFrac;
    const simd4f step = 4 * xScale;
    simd4f xs(x0, x0 + xScale, x0 + 2 * xScale, x0 + 3 * xScale);
    Quad q;
    for (long c = 0;; c += 4) {
        xs += step;
        simd4i left = simd4i(xs);
        simd4f lrFrac = xs - left;
        simd4f invLr = 1 - lrFrac;
        simd4i right = left + 1;
        q.tlf = invTb * invLr;
        q.trf = invTb * lrFrac;
        q.blf = tb * invLr;
        q.brf = tb * lrFrac;
        left.store(q.left);
        right.store(q.right);
        if (q.right[3] >= inCols)
            return c;
        body(c, q);
    }
}

// One output row of an RGB level: four pixels at a time in floats, each
// channel on its own, then the row's last pixels one at a time in doubles.
template <typename In, typename Out>
void RgbRow(const In& in, Out& out, long r, double y, double xScale) {
    using dlib::simd4f;
    using dlib::simd4i;
    const long top = static_cast<long>(std::floor(y));
    const long bottom = std::min(top + 1, in.nr() - 1);
    const double tbFrac = y - top;
    long c = ForEachQuad(in.nc(), tbFrac, xScale, [&](long col, const Quad& q) {
        const auto channel = [&](auto member) {
            const auto at = [&](long row, const dlib::int32* cols) {
                return simd4f(in[row][cols[0]].*member, in[row][cols[1]].*member,
                              in[row][cols[2]].*member, in[row][cols[3]].*member);
            };
            simd4i value = simd4i(q.tlf * at(top, q.left) + q.trf * at(top, q.right) +
                                  q.blf * at(bottom, q.left) + q.brf * at(bottom, q.right));
            dlib::int32 v[4];
            value.store(v);
            for (int k = 0; k < 4; ++k) out[r][col + k].*member = static_cast<unsigned char>(v[k]);
        };
        channel(&dlib::rgb_pixel::red);
        channel(&dlib::rgb_pixel::green);
        channel(&dlib::rgb_pixel::blue);
    });
    double x = -xScale + static_cast<double>(c) * xScale;
    for (; c < out.nc(); ++c) {
        x += xScale;
        const long left = static_cast<long>(std::floor(x));
        const long right = std::min(left + 1, in.nc() - 1);
        const double lrFrac = x - left;
        const dlib::rgb_pixel tl = in[top][left];
        const dlib::rgb_pixel tr = in[top][right];
        const dlib::rgb_pixel bl = in[bottom][left];
        const dlib::rgb_pixel br = in[bottom][right];
        dlib::rgb_pixel value;
        dlib::assign_pixel(value, 0);
        dlib::vector_to_pixel(value,
                              (1 - tbFrac) * ((1 - lrFrac) * dlib::pixel_to_vector<double>(tl) +
                                              lrFrac * dlib::pixel_to_vector<double>(tr)) +
                                  tbFrac * ((1 - lrFrac) * dlib::pixel_to_vector<double>(bl) +
                                            lrFrac * dlib::pixel_to_vector<double>(br)));
        dlib::assign_pixel(out[r][c], value);
    }
}

// One output row of a grey level: four pixels at a time in floats, rounded,
// then the row's last pixels one at a time.
template <typename In, typename Out>
void GrayRow(const In& in, Out& out, long r, double y, double xScale) {
    using dlib::simd4f;
    const long top = static_cast<long>(std::floor(y));
    const long bottom = std::min(top + 1, in.nr() - 1);
    const double tbFrac = y - top;
    long c = ForEachQuad(in.nc(), tbFrac, xScale, [&](long col, const Quad& q) {
        const auto at = [&](long row, const dlib::int32* cols) {
            return simd4f(in[row][cols[0]], in[row][cols[1]], in[row][cols[2]], in[row][cols[3]]);
        };
        simd4f value = simd4f(q.tlf * at(top, q.left) + q.trf * at(top, q.right) +
                              q.blf * at(bottom, q.left) + q.brf * at(bottom, q.right));
        float v[4];
        value.store(v);
        for (int k = 0; k < 4; ++k) out[r][col + k] = static_cast<unsigned char>(v[k] + 0.5);
    });
    double x = -xScale + static_cast<double>(c) * xScale;
    for (; c < out.nc(); ++c) {
        x += xScale;
        const long left = static_cast<long>(std::floor(x));
        const long right = std::min(left + 1, in.nc() - 1);
        const float lrFrac = x - left;
        float tl = 0, tr = 0, bl = 0, br = 0;
        dlib::assign_pixel(tl, in[top][left]);
        dlib::assign_pixel(tr, in[top][right]);
        dlib::assign_pixel(bl, in[bottom][left]);
        dlib::assign_pixel(br, in[bottom][right]);
        float value = (1 - tbFrac) * ((1 - lrFrac) * tl + lrFrac * tr) +
                      tbFrac * ((1 - lrFrac) * bl + lrFrac * br);
        dlib::assign_pixel(out[r][c], value);
    }
}

template <typename Picture, typename Level>
void Rows(const Picture& picture, Level& level, long first, long end) {
    const dlib::const_image_view<Picture> in(picture);
    dlib::image_view<Level> out(level);
    if (out.size() == 0 || in.size() == 0)
        return;
    const double xScale = Scale(in.nc(), out.nc());
    const double yScale = Scale(in.nr(), out.nr());
    end = std::min(end, out.nr());
    if (first >= end)
        return;
    double y = RowPosition(yScale, first);
    for (long r = first; r < end; ++r) {
        if (r > first)
            y += yScale;
        if constexpr (std::is_same_v<typename dlib::image_traits<Level>::pixel_type,
                                     dlib::rgb_pixel>)
            RgbRow(in, out, r, y, xScale);
        else
            GrayRow(in, out, r, y, xScale);
    }
}

}  // namespace

void MakeRows(const dlib::cv_image<dlib::rgb_pixel>& picture, dlib::array2d<dlib::rgb_pixel>& level,
              long first, long end) {
    Rows(picture, level, first, end);
}
void MakeRows(const dlib::array2d<dlib::rgb_pixel>& picture, dlib::array2d<dlib::rgb_pixel>& level,
              long first, long end) {
    Rows(picture, level, first, end);
}
void MakeRows(const dlib::cv_image<unsigned char>& picture, dlib::array2d<unsigned char>& level,
              long first, long end) {
    Rows(picture, level, first, end);
}
void MakeRows(const dlib::array2d<unsigned char>& picture, dlib::array2d<unsigned char>& level,
              long first, long end) {
    Rows(picture, level, first, end);
}

}  // namespace pyramid_rows
