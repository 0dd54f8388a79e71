#pragma once
// Bands of one level of dlib's picture pyramid (`dlib::pyramid_down<6>`), so
// that several threads can make one level together. dlib makes a level with
// a bilinear resize whose row position is summed up row by row; a band here
// starts from the same running sum and does each pixel's sums in the same
// float and double steps, so the bands put together equal, pixel for pixel,
// the level dlib makes from the same picture.
#include <dlib/image_processing.h>
#include <dlib/opencv/cv_image.h>

namespace pyramid_rows {

// Sizes `level` as pyramid_down<6> sizes the level made from a picture of
// `rows` x `cols`; its pixels are left to MakeRows.
template <typename Pixel>
void SizeLevel(long rows, long cols, dlib::array2d<Pixel>& level) {
    level.set_size((5 * rows) / 6, (5 * cols) / 6);
}

// Rows [first, end) of the level made from `picture` into `level`, already
// sized by SizeLevel. Bands of one level may be made at once on several
// threads; each writes only its own rows.
void MakeRows(const dlib::cv_image<dlib::rgb_pixel>& picture, dlib::array2d<dlib::rgb_pixel>& level,
              long first, long end);
void MakeRows(const dlib::array2d<dlib::rgb_pixel>& picture, dlib::array2d<dlib::rgb_pixel>& level,
              long first, long end);
void MakeRows(const dlib::cv_image<unsigned char>& picture, dlib::array2d<unsigned char>& level,
              long first, long end);
void MakeRows(const dlib::array2d<unsigned char>& picture, dlib::array2d<unsigned char>& level,
              long first, long end);

}  // namespace pyramid_rows
