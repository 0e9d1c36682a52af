// Painting one premultiplied raster into another through any affine map:
// what groups, turned pictures, bitmaps and pictures read back at another
// scale need, in plain code (no drawing library).
#pragma once

#include "render/raster.h"

namespace render {

// Paints src over dst: srcToDst maps src's pixel coordinates to dst's.
// Each covered pixel of dst samples src at its centre, bilinearly; where
// the map shrinks src by more than half, several samples a pixel are
// averaged so that nothing shimmers. alpha multiplies src.
void paintRaster(Raster& dst, const Raster& src, const rt::Matrix& srcToDst, double alpha = 1);

// The raster of the same picture at another scale: src's pixels over the
// same object rectangle, scaled (sx, sy pixels per unit), with pad pixels
// of margin.
Raster rescaled(const Raster& src, double sx, double sy, int pad = 1);

}  // namespace render
