// Vector shapes (rectangles, rounded rectangles, circles, ellipses,
// polygons) drawn by the book's own anti-aliased scanline rasteriser, so
// that every build draws them alike, with or without a drawing library.
// Outlines are filled by the non-zero rule with the exact area each pixel
// has inside them; outlines of a width are drawn with round joins.
#pragma once

#include <cstdint>

#include "runtime/display.h"

namespace render {

// Paints the commands source-over into premultiplied ARGB32 pixels
// (stridePixels per row), mapped from shape units by toPixels (any affine
// map: scaled, turned or mirrored). Each command in turn: its fill at its
// fill alpha when filled, then its outline of strokeWidth at alpha 1.
void paintShapes(std::uint32_t* argb, int width, int height, int stridePixels,
                 const rt::Shape::Command* begin, const rt::Shape::Command* end,
                 const rt::Matrix& toPixels);

// (paintCoverage, the 8-bit coverage form, is declared in render/raster.h.)

}  // namespace render
